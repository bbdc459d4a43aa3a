// Types named by string arguments: a backtick parameter binds its generic to the class a
// string argument spells (several comma-separated names make an intersection).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/text_match.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/annotations/alias_types.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

// The literal text the file (own ids) or the store (shared ids) knows the expression holds.
const std::string* known_literal(const AnalysisContext& ctx, ExprId expr) {
  // The id decides which side is asked, and there is no fallback from one to the other.
  if (expr.is_global()) {
    if (!ctx.shared) return nullptr;
    const IdMap<ExprId, std::string>& map = ctx.shared->string_literals;
    auto it = map.find(expr);
    return it == map.end() ? nullptr : &it->second;
  }
  auto it = ctx.string_values.find(expr);
  return it == ctx.string_values.end() ? nullptr : &it->second;
}

// The expression, or null when the id lies past the end of its list.
const Expr* expr_if_present(const AnalysisContext& ctx, ExprId expr) {
  // Shared ids are checked by position against the store's list, own ids by value against the
  // file's list. ctx.expr is reached only after that check.
  if (expr.is_global()) {
    if (!ctx.shared || expr.position() >= ctx.shared->exprs.len()) return nullptr;
  } else if (expr.value() >= ctx.exprs.size()) {
    return nullptr;
  }
  return &ctx.expr(expr);
}

