// What an expression stands for: sources, calls, functions, tables, paths.
#include "engine/analysis/expr_lookups.hpp"

#include <algorithm>

#include "core/path_key.hpp"
#include "engine/analysis/chain_guard.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/number_literal.hpp"
#include "engine/annotations/table_members.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Links followed to find what an expression was defined from.
constexpr int MAX_DEFINITION_LINKS = 7;
// Depth at which the table and function walks give up.
constexpr std::uint32_t MAX_DENOTE_DEPTH = 9;

const SymbolVersion& referenced_version(const AnalysisData& data, const Expr::SymbolRef& ref) {
  return data.version(ref.symbol, ref.version);
}

}  // namespace

// Removes one layer only; callers that need the innermost expression call it again on the result.
std::optional<ExprId> view_inner_expr(const Expr& e) {
  if (const auto* x = e.as<Expr::SameAs>()) return x->inner;
  if (const auto* x = e.as<Expr::NonNilView>()) return x->inner;
  if (const auto* x = e.as<Expr::TruthyView>()) return x->inner;
  if (const auto* x = e.as<Expr::ClassNarrow>()) return x->inner;
  return std::nullopt;
}

namespace {

// Appends roots in depth-first order, without the starting expression. For (a or b) or c the
// output is (a or b), a, b, c: the left side is pushed and expanded by recursion, then the right
// side is pushed and the loop continues with it. The guard is shared across the recursion, so an
// expression reached twice may be listed twice but is expanded once.
void gather_roots(const AnalysisData& data, ExprId expr, std::vector<ExprId>& out, ChainGuard& seen) {
  ExprId e = expr;
  // Expressions rewritten in place may loop back: each is expanded once.
  while (seen.visit(e)) {
    const Expr& x = data.expr(e);
    if (const auto* same = x.as<Expr::SameAs>()) {
      out.push_back(same->inner);
      e = same->inner;
    } else if (const auto* b = x.as<Expr::Binary>(); b && b->op == OperatorCode::Or) {
      const ExprId lhs = b->lhs;
      const ExprId rhs = b->rhs;
      out.push_back(lhs);
      platform::grow_stack([&] { gather_roots(data, lhs, out, seen); });
      out.push_back(rhs);
      e = rhs;
    } else {
      return;
    }
  }
}

}  // namespace

void expr_root(const AnalysisData& data, ExprId expr, std::vector<ExprId>& out) {
  // Only a SameAs or an `or` has roots: for any other expression no guard is set up.
  const Expr& x = data.expr(expr);
  const auto* b = x.as<Expr::Binary>();
  if (!x.as<Expr::SameAs>() && !(b && b->op == OperatorCode::Or)) return;
  ChainGuard seen;
  gather_roots(data, expr, out, seen);
}

// Follows SameAs links and the sources of non-shared symbols until a call turns up. The call test
// comes before the limit test, so a call exactly seven links away is still found, while one eight
// links away is not.
std::optional<ExprId> expr_source_call(const AnalysisData& data, ExprId expr) {
  ExprId e = expr;
  for (int links = 0;; ++links) {
    const Expr& x = data.expr(e);
    if (x.as<Expr::Call>()) return e;
    if (links == MAX_DEFINITION_LINKS) return std::nullopt;
    if (const auto* same = x.as<Expr::SameAs>()) {
      // Every step uses up one link, which also ends the walk on a chain that loops back to
      // itself.
      e = same->inner;
    } else if (const auto* ref = x.as<Expr::SymbolRef>(); ref && !ref->symbol.is_global()) {
      const std::optional<ExprId> source = referenced_version(data, *ref).source;
      if (!source) return std::nullopt;
      e = *source;
    } else {
      return std::nullopt;
    }
  }
}

