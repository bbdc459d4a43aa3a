// The search for unsafe uses of secret values over one file's recorded sites.
#include "engine/diagnostics/secret_findings.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/narrowing/flavor_conditions.hpp"
#include "engine/analysis/narrowing/secret_context.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::AnalysisData;
using analysis::Expr;
using analysis::ExprId;
using analysis::OperatorCode;
using analysis::TextSize;
using core::ValueType;

// Turns a file's recorded sites (operators, loop bounds, tested values, index keys, accesses and
// call arguments) into findings where a value may be secret and the place restricts it.
// `collect_secret_findings` drives the work: a file-wide flavor gate first, then one pass per kind
// of site, whose order is the order of the output. Questions about a type go from cheap to costly:
// the stored type, the type of a reference's version, a quick negative test, and last the full
// display walk. Where an operand is itself a reported operation, most passes leave it to that
// inner operation. The message names where the secret came from when a walk back through the
// expression finds a name.
constexpr std::string_view COMPARISON_TAIL = "comparing it errors in addon code; guard with `canaccessvalue`";
// Loop bounds are reported under the comparison code, so this tail is what tells them apart from a
// written comparison.
constexpr std::string_view LOOP_BOUND_TAIL =
    "using it as a `for` loop bound errors in addon code; guard with `canaccessvalue`";
constexpr std::string_view ARITHMETIC_TAIL =
    "arithmetic on it errors in addon code; guard with `canaccessvalue` or pass it to a widget";
// Negation shares the arithmetic code and differs from it only in this wording.
constexpr std::string_view NEGATION_TAIL =
    "negating it errors in addon code; guard with `canaccessvalue` or pass it to a widget";
constexpr std::string_view CONDITION_TAIL =
    "testing it errors in addon code; guard with `canaccessvalue` or use a `...FromBoolean` API";
constexpr std::string_view TABLE_KEY_TAIL =
    "using it as a table key errors in addon code; guard with `canaccessvalue`";
// Indexed by a receiver span's `kind`: 0 is indexing, 1 a method call, 2 a call. Reordering the
// entries would put the wrong verb in messages.
constexpr std::string_view ACCESS_VERBS[] = {"indexing it", "calling a method on it", "calling it"};
constexpr std::string_view LENGTH_VERB = "taking its length";
// Most steps a source or callee walk takes.
constexpr std::uint32_t SOURCE_DEPTH_LIMIT = 16;

// Follows SameAs and the narrowing views to the expression they stand for.
ExprId through_views(const AnalysisData& data, ExprId e) {
  // The cap of 4096 steps ends the walk even if views were to lead back to each other; the
  // expression reached by then is returned as it is.
  for (std::uint32_t guard = 0; guard < 4096; ++guard) {
    const Expr& expr = data.expr(e);
    if (const auto* s = expr.as<Expr::SameAs>()) {
      e = s->inner;
    } else if (const auto* v = expr.as<Expr::NonNilView>()) {
      e = v->inner;
    } else if (const auto* t = expr.as<Expr::TruthyView>()) {
      e = t->inner;
    } else if (const auto* f = expr.as<Expr::FalsyView>()) {
      e = f->inner;
    } else if (const auto* c = expr.as<Expr::ClassNarrow>()) {
      e = c->inner;
    } else {
      return e;
    }
  }
  return e;
}

// Null for a global id, an id past the end of the memo and an empty slot. The pointer leads into
// the memo itself, so it must not be kept across a change to the memo.
const ValueType* resolved_type(const AnalysisData& data, ExprId e) {
  if (e.is_global() || e.value() >= data.expr_type_memo.size()) return nullptr;
  const auto& slot = data.expr_type_memo[e.value()];
  return slot ? &*slot : nullptr;
}

// The answer in place where one is held, else in `fresh`.
const std::optional<ValueType>& displayed_type(const AnalysisData& data, ExprId e, std::optional<ValueType>& fresh) {
  // Within a diagnostics pass the pass's memo answers: a long method chain asks every link.
  if (analysis::queries::DisplayMemoScope::memo_for(data))
    return analysis::queries::expr_display_type_view(static_cast<const analysis::FileAnalysis&>(data), e, fresh);
  // Without a pass memo each question is a walk of its own with an empty visited set. The result
  // lands in the caller's `fresh`, so the returned reference lives only as long as that variable.
  analysis::VisitedSet visited;
  fresh = data.services->display_type_of_expr(data, data.expr_type_memo, e, visited, 0);
  return fresh;
}