// The class that constrains generic `name` of the first own function listing the
// parameter symbol: an argument that is itself a generic parameter passes it on.
std::optional<ValueType> generic_constraint_class(const AnalysisContext& ctx, SymbolIndex symbol,
                                                  std::string_view name) {
  // This cheap test spares the scan over all functions for symbols that are not parameters.
  if (ctx.param_symbols.empty() || !ctx.param_symbols.contains(symbol)) return std::nullopt;
  for (std::size_t i = 0; i < ctx.functions.size(); ++i) {
    const Function& f = ctx.functions[i];
    if (std::find(f.args.begin(), f.args.end(), symbol) == f.args.end()) continue;
    for (const GenericParam& g : f.generics) {
      if (g.name != name) continue;
      // The first function that lists the symbol decides. If its generic has no constraint, or one
      // that is not a table with a record, the answer is none and no later function is tried.
      if (g.constraint && g.constraint->is(core::TypeKind::Table) && g.constraint->table_index()) return *g.constraint;
      return std::nullopt;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Built-in names win over classes, and the context's class lookup wins over the store's registry.
// An unknown name gives Any, which the callers here read as "not found".
ValueType type_from_name(AnalysisContext& ctx, std::string_view name) {
  if (std::optional<ValueType> builtin = annotations::builtin_type_by_name(name)) return std::move(*builtin);
  if (const TableIndex* cls = ctx.classes.get(name)) return ValueType::table(*cls);
  // The store's own registry, also for a name the file's layer hides.
  if (ctx.shared && !ctx.shared->classes.empty())
    if (auto it = ctx.shared->classes.find(name); it != ctx.shared->classes.end()) return ValueType::table(it->second);
  return ValueType::any();
}

ValueType type_from_name_list(AnalysisContext& ctx, std::string_view text) {
  if (text.find(',') == std::string_view::npos) return type_from_name(ctx, text);
  std::vector<ValueType> kept;
  std::size_t start = 0;
  // The last piece has no comma, so its end is clamped to the text's length. For "A, B" the pieces
  // end at 1 and 4, `start` goes 0, 2, 5, and 5 > 4 ends the loop. A trailing comma yields one
  // empty piece, which is skipped.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string_view piece = core::trim_white_space(text.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    ValueType named = type_from_name(ctx, piece);
    // Unknown names are left out so that they do not spoil the known ones: if only A is known, "A,
    // B" gives plain A, not an intersection.
    if (!named.is(core::TypeKind::Any)) kept.push_back(std::move(named));
  }
  if (kept.empty()) return ValueType::any();
  if (kept.size() == 1) return std::move(kept.front());
  return ValueType::intersection(std::move(kept));
}

// None means that nothing was mapped and the caller should go on with the type it has. A union is
// mapped member by member: "A" | nil becomes the class A | nil, while members that name nothing
// stay as they are.
std::optional<ValueType> class_of_string_literal_type(AnalysisContext& ctx, const ValueType& type) {
  if (const std::string* text = type.string_text()) {
    ValueType named = type_from_name(ctx, *text);
    if (named.is(core::TypeKind::Any)) return std::nullopt;
    return named;
  }
  if (!type.is(core::TypeKind::Union)) return std::nullopt;
  std::vector<ValueType> mapped;
  mapped.reserve(type.members().size());
  bool changed = false;
  for (const ValueType& member : type.members()) {
    std::optional<ValueType> named =
        platform::grow_stack([&] { return class_of_string_literal_type(ctx, member); });
    ValueType kept = named ? std::move(*named) : member;
    // A union in which each member came out equal is reported as none, not rebuilt.
    changed = changed || !kept.eq(member);
    mapped.push_back(std::move(kept));
  }
  if (!changed) return std::nullopt;
  return ValueType::union_of(std::move(mapped));
}

// Peels views until it meets a symbol reference, then reads the literal recorded for the source of
// that symbol version. A bare literal ends in the default case, so backtick_argument_type asks
// known_literal first.
std::optional<std::string> expr_string_literal(const AnalysisContext& ctx, ExprId expr) {
  ExprId current = expr;
  // Views are followed in a loop; a chain longer than the expression lists is a cycle.
  const std::uint64_t limit = ctx.exprs.size() + (ctx.shared ? ctx.shared->exprs.len() : 0) + 1;
  for (std::uint64_t step = 0; step <= limit; ++step) {
    const Expr* e = expr_if_present(ctx, current);
    if (!e) return std::nullopt;
    switch (e->kind()) {
      case ExprKind::SameAs: current = e->as<Expr::SameAs>()->inner; break;
      case ExprKind::NonNilView: current = e->as<Expr::NonNilView>()->inner; break;
      case ExprKind::TruthyView: current = e->as<Expr::TruthyView>()->inner; break;
      case ExprKind::ClassNarrow: current = e->as<Expr::ClassNarrow>()->inner; break;
      case ExprKind::SymbolRef: {
        const auto& ref = *e->as<Expr::SymbolRef>();
        const Symbol& symbol = ctx.symbol(ref.symbol);
        // The version number is checked against the symbol's list before it is used as an index.
        if (ref.version >= symbol.versions.size()) return std::nullopt;
        const std::optional<ExprId>& source = symbol.versions[ref.version].source;
        if (!source) return std::nullopt;
        // The source is looked up once and not followed further; if no literal is recorded for it,
        // the answer is none.
        const std::string* text = known_literal(ctx, *source);
        return text ? std::optional<std::string>(*text) : std::nullopt;
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// The sources are tried from the most exact to the least: the argument's own literal, the literal
// behind a variable, the constraint of a generic passed on, and last the string literals in its
// type.
ValueType backtick_argument_type(AnalysisContext& ctx, ExprId arg, const ValueType& arg_type) {
  if (const std::string* text = known_literal(ctx, arg)) return type_from_name_list(ctx, std::string(*text));
  if (std::optional<std::string> text = expr_string_literal(ctx, arg)) return type_from_name_list(ctx, *text);
  if (arg_type.is(core::TypeKind::TypeVariable)) {
    if (const Expr* e = expr_if_present(ctx, arg))
      if (const auto* ref = e->as<Expr::SymbolRef>())
        if (std::optional<ValueType> constraint = generic_constraint_class(ctx, ref->symbol, arg_type.text()))
          return std::move(*constraint);
  }
  if (std::optional<ValueType> named = class_of_string_literal_type(ctx, arg_type)) return std::move(*named);
  // A string of unknown text could name any class, so the generic is bound to Any and not to
  // string.
  if (arg_type.is(core::TypeKind::String)) return ValueType::any();
  return arg_type;
}

}  // namespace orvane::engine::analysis::resolve_call