// Gives up on reaching depth nine, so a cycle of sources or field values ends with no answer. The
// depth is also passed into the receiver's table lookup, which keeps the two walks under one
// shared limit.
std::optional<FunctionIndex> expr_denoted_function(const AnalysisData& data, ExprId expr, std::uint32_t depth) {
  if (depth >= MAX_DENOTE_DEPTH) return std::nullopt;
  const Expr& x = data.expr(expr);
  if (const auto* c = x.as<Expr::Constant>()) {
    return c->type.function_index();
  }
  if (const auto* ref = x.as<Expr::SymbolRef>()) {
    const SymbolVersion& v = referenced_version(data, *ref);
    // Once a version has a source, that source alone decides; the resolved type is not tried if
    // the source leads nowhere.
    if (v.source) return platform::grow_stack([&] { return expr_denoted_function(data, *v.source, depth + 1); });
    if (v.resolved && v.resolved->is(TypeKind::Function)) return v.resolved->function_index();
    return std::nullopt;
  }
  if (const auto* f = x.as<Expr::FunctionLiteral>()) return f->function;
  if (const auto* access = x.as<Expr::FieldAccess>()) {
    const std::optional<TableIndex> table = expr_table_id_bounded(data, access->receiver, true, depth + 1);
    if (!table) return std::nullopt;
    const FieldInfo* field = find_field(data, *table, access->name);
    if (!field) return std::nullopt;
    // A declared function type with an id wins over the assigned value. Any other declared type is
    // ignored here, and the value expression is followed.
    if (field->ty && field->ty->is(TypeKind::Function) && field->ty->function_index()) {
      return field->ty->function_index();
    }
    const ExprId value = field->value_expr;
    return platform::grow_stack([&] { return expr_denoted_function(data, value, depth + 1); });
  }
  return std::nullopt;
}

// Looks through views and symbol sources for the field access behind an expression, so a local
// assigned from t.items still leads to table t and name items. Shared symbols are followed too,
// unlike in expr_source_call.
std::optional<MethodReference> method_reference(const AnalysisData& data, ExprId expr) {
  ExprId e = expr;
  for (int links = 0;; ++links) {
    const Expr& x = data.expr(e);
    if (const auto* access = x.as<Expr::FieldAccess>()) {
      // The receiver's lookup starts again at depth zero; the links followed so far do not count
      // against it.
      const std::optional<TableIndex> table = expr_table_id_bounded(data, access->receiver, true, 0);
      if (!table) return std::nullopt;
      return MethodReference{*table, access->name};
    }
    if (links == MAX_DEFINITION_LINKS) return std::nullopt;
    if (const std::optional<ExprId> inner = view_inner_expr(x)) {
      e = *inner;
    } else if (const auto* ref = x.as<Expr::SymbolRef>()) {
      const std::optional<ExprId> source = referenced_version(data, *ref).source;
      if (!source) return std::nullopt;
      e = *source;
    } else {
      return std::nullopt;
    }
  }
}

// Matches #t + 1 in exactly that order and yields t; 1 + #t gives nothing.
std::optional<ExprId> length_plus_one_operand(const AnalysisData& data, ExprId expr) {
  const auto* sum = data.expr(expr).as<Expr::Binary>();
  if (!sum || sum->op != OperatorCode::Add) return std::nullopt;
  const auto* length = data.expr(sum->lhs).as<Expr::Unary>();
  if (!length || length->op != OperatorCode::Len) return std::nullopt;
  if (data.number_values.empty()) return std::nullopt;
  auto it = data.number_values.find(sum->rhs);
  if (it == data.number_values.end()) return std::nullopt;
  // The literal is compared by its numeric value and not by its spelling, and a text that does not
  // parse is no match.
  const std::optional<double> one = parse_decimal_float(it->second);
  if (!one || *one != 1.0) return std::nullopt;
  return length->operand;
}

// For t.items[#t.items + 1], the operand of the length is t.items, so the index matches when table
// is that of t and field is items. A length taken of any other table or field fails.
bool is_append_index(const AnalysisData& data, ExprId expr, TableIndex table, std::string_view field) {
  const std::optional<ExprId> operand = length_plus_one_operand(data, expr);
  if (!operand) return false;
  const std::optional<MethodReference> list = method_reference(data, *operand);
  return list && list->table == table && list->name == field;
}