// The resolved type or a reference's version type, read in place; else none.
const ValueType* held_type(const AnalysisData& data, ExprId e) {
  // The expression's own stored type comes before the version's type.
  if (const ValueType* t = resolved_type(data, e)) return t;
  if (const auto* ref = data.expr(e).as<Expr::SymbolRef>()) {
    // The version number is checked against the list first, so a reference to a version that is
    // not there gives null instead of reading past the end.
    const auto& versions = data.symbol(ref->symbol).versions;
    if (ref->version < versions.size() && versions[ref->version].resolved) return &*versions[ref->version].resolved;
  }
  return nullptr;
}

// Whether the display reads stored and leaf types in place for now: within a pass (its memo
// open), with no secret regions and no walk under way. The search asks it once per file.
bool display_reads_in_place(const AnalysisData& data) {
  return data.narrowing.secret_ranges.empty() && analysis::queries::DisplayMemoScope::memo_for(data) &&
         !analysis::queries::DisplayMemoWalk::any_active();
}

// The displayed type read in place, where `display_reads_in_place` holds: an own expression's
// stored type, else its leaf step's type (a constant's, a reference's version type, or none
// for a call return and the like), as the display itself would read them. `known` false: the
// display has to be asked.
struct ShownInPlace {
  bool known = false;
  // Null together with `known` is an answer, namely that no type is shown; null without `known`
  // says nothing about the value.
  const ValueType* type = nullptr;
};

ShownInPlace shown_in_place(const AnalysisData& data, ExprId e) {
  // These ids have no slot in the memo, so `known` stays false and the caller turns to the
  // display.
  if (e.is_global() || e.value() >= data.expr_type_memo.size()) return {};
  if (const auto& stored = data.expr_type_memo[e.value()]) return {true, &*stored};
  const Expr& expr = data.expr(e);
  switch (expr.kind()) {
    case analysis::ExprKind::Constant:
      return {true, &expr.as<Expr::Constant>()->type};
    case analysis::ExprKind::SymbolRef: {
      const auto* ref = expr.as<Expr::SymbolRef>();
      const std::optional<ValueType>& resolved = data.version(ref->symbol, ref->version).resolved;
      return {true, resolved ? &*resolved : nullptr};
    }
    // Nothing is shown for these kinds without a stored type. Answering "known, no type" lets
    // callers rule out a secret without a walk.
    case analysis::ExprKind::FalsyView:
    case analysis::ExprKind::OverloadReturn:
    case analysis::ExprKind::CallReturn:
    case analysis::ExprKind::Unknown:
      return {true, nullptr};
    default:
      return {};
  }
}

// `test` of the value's type: the type held in place, else the displayed type (computed
// for the call).
template <class Test>
bool value_type_passes(const AnalysisData& data, ExprId e, Test&& test) {
  // A held type decides alone: if it fails the test, the display is not asked for a second
  // opinion.
  if (const ValueType* t = held_type(data, e)) return test(*t);
  std::optional<ValueType> shown_fresh;
  const std::optional<ValueType>& shown = displayed_type(data, e, shown_fresh);
  return shown && test(*shown);
}

// True for a secret type itself and for a union with a member that contains a secret, so a secret
// number or nil passes through its first member. Other kinds give false here even if a secret is
// nested inside them; the argument check uses the wider `contains_secret` instead.
bool type_is_secret(const ValueType& t) {
  if (t.kind() == core::TypeKind::Secret) return true;
  if (t.kind() != core::TypeKind::Union) return false;
  for (const ValueType& m : t.members())
    if (m.contains_secret()) return true;
  return false;
}

// Looks through wrappers and into the members of unions and intersections. A secret around
// `boolean | nil` goes from Secret to Union to Boolean and gives true, while a secret number gives
// false.
bool contains_boolean(const ValueType& t) {
  if (t.kind() == core::TypeKind::Boolean) return true;
  if (t.kind() == core::TypeKind::Secret || t.kind() == core::TypeKind::OpaqueAlias ||
      t.kind() == core::TypeKind::CaseInsensitive)
    return contains_boolean(t.inner());
  if (t.kind() == core::TypeKind::Union || t.kind() == core::TypeKind::Intersection) {
    for (const ValueType& m : t.members())
      if (contains_boolean(m)) return true;
  }
  return false;
}

// An operator that is neither one of these six nor a comparison gets no finding from
// `operator_finding`.
bool is_arithmetic(OperatorCode op) {
  switch (op) {
    case OperatorCode::Add:
    case OperatorCode::Sub:
    case OperatorCode::Mul:
    case OperatorCode::Div:
    case OperatorCode::Mod:
    case OperatorCode::Pow:
      return true;
    default:
      return false;
  }
}

// None when the symbol's name has no text; the message is then worded without a name.
std::optional<std::string> symbol_name(const AnalysisData& data, analysis::SymbolIndex symbol) {
  const std::string* text = data.symbol(symbol).name.text();
  if (!text) return std::nullopt;
  return *text;
}

// The flavors the whole file can run on: its first setting, else the second when it
// names two or more, else retail.
core::FlavorSet file_gate_flavors(const AnalysisData& data) {
  if (data.file_flavors.bits() != 0) return data.file_flavors;
  if (data.configured_flavors.bits() >= 2) return data.configured_flavors;
  return core::FlavorSet::retail();
}

// One shared flavor is enough: a set that also holds flavors without secrets still counts.
bool has_secret_flavor(core::FlavorSet set) {
  return (set.bits() & (core::FlavorSet::retail() | core::FlavorSet::forever()).bits()) != 0;
}

// The binary-operation site of each expression (the first one recorded).
using BinarySites = analysis::IdMap<ExprId, const analysis::BinaryOpSite*>;

// The map holds pointers into `binary_op_sites`, so that list must stay unchanged while the map is
// in use.
BinarySites binary_sites_of(const AnalysisData& data) {
  BinarySites out;
  for (const auto& site : data.binary_op_sites) out.try_emplace(site.expr, &site);
  return out;
}

// Null when no binary operation was recorded for the expression, which sends the condition pass on
// to its other ways of finding a range.
const analysis::BinaryOpSite* binary_site_of(const BinarySites& sites, ExprId e) {
  auto it = sites.find(e);
  return it == sites.end() ? nullptr : it->second;
}

// The first token at or after `offset` that is not whitespace, a line break or a
// comment, when it starts before `limit`.
std::optional<TextSize> next_significant_token(const syntax::SyntaxTree& tree, TextSize offset, TextSize limit) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  if (at.is_none()) return std::nullopt;
  const auto tokens = tree.tokens();
  // On a border between two tokens the right one starts at the offset. Inside a token the walk
  // begins with that token, and the start check in the loop skips it.
  std::size_t i = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right.index() : at.left.index();
  for (; i < tokens.size(); ++i) {
    const syntax::TokenData token = tokens[i];
    // Tokens come in source order, so the first one starting at or past the limit ends the search.
    if (token.start >= limit) break;
    if (token.start < offset || syntax::is_trivia(token.kind)) continue;
    return token.start;
  }
  return std::nullopt;
}

// Whether a secret at the offset is an error; `scope_at` gives the innermost scope there.
template <class ScopeAt>
bool restricted_in_scope(const AnalysisData& data, ExprId expr, TextSize offset, ScopeAt&& scope_at) {
  // Flavors recorded for the expression itself take precedence over those of its place. `scope_at`
  // is a callable so that the scope is looked up only when no such record exists.
  if (auto it = data.expr_flavors.find(expr); it != data.expr_flavors.end()) {
    if (!has_secret_flavor(it->second)) return false;
  } else if (!has_secret_flavor(analysis::narrowing::flavors_in_force(data, scope_at(), offset))) {
    return false;
  }
  // Only a context with `all_cleared` set lifts the restriction; with no context at the offset,
  // the secret stays an error.
  const std::optional<analysis::SecretContext> context = analysis::narrowing::secret_context_at(data, offset);
  return !context || !context->all_cleared;
}

}  // namespace