bool expr_is_global_path(const AnalysisData& data, ExprId expr, std::span<const std::string> names) {
  // This guard must come first: with no names, the subtraction below would wrap around.
  if (names.empty()) return false;
  ExprId e = expr;
  std::size_t last = names.size() - 1;
  while (true) {
    const Expr& x = data.expr(e);
    // The path is matched from its end. For the names a, b, c the outermost access must be c and
    // its receiver an access to b, and what remains must be a symbol named a.
    if (last == 0) {
      const auto* ref = x.as<Expr::SymbolRef>();
      if (!ref) return false;
      const Symbol& s = data.symbol(ref->symbol);
      const std::string* text = s.name.text();
      if (!text || *text != names.front()) return false;
      if (ref->symbol.is_global()) return true;
      // A symbol that is not shared still counts as global when it sits in the file's outermost
      // scope and is not recorded as a local.
      return s.scope == ScopeIndex(0) && !data.local_symbols.contains(ref->symbol);
    }
    const auto* access = x.as<Expr::FieldAccess>();
    if (!access || access->name != names[last]) return false;
    e = access->receiver;
    --last;
  }
}

// Finds the table an expression denotes through sources, views, setmetatable calls and field
// reads, with no answer from depth nine on. allow_shared governs tables reached through a field:
// when it is false, a shared result or one known only from the field's declared type is refused.
std::optional<TableIndex> expr_table_id_bounded(const AnalysisData& data, ExprId expr, bool allow_shared,
                                                std::uint32_t depth) {
  if (depth >= MAX_DENOTE_DEPTH) return std::nullopt;
  auto next = [&](ExprId e, bool shared) {
    return platform::grow_stack([&] { return expr_table_id_bounded(data, e, shared, depth + 1); });
  };
  const Expr& x = data.expr(expr);
  if (const auto* ref = x.as<Expr::SymbolRef>()) {
    const SymbolVersion& v = referenced_version(data, *ref);
    // As in expr_denoted_function, a source that leads nowhere is not made up for by the resolved
    // type.
    if (v.source) return next(*v.source, allow_shared);
    if (v.resolved && v.resolved->is(TypeKind::Table)) return v.resolved->table_index();
    return std::nullopt;
  }
  if (const std::optional<ExprId> inner = view_inner_expr(x)) return next(*inner, allow_shared);
  if (x.as<Expr::Call>()) {
    // A setmetatable call stands for the table it was given, so the walk continues with that
    // argument.
    if (const std::optional<ExprId> target = setmetatable_call_target(data, expr)) return next(*target, allow_shared);
    return expr_table_id(data, expr, true);
  }
  const auto* access = x.as<Expr::FieldAccess>();
  if (!access) return expr_table_id(data, expr, true);
  // The receiver may be a shared table even when the result may not, since a file can set its own
  // table on a shared one.
  const std::optional<TableIndex> receiver = next(access->receiver, true);
  if (!receiver) return std::nullopt;
  const FieldInfo* field = find_field(data, *receiver, access->name);
  if (!field) return std::nullopt;
  std::optional<TableIndex> found;
  if (!field->ty) {
    found = next(field->value_expr, allow_shared);
    if (!found) return std::nullopt;
    // An untyped field with several values has a table only if each value leads to the same one.
    // Two different tables, or one value without a table, give no answer.
    for (ExprId other : field->other_exprs) {
      if (next(other, allow_shared) != found) return std::nullopt;
    }
  } else if (field->ty->is(TypeKind::Table) && field->ty->table_index()) {
    if (!allow_shared) return std::nullopt;
    found = field->ty->table_index();
  } else {
    return std::nullopt;
  }
  // A named table stands for the class of that name.
  if (const std::optional<std::string>& name = data.table(*found).name) {
    if (const TableIndex* cls = data.classes.get(*name)) found = *cls;
  }
  // Tested after the swap above, because the class found by name may itself be shared.
  if (found->is_global() && !allow_shared) return std::nullopt;
  return found;
}

// With a name given, the offset is used only if the caller asks for it. Without one, both name and
// offset come from the class annotation above the node, and the offset is always consulted.
std::optional<DefinitionClass> class_for_definition(const AnalysisData& data, std::optional<std::string_view> name,
                                                    bool use_offset, TextSize offset, const syntax::SyntaxNode& node) {
  std::string class_name;
  bool consult_offsets = use_offset;
  if (name) {
    class_name = std::string(*name);
  } else {
    std::optional<std::pair<std::string, TextSize>> above = annotations::class_name_above_node(node);
    if (!above) return std::nullopt;
    class_name = std::move(above->first);
    offset = above->second;
    consult_offsets = true;
  }
  // The declaration at this exact offset wins over the lookup by name, which matters when one
  // class name is declared more than once.
  if (consult_offsets && !data.class_declaration_offsets.empty()) {
    if (auto it = data.class_declaration_offsets.find(offset); it != data.class_declaration_offsets.end())
      return DefinitionClass{std::move(class_name), it->second};
  }
  const TableIndex* table = data.classes.get(class_name);
  if (!table) return std::nullopt;
  return DefinitionClass{std::move(class_name), *table};
}