namespace {

// Declared ahead of its definition because the negation case in `operator_finding` needs it.
bool value_may_be_secret(const AnalysisData& data, ExprId expr, bool in_place);

// `operator_secret_finding`; `in_place`: `display_reads_in_place` holds.
std::optional<OperatorFinding> operator_finding(const AnalysisData& data, ExprId expr, bool in_place) {
  // A narrowed view of an operation is judged as the operation behind it.
  const ExprId e = through_views(data, expr);
  const Expr& node = data.expr(e);
  if (const auto* bin = node.as<Expr::Binary>()) {
    const bool comparison = is_comparison(bin->op);
    // `and` and `or` leave here; their operands are examined by the condition pass.
    if (!comparison && !is_arithmetic(bin->op)) return std::nullopt;
    // Most operands show a type read in place: neither the test below nor a walk is needed.
    const ShownInPlace left_in_place = in_place ? shown_in_place(data, bin->lhs) : ShownInPlace{};
    // The right side is read at most once, and only on demand: a left side that may be secret
    // already settles the first test, and an untyped one returns before the right is needed.
    std::optional<ShownInPlace> right_read;
    const auto right_in_place = [&]() -> const ShownInPlace& {
      if (!right_read) right_read = in_place ? shown_in_place(data, bin->rhs) : ShownInPlace{};
      return *right_read;
    };
    // A known read without a type counts as not secret. A false answer means only that a secret
    // cannot be ruled out yet, so the types are then looked at in full.
    const auto surely_not_secret = [&](const ShownInPlace& read, ExprId operand) {
      if (read.known) return !read.type || !type_is_secret(*read.type);
      return analysis::queries::display_surely_not_secret(data, operand);
    };
    // Neither side can show a secret: nothing to walk.
    if (surely_not_secret(left_in_place, bin->lhs) && surely_not_secret(right_in_place(), bin->rhs))
      return std::nullopt;
    // The pointer leads either to the type held in place or into `fresh`, so each operand needs
    // its own `fresh` that lives as long as the pointer.
    const auto shown = [&](const ShownInPlace& read, ExprId operand,
                           std::optional<ValueType>& fresh) -> const ValueType* {
      if (read.known) return read.type;
      const std::optional<ValueType>& type = displayed_type(data, operand, fresh);
      return type ? &*type : nullptr;
    };
    // An untyped left side decides: the right one is not walked for nothing.
    std::optional<ValueType> left_fresh;
    const ValueType* left = shown(left_in_place, bin->lhs, left_fresh);
    if (!left) return std::nullopt;
    std::optional<ValueType> right_fresh;
    const ValueType* right = shown(right_in_place(), bin->rhs, right_fresh);
    if (!right) return std::nullopt;
    const bool left_secret = type_is_secret(*left);
    if (!left_secret && !type_is_secret(*right)) return std::nullopt;
    // Equality is reported only if both sides can hold a common Lua type besides nil. Bits of
    // `number | nil` against `string | nil` share nil alone, which is masked out, so there is no
    // finding; `number | nil` against `number` keeps the number bit and goes on.
    if (bin->op == OperatorCode::Equal || bin->op == OperatorCode::NotEqual) {
      const std::uint8_t l = left->lua_type_bits();
      const std::uint8_t r = right->lua_type_bits();
      // A side that equals `kAny` skips the overlap test, so comparing it with a plain nil is
      // still reported.
      const bool complete = l == core::lua_type_bit::kAny || r == core::lua_type_bit::kAny;
      if (!complete && (l & r & ~core::lua_type_bit::kNil) == 0) return std::nullopt;
    }
    // When both sides are secret, the left one is named.
    const ExprId operand = left_secret ? bin->lhs : bin->rhs;
    if (comparison) return OperatorFinding{&codes::SECRET_COMPARISON, operand, COMPARISON_TAIL};
    return OperatorFinding{&codes::SECRET_ARITHMETIC, operand, ARITHMETIC_TAIL};
  }
  if (const auto* un = node.as<Expr::Unary>()) {
    // Only the minus sign is handled here. `not` is covered by the condition pass and the length
    // operator by the access pass.
    if (un->op == OperatorCode::Sub && value_may_be_secret(data, un->operand, in_place))
      return OperatorFinding{&codes::SECRET_ARITHMETIC, un->operand, NEGATION_TAIL};
  }
  return std::nullopt;
}

// Whether the displayed type is secret, tested first without the walk.
bool displayed_may_be_secret(const AnalysisData& data, ExprId expr) {
  if (analysis::queries::display_surely_not_secret(data, expr)) return false;
  std::optional<ValueType> shown_fresh;
  const std::optional<ValueType>& shown = displayed_type(data, expr, shown_fresh);
  return shown && type_is_secret(*shown);
}

// `may_be_secret`; `in_place`: `display_reads_in_place` holds.
bool value_may_be_secret(const AnalysisData& data, ExprId expr, bool in_place) {
  // A stored type settles the question either way. Views are not followed here, unlike in
  // `operator_finding`, so a narrowed view is judged by its own type and not by that of the
  // expression beneath it.
  if (const ValueType* t = resolved_type(data, expr)) return type_is_secret(*t);
  const Expr& node = data.expr(expr);
  const auto* ref = node.as<Expr::SymbolRef>();
  if (ref) {
    const auto& versions = data.symbol(ref->symbol).versions;
    if (ref->version < versions.size() && versions[ref->version].resolved)
      return type_is_secret(*versions[ref->version].resolved);
  }
  // A global id has no slot in the memo, so the shortcuts below are passed over and the display
  // decides.
  if (expr.is_global()) return displayed_may_be_secret(data, expr);
  // A comparison or `not` shows a plain boolean or nothing: never secret, and not walked
  // (`shows_boolean_or_nothing` with no stored type, from the node at hand).
  if (const auto* binary = node.as<Expr::Binary>(); binary && analysis::is_comparison(binary->op)) return false;
  if (const auto* unary = node.as<Expr::Unary>(); unary && unary->op == OperatorCode::Not) return false;
  // With no stored type, what `shown_in_place` reads.
  if (in_place) {
    if (const ShownInPlace read = shown_in_place(data, expr); read.known) return read.type && type_is_secret(*read.type);
  }
  return displayed_may_be_secret(data, expr);
}

}  // namespace

// Works out on each call whether types can be read in place, which suits single questions; the
// search over a whole file asks once and passes the answer along.
std::optional<OperatorFinding> operator_secret_finding(const AnalysisData& data, ExprId expr) {
  return operator_finding(data, expr, display_reads_in_place(data));
}

bool may_be_secret(const AnalysisData& data, ExprId expr) {
  return value_may_be_secret(data, expr, display_reads_in_place(data));
}

// Gives the same answer as the search's own check but looks the scope up for this one offset
// without a locator. Scope 0 stands in when no range holds the offset.
bool secret_restricted_at(const AnalysisData& data, ExprId expr, TextSize offset) {
  return restricted_in_scope(data, expr, offset, [&] {
    return analysis::innermost_scope_at(data, offset).value_or(analysis::ScopeIndex(0));
  });
}

// Walks back from a value to a name for the message. If a reference's version has the source `f()
// + 1` and `f()` may be secret, the walk goes to that source, takes the left operand, reaches the
// call and returns `f`. `depth` counts loop steps and recursion together, so a chain past the
// limit yields none.
std::optional<std::string> secret_source_text(const AnalysisData& data, ExprId expr, std::uint32_t depth) {
  ExprId e = expr;
  for (; depth <= SOURCE_DEPTH_LIMIT; ++depth) {
    e = through_views(data, e);
    const Expr& node = data.expr(e);
    if (const auto* ref = node.as<Expr::SymbolRef>()) {
      // Only symbols of the file itself are traced to their source; a global one is given by its
      // own name at once.
      if (!ref->symbol.is_global()) {
        const auto& versions = data.symbol(ref->symbol).versions;
        if (ref->version < versions.size() && versions[ref->version].source) {
          // A source that leads to no name does not end in failure: the reference's own name is
          // used instead.
          if (auto inner = secret_source_text(data, *versions[ref->version].source, depth + 1)) return inner;
        }
      }
      return symbol_name(data, ref->symbol);
    }
    if (const auto* bin = node.as<Expr::Binary>()) {
      // The right operand is taken untested when the left is not secret, since the caller asks
      // about a value already thought to be secret.
      e = may_be_secret(data, bin->lhs) ? bin->lhs : bin->rhs;
    } else if (const auto* un = node.as<Expr::Unary>()) {
      e = un->operand;
    } else if (const auto* call = node.as<Expr::Call>()) {
      // A call ends the walk: its arguments are not searched, and a callee without a name gives
      // none.
      return callee_display_name(data, call->callee, call->method_call);
    } else if (const auto* access = node.as<Expr::FieldAccess>()) {
      std::optional<ValueType> receiver_fresh;
      if (const std::optional<ValueType>& receiver = displayed_type(data, access->receiver, receiver_fresh)) {
        // Unwrapping works on a copy because the displayed type may be the one held in the memo. A
        // receiver whose table is named `Unit` turns the field `health` into `Unit.health`;
        // otherwise the field name stands alone.
        const ValueType plain = ValueType(*receiver).into_unwrapped();
        if (const std::optional<analysis::TableIndex> table = plain.table_index()) {
          if (const auto& name = data.table(*table).name) return *name + "." + access->name;
        }
      }
      return access->name;
    } else if (const auto* widen = node.as<Expr::WidenWith>()) {
      e = widen->inner;
    } else if (const auto* excl = node.as<Expr::NarrowExcludeType>()) {
      e = excl->inner;
    } else if (const auto* by = node.as<Expr::NarrowByType>()) {
      e = by->inner;
    } else if (const auto* merge = node.as<Expr::BranchMerge>()) {
      const ExprId* next = nullptr;
      // The first branch that may be secret is followed, in the order of the sources; if none may
      // be, there is no name to give.
      for (const ExprId& member : merge->sources) {
        if (may_be_secret(data, member)) {
          next = &member;
          break;
        }
      }
      if (!next) return std::nullopt;
      e = *next;
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Spells the callee as written in source: root `a` with the names `b` and `c` gives `a.b.c`, or
// `a.b:c` for a method call. A plain reference gives just its name, whatever `method` says.
// Callees that are no path from a symbol give none.
std::optional<std::string> callee_display_name(const AnalysisData& data, ExprId callee, bool method) {
  const ExprId e = through_views(data, callee);
  if (const auto* ref = data.expr(e).as<Expr::SymbolRef>()) return symbol_name(data, ref->symbol);
  const std::optional<analysis::SymbolPath> path = analysis::expr_symbol_path(data, e);
  if (!path || path->names.empty()) return std::nullopt;
  std::optional<std::string> text = symbol_name(data, path->root);
  if (!text) return std::nullopt;
  // Stops before the last name, which gets its own separator; the emptiness check above makes
  // taking that last name valid.
  for (std::size_t i = 0; i + 1 < path->names.size(); ++i) *text += "." + path->names[i];
  *text += (method ? ":" : ".") + path->names.back();
  return text;
}

// With the noun "value" and the source `f` this reads "value from `f` may be secret"; without a
// source it reads "this value may be secret".
std::string secret_subject_text(const AnalysisData& data, ExprId expr, std::string_view noun) {
  if (std::optional<std::string> source = secret_source_text(data, expr, 0))
    return std::string(noun) + " from `" + *source + "` may be secret";
  return "this " + std::string(noun) + " may be secret";
}

// The finding keeps the address of `code`, so pass an entry of the code table and not a temporary.
// The range is given separately from `expr` because several passes mark more or less than the
// expression itself.
void push_secret_finding(const AnalysisData& data, std::vector<SecretFinding>& out, const DiagnosticCode& code,
                         ExprId expr, std::string_view noun, std::string_view tail, TextSize start, TextSize end) {
  out.push_back(SecretFinding{secret_subject_text(data, expr, noun) + "; " + std::string(tail), &code, start, end,
                              expr});
}

std::vector<SecretFinding> collect_secret_findings(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree) {
  const AnalysisData& data = file;
  std::vector<SecretFinding> out;
  // A file that cannot run on a flavor with secrets ends here, before a locator or an index is
  // built.
  if (!has_secret_flavor(file_gate_flavors(data))) return out;
  // The display is asked how it reads once for the file, not at every site.
  const bool in_place = display_reads_in_place(data);
  const auto secret_here = [&](ExprId e) { return value_may_be_secret(data, e, in_place); };
  const auto operator_here = [&](ExprId e) { return operator_finding(data, e, in_place); };
  // The build's locator, else one built here: the search asks for many offsets.
  std::optional<analysis::ScopeLocator> own_scopes;
  const analysis::ScopeLocator* built = analysis::built_scope_locator(data);
  // `own_scopes` is declared outside this expression so that the reference stays valid for the
  // rest of the function.
  const analysis::ScopeLocator& scopes = built ? *built : own_scopes.emplace(data);
  // Made on the first finding that asks: most files have none.
  std::optional<BinarySites> sites;
  const auto site_of = [&](ExprId e) {
    if (!sites) sites = binary_sites_of(data);
    return binary_site_of(*sites, e);
  };
  auto restricted_here = [&](const AnalysisData&, ExprId e, TextSize offset) {
    return restricted_in_scope(data, e, offset, [&] { return scopes.at(offset).value_or(analysis::ScopeIndex(0)); });
  };

  // Operators; an operation whose operand is itself reported is left to the inner site.
  auto operator_site = [&](ExprId e, TextSize start, TextSize end) {
    const std::optional<OperatorFinding> f = operator_here(e);
    if (!f || !restricted_here(data, e, start)) return;
    // In `(s + 1) < 5` with a secret `s` and a sum that is secret too, the comparison's operand is
    // the addition, which has a finding of its own, so only the addition is reported.
    if (operator_here(f->operand)) return;
    push_secret_finding(data, out, *f->code, f->operand, "value", f->tail, start, end);
  };
  for (const auto& site : data.binary_op_sites) operator_site(site.expr, site.start, site.end);
  for (const auto& site : data.unary_op_sites) operator_site(site.expr, site.start, site.end);

  // Numeric for bounds.
  for (const auto& bound : data.ir.numeric_for_bounds) {
    // A bound such as `s + 1` is left to the finding for the addition, so one mistake is not
    // reported twice.
    if (secret_here(bound.expr) && restricted_here(data, bound.expr, bound.start) &&
        !operator_here(bound.expr))
      push_secret_finding(data, out, codes::SECRET_COMPARISON, bound.expr, "value", LOOP_BOUND_TAIL, bound.start,
                          bound.end);
  }

  // Tested booleans: conditions, `not` operands, left operands of `and`/`or`.
  struct Candidate {
    // The expression under test and the range to mark if nothing narrower turns up below.
    ExprId expr;
    TextSize start;
    TextSize end;
  };
  std::vector<Candidate> candidates;
  // Each recorded entry adds at most one candidate, so this sum is an upper bound and the list
  // never has to grow.
  candidates.reserve(data.ir.conditions.size() + data.unary_op_sites.size() + data.binary_op_sites.size());
  for (const auto& c : data.ir.conditions) candidates.push_back({c.expr, c.start, c.end});
  for (const auto& site : data.unary_op_sites) {
    if (const auto* un = data.expr(site.expr).as<Expr::Unary>(); un && un->op == OperatorCode::Not)
      candidates.push_back({un->operand, site.start, site.end});
  }
  for (const auto& site : data.binary_op_sites) {
    const auto* bin = data.expr(site.expr).as<Expr::Binary>();
    // Only the left operand is tested by `and` and `or`; the right one is merely passed on as the
    // result. The range therefore stops where the operator starts.
    if (bin && (bin->op == OperatorCode::And || bin->op == OperatorCode::Or))
      candidates.push_back({bin->lhs, site.start, site.op_start});
  }
  for (const Candidate& c : candidates) {
    ExprId v = through_views(data, c.expr);
    std::optional<ExprId> last_chain;
    // Goes down the right side of a chain to the value that ends it. For `a and (b or c)` the walk
    // reaches `c` with `last_chain` at `b or c`; `a` and `b` are candidates of their own through
    // their operators' sites. The cap on steps guards against a walk without end.
    for (std::uint32_t guard = 0; guard < 1u << 20; ++guard) {
      const auto* bin = data.expr(v).as<Expr::Binary>();
      if (!bin || (bin->op != OperatorCode::And && bin->op != OperatorCode::Or)) break;
      last_chain = v;
      v = through_views(data, bin->rhs);
    }
    if (!secret_here(v)) continue;
    std::optional<ValueType> shown_fresh;
    const std::optional<ValueType>& shown = displayed_type(data, v, shown_fresh);
    // The finding is about booleans, so a secret that cannot be one, such as a secret number, is
    // passed over here.
    if (!shown || !contains_boolean(*shown) || !restricted_here(data, v, c.start)) continue;
    TextSize start = c.start;
    TextSize end = c.end;
    const ExprId under = through_views(data, v);
    const Expr& node = data.expr(under);
    // Prefers the narrowest range on record: the operation, the field's name or the whole call. A
    // tested `unit.dead` is thus marked at `dead` alone.
    if (const analysis::BinaryOpSite* site = site_of(under)) {
      start = site->start;
      end = site->end;
    } else if (const auto* access = node.as<Expr::FieldAccess>(); access && access->name_range) {
      start = access->name_range->start;
      end = access->name_range->end;
    } else if (const auto* call = node.as<Expr::Call>()) {
      start = call->range.start;
      end = call->range.end;
    } else if (last_chain) {
      // Other values, such as a plain reference, have no range looked up here, so the text after
      // the chain's last operator serves. With `a and b` at 0 to 7 the operator ends at 5, the
      // next real token starts at 6, and the mark runs from 6 to 7.
      if (const analysis::BinaryOpSite* site = site_of(*last_chain)) {
        if (std::optional<TextSize> first = next_significant_token(tree, site->op_end, site->end)) {
          start = *first;
          end = site->end;
        }
      }
    }
    push_secret_finding(data, out, codes::SECRET_CONDITION, v, "boolean", CONDITION_TAIL, start, end);
  }

  // Index keys, each range once.
  std::set<std::pair<TextSize, TextSize>> key_ranges;
  for (const auto& site : data.index_key_sites) {
    if (!secret_here(site.expr) || !restricted_here(data, site.expr, site.start) ||
        operator_here(site.expr))
      continue;
    // The range is claimed only after the checks above, so a site that fails them does not block a
    // later one with the same range.
    if (!key_ranges.insert({site.start, site.end}).second) continue;
    push_secret_finding(data, out, codes::SECRET_TABLE_KEY, site.expr, "value", TABLE_KEY_TAIL, site.start,
                        site.end);
  }

  // Accesses: lengths first, then indexing, method calls and calls, each range once.
  std::set<std::pair<TextSize, TextSize>> access_ranges;
  // Lengths and receivers share `access_ranges`, so the first finding for a range wins and fixes
  // the verb. As with index keys, the range is claimed only once a finding is certain.
  auto access = [&](ExprId e, std::string_view verb, TextSize start, TextSize end) {
    if (!secret_here(e) || !restricted_here(data, e, start) || operator_here(e)) return;
    if (!access_ranges.insert({start, end}).second) return;
    push_secret_finding(data, out, codes::SECRET_ACCESS, e, "value",
                        std::string(verb) + " errors in addon code; guard with `canaccessvalue`", start, end);
  };
  for (const auto& site : data.unary_op_sites) {
    if (const auto* un = data.expr(site.expr).as<Expr::Unary>(); un && un->op == OperatorCode::Len)
      access(un->operand, LENGTH_VERB, site.start, site.end);
  }
  for (const auto& span : data.receiver_spans) {
    // The bound keeps the lookup inside the verb table; spans of kind 3 and up are skipped.
    if (span.kind < std::size(ACCESS_VERBS)) access(span.expr, ACCESS_VERBS[span.kind], span.start, span.end);
  }

  // Arguments passed where the callee does not accept secrets.
  // Only the few callees that refuse secrets are kept before the calls are put in id order.
  struct RefusingCall {
    // Both pointers lead into the analysis data, so the list is cheap to sort and must not outlive
    // that data.
    ExprId call;
    const analysis::ResolvedCall* record;
    const core::SecretArgs* args;
  };
  std::vector<RefusingCall> calls;
  for (const auto& [call, record] : data.calls.resolved_calls) {
    if (!record.function) continue;
    const core::SecretMeta* meta = data.function(*record.function).secret.get();
    // Functions without argument rules and those with the policy `AllowedWhenTainted` give no
    // findings, so what remains refuses secrets in one way or another.
    if (!meta || !meta->args || meta->args->policy == core::SecretArgPolicy::AllowedWhenTainted) continue;
    calls.push_back(RefusingCall{call, &record, &*meta->args});
  }
  // Sorting by id keeps the order of findings independent of the order in which the container
  // hands out its calls.
  std::sort(calls.begin(), calls.end(), [](const RefusingCall& a, const RefusingCall& b) { return a.call < b.call; });
  for (const auto& [call, record, refusing] : calls) {
    const core::SecretArgs& args = *refusing;
    // Filled by the first argument reported and reused for the call's other arguments, so calls
    // without findings never pay for the name.
    std::optional<std::string> callee_text;
    for (const analysis::ArgumentCheck& check : record->checks) {
      // An empty parameter list applies the policy to every argument; otherwise only the
      // parameters named in it are checked.
      if (!args.params.empty() &&
          std::find(args.params.begin(), args.params.end(), check.param_name) == args.params.end())
        continue;
      // Unlike the earlier passes, this one does not skip an argument that is itself a reported
      // operation: in `f(s + 1)` the addition and the argument can both be reported.
      if (!value_type_passes(data, check.argument, [](const ValueType& t) { return t.contains_secret(); })) continue;
      if (!restricted_here(data, check.argument, check.argument_range.start)) continue;
      if (!callee_text) {
        callee_text = "this function";
        if (const auto* c = data.expr(call).as<Expr::Call>()) {
          if (auto name = callee_display_name(data, c->callee, c->method_call)) callee_text = "`" + *name + "`";
        }
      }
      // `AllowedWhenTainted` was filtered out above, so the second wording covers every policy
      // left besides `NotAllowed`.
      const std::string_view policy = args.policy == core::SecretArgPolicy::NotAllowed
                                          ? "never accepts secret values"
                                          : "does not accept secret values from addon code";
      std::string message = *callee_text + " " + std::string(policy) + ", but this value";
      // Without a source the sentence simply closes up: "this function never accepts secret
      // values, but this value may be secret".
      if (auto source = secret_source_text(data, check.argument, 0)) message += " from `" + *source + "`";
      message += " may be secret; guard with `canaccessvalue`";
      out.push_back(SecretFinding{std::move(message), &codes::SECRET_ARGUMENT, check.argument_range.start,
                                  check.argument_range.end, check.argument});
    }
  }
  return out;
}

}  // namespace orvane::engine::diagnostics