// Works in two steps: first the constructor's name, then the field of that name. Each step asks
// the table itself before its direct parents in order, so a child that inherits the name but
// defines the field gets its own function.
std::optional<FunctionIndex> class_constructor_function(const AnalysisData& data, TableIndex table) {
  const TableInfo& info = data.table(table);
  const std::string* constructor = info.declared_name_set.first();
  for (std::size_t i = 0; !constructor && i < info.parents.size(); ++i) {
    constructor = data.table(info.parents[i]).declared_name_set.first();
  }
  if (!constructor) return std::nullopt;
  const FieldInfo* field = find_field(data, table, *constructor);
  for (std::size_t i = 0; !field && i < info.parents.size(); ++i) {
    field = find_field(data, info.parents[i], *constructor);
  }
  if (!field) return std::nullopt;
  // Only a function literal as the field's main value counts; a constructor assigned through a
  // variable gives nothing.
  const auto* literal = data.expr(field->value_expr).as<Expr::FunctionLiteral>();
  return literal ? std::optional<FunctionIndex>(literal->function) : std::nullopt;
}

namespace {

// What name_table_id answers once its name lookup found `symbol`: the caller found it already.
[[gnu::noinline]] std::optional<TableIndex> version_table_id(const AnalysisData& data, SymbolIndex symbol,
                                                             ScopeIndex scope) {
  const SymbolVersion& v = data.version(symbol, visible_version(data, symbol, scope));
  // The source is tried first, and the version's resolved type serves when the source yields no
  // table.
  if (v.source) {
    if (const std::optional<TableIndex> table = expr_table_id(data, *v.source, false)) return table;
  }
  return v.resolved ? v.resolved->table_index() : std::nullopt;
}

}  // namespace

namespace {

// name_table_id_in_file once the name lookup found `symbol`; inline in both callers, so the
// lookup of the name costs no extra call.
[[gnu::always_inline]] inline std::optional<TableIndex> found_name_table_id(const AnalysisData& data,
                                                                           SymbolIndex symbol, std::string_view name,
                                                                           ScopeIndex scope, bool allow_shared) {
  // A shared name counts only if this file is among its recorded sites. If all sites lie in other
  // files there is no answer, but a name with no sites at all is let through.
  if (symbol.is_global() && data.current_path) {
    const std::span<const core::ExternalLocation> sites = data.store().global_sites(name);
    const bool in_file = std::any_of(sites.begin(), sites.end(), [&](const core::ExternalLocation& site) {
      return core::path_key_equal(site.path, *data.current_path);
    });
    if (!sites.empty() && !in_file) return std::nullopt;
  }
  const SymbolVersion& v = data.version(symbol, visible_version(data, symbol, scope));
  if (v.source) {
    // The bounded walk honours allow_shared. When it finds nothing, the same version is tried
    // again through version_table_id, which can also answer from the resolved type.
    if (const std::optional<TableIndex> table = expr_table_id_bounded(data, *v.source, allow_shared, 0)) return table;
  }
  return version_table_id(data, symbol, scope);
}

}  // namespace

std::optional<TableIndex> name_table_id_in_file(const AnalysisData& data, std::string_view name, ScopeIndex scope,
                                                bool allow_shared) {
  const std::optional<SymbolIndex> symbol = lookup_name(data, SymbolNameRef::name(name), scope);
  if (!symbol) return std::nullopt;
  return found_name_table_id(data, *symbol, name, scope, allow_shared);
}

// For callers that have already looked the name up: the symbol must come from that lookup with the
// same name and scope, as neither is checked again here. An empty symbol means the name was not
// found.
std::optional<TableIndex> name_table_id_in_file(const AnalysisData& data, std::optional<SymbolIndex> symbol,
                                                std::string_view name, ScopeIndex scope, bool allow_shared) {
  if (!symbol) return std::nullopt;
  return found_name_table_id(data, *symbol, name, scope, allow_shared);
}

}  // namespace orvane::engine::analysis
