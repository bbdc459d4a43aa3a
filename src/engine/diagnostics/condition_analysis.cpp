// Verdicts on conditions: `type(x) == "name"` tests, literal comparisons, a value
// compared with itself, and plain truthiness; `not` turns a verdict around.
#include "engine/diagnostics/condition_analysis.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/analysis/number_literal.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/diagnostics/expr_may_be_nil.hpp"
#include "engine/diagnostics/type_relations.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::OperatorCode;
using core::TypeKind;
using core::ValueType;
using Kind = ConditionVerdict::Kind;

// A name outside this list makes `type_test` give up, so `type(x) == "widget"` passes on to
// `comparison` instead of being judged from the type of `x`.
constexpr std::array<std::string_view, 8> kLuaTypeNames = {"nil",      "boolean", "number", "string",
                                                           "function", "table",   "userdata", "thread"};

std::optional<ValueType> display(const FileAnalysis& file, ExprId expr) {
  return analysis::queries::expr_display_type(file, expr);
}

ConditionVerdict verdict(Kind kind) { return ConditionVerdict{kind, std::nullopt}; }

// `==` gives `when_equal`, `~=` the other.
ConditionVerdict equality_verdict(OperatorCode op, bool equal) {
  // Every operator but `Equal` is read as `~=`, so callers pass only those two. For `~=` with
  // `equal` false both sides of the outer `==` are false, which gives AlwaysTrue.
  return verdict((op == OperatorCode::Equal) == equal ? Kind::AlwaysTrue : Kind::AlwaysFalse);
}

// Judges `type(x) == "name"` from the Lua type names that the displayed type of `x` can produce.
// None means undecided, and `analyze` then tries `comparison`.
std::optional<ConditionVerdict> type_test(const FileAnalysis& file, const Expr::Binary& binary) {
  std::optional<ExprId> argument = type_call_argument(file, binary.lhs);
  std::optional<std::string> name = argument ? string_literal_of(file, binary.rhs) : std::nullopt;
  if (!argument || !name) {
    // The swapped form `"name" == type(x)`. Both variables are written again, so the argument and
    // the name always come from the same reading of the two operands.
    argument = type_call_argument(file, binary.rhs);
    name = argument ? string_literal_of(file, binary.lhs) : std::nullopt;
  }
  if (!argument || !name) return std::nullopt;
  if (std::find(kLuaTypeNames.begin(), kLuaTypeNames.end(), *name) == kLuaTypeNames.end()) return std::nullopt;
  // A possible nil adds "nil" to what `type` may return, so neither verdict would hold even if the
  // displayed type names one kind only.
  if (expr_may_be_nil(file, *argument)) return std::nullopt;
  // `shown` below is a reference, so this storage has to outlive every read of it.
  std::optional<ValueType> shown_fresh;
  const std::optional<ValueType>& shown = analysis::queries::expr_display_type_view(file, *argument, shown_fresh);
  if (!shown) return std::nullopt;
  // An enum is a table type whose values are numbers or strings. Unexpanded, it would yield
  // "table", and `type(e) == "number"` would be called always false.
  const ValueType type = expand_enum_types(file, *shown);
  if (type_contains_any_or_generic(type)) return std::nullopt;
  std::vector<std::string> names;
  // A failed call can leave some names behind, so the list counts only on success. An empty list
  // has to stop here too: the search below would find nothing in it and report a mismatch.
  if (!lua_type_names_of(type, names) || names.empty()) return std::nullopt;
  // For `number|string` the names are "number" and "string". Testing for "table" finds neither, so
  // `==` is always false and `~=` always true; testing for "number" finds one of two and stays
  // undecided.
  if (std::find(names.begin(), names.end(), *name) == names.end()) return equality_verdict(binary.op, false);
  // The list may repeat a name: `1|2` gives "number" twice, and a test for "number" is still
  // always true.
  if (std::all_of(names.begin(), names.end(), [&](const std::string& n) { return n == *name; }))
    return equality_verdict(binary.op, true);
  return std::nullopt;
}

// Decides `==` and `~=` only at the two extremes: the types share no value, or both are the same
// single literal. All between, such as `number` against `5`, gets no verdict.
std::optional<ConditionVerdict> comparison(const FileAnalysis& file, const Expr::Binary& binary) {
  const std::optional<ValueType> left = literal_display_type(file, binary.lhs);
  const std::optional<ValueType> right = literal_display_type(file, binary.rhs);
  if (!left || !right) return std::nullopt;
  const ValueType lt = expand_enum_types(file, *left);
  const ValueType rt = expand_enum_types(file, *right);
  if (type_contains_any_or_generic(lt) || type_contains_any_or_generic(rt)) return std::nullopt;
  const bool never = values_never_equal(lt, rt);
  if (!never && !same_literal_value(lt, rt)) return std::nullopt;
  // Two types without a common value could still meet if both operands held nil. One operand that
  // may be nil is enough to withhold either verdict.
  if (expr_may_be_nil(file, binary.lhs) || expr_may_be_nil(file, binary.rhs)) return std::nullopt;
  if (never) return equality_verdict(binary.op, false);
  // For a parameter typed `"a"|"b"`, excluding "a" leaves "b", and the closing `elseif mode ==
  // "b"` of a chain would be reported as always true. Only that verdict is withheld; a comparison
  // that can never match has already returned.
  if (is_narrowed_literal_set_variable(file, binary.lhs) || is_narrowed_literal_set_variable(file, binary.rhs))
    return std::nullopt;
  return equality_verdict(binary.op, true);
}

// Only a single literal has a value here. A plain `number`, a union such as `1|2`, or text that
// does not parse gives none.
std::optional<double> number_literal_value(const std::optional<ValueType>& type) {
  if (!type || !type->is(TypeKind::NumberLiteral)) return std::nullopt;
  return analysis::parse_lua_number_literal(type->text());
}

// Orders two operands whose displayed types are single number literals, so variables known to hold
// one literal count as well. With 3 on both sides, `<=` gives AlwaysTrue and `<` AlwaysFalse.
std::optional<ConditionVerdict> numeric_order(const FileAnalysis& file, const Expr::Binary& binary) {
  const std::optional<double> a = number_literal_value(literal_display_type(file, binary.lhs));
  const std::optional<double> b = number_literal_value(literal_display_type(file, binary.rhs));
  if (!a || !b) return std::nullopt;
  bool holds = false;
  switch (binary.op) {
    case OperatorCode::Less: holds = *a < *b; break;
    case OperatorCode::Greater: holds = *a > *b; break;
    case OperatorCode::LessEqual: holds = *a <= *b; break;
    // Stands for `>=`: `analyze` calls this for the four ordering operators only.
    default: holds = *a >= *b; break;
  }
  return verdict(holds ? Kind::AlwaysTrue : Kind::AlwaysFalse);
}

// The memo may be shorter than the file's expression list, hence the size test before the read. A
// global id gives false without any lookup, so false alone does not prove that the memo has an
// entry.
bool unstored(const analysis::AnalysisData& data, ExprId expr) {
  return !expr.is_global() && (expr.value() >= data.expr_type_memo.size() || !data.expr_type_memo[expr.value()]);
}

// Neither a plain boolean nor nothing is ever always truthy or falsy.
bool boolean_or_nothing(const FileAnalysis& file, ExprId expr) { return shows_boolean_or_nothing(file, expr); }

// What the display walk shows for an operand without walking below it, when that is
// plain: a stored type, a constant, a variable's version, or a boolean for an operand
// that shows a boolean or nothing (the two give one verdict here). Else none.
std::optional<std::optional<ValueType>> shown_without_walk(const FileAnalysis& file, ExprId expr) {
  // The result has two levels: an empty outer value asks the caller for the full walk, an empty
  // inner one says that the operand shows no type. A global id leaves first, since its position
  // does not index this file's memo.
  if (expr.is_global()) return std::nullopt;
  const Expr& e = file.expr(expr);
  if (!unstored(file, expr)) {
    // Secret regions may change a stored field read or call result.
    if (!file.narrowing.secret_ranges.empty() && (e.as<Expr::FieldAccess>() || e.as<Expr::Call>())) return std::nullopt;
    return file.expr_type_memo[expr.value()];
  }
  if (const auto* constant = e.as<Expr::Constant>()) return std::optional<ValueType>(constant->type);
  // A version without a resolved type comes back as a filled outer value with an empty inner one,
  // which the caller reads as no verdict, not as a request to walk.
  if (const auto* ref = e.as<Expr::SymbolRef>()) return file.version(ref->symbol, ref->version).resolved;
  if (boolean_or_nothing(file, expr)) return std::optional<ValueType>(ValueType::boolean());
  return std::nullopt;
}

// True when the condition has no truthiness verdict, told without the display walk. `a
// and b`, with b a boolean or nothing, shows nothing, a union holding b, or b itself
// unless a is always falsy; a secret a takes the walk too. The walk below b is work
// no verdict reads.
bool no_truthiness_verdict(const FileAnalysis& file, ExprId expr) {
  if (boolean_or_nothing(file, expr)) return true;
  // The shortcut is for an `and` without a stored type. With a stored one there is no walk to
  // spare, and `truthiness` goes on to the display view.
  const auto* binary = file.expr(expr).as<Expr::Binary>();
  if (!binary || binary->op != OperatorCode::And || !unstored(file, expr) || !boolean_or_nothing(file, binary->rhs))
    return false;
  const std::optional<std::optional<ValueType>> left = shown_without_walk(file, binary->lhs);
  if (!left) return false;
  // With a string on the left and a boolean on the right, the result is the boolean, so nothing is
  // decided. With nil on the left the whole `and` is nil, a falsy verdict that the walk must be
  // left to find.
  return !*left || (!(*left)->contains_secret() && !(*left)->is_always_falsy());
}

// The fallback for every condition that no operator rule decides. The cheap exclusion runs first,
// then the displayed type, and the nil test only once a verdict is at stake.
ConditionVerdict truthiness(const FileAnalysis& file, ExprId expr) {
  if (no_truthiness_verdict(file, expr)) return {};
  std::optional<ValueType> type_fresh;
  const std::optional<ValueType>& type = analysis::queries::expr_display_type_view(file, expr, type_fresh);
  if (!type || type_contains_any_or_generic(*type)) return {};
  const bool truthy = type->is_always_truthy();
  // A type that mixes both outcomes, such as `string|nil`, is neither always truthy nor always
  // falsy and ends here.
  if (!truthy && !type->is_always_falsy()) return {};
  if (expr_may_be_nil(file, expr)) return {};
  // The type travels with the verdict; verdicts built through `verdict` carry none.
  return ConditionVerdict{truthy ? Kind::AlwaysTruthy : Kind::AlwaysFalsy, type};
}

// The NotOf kinds are already results of a `not`, so a second one turns them into plain constants.
// For a table `t`, `t` is AlwaysTruthy, `not t` is NotOfTruthy with the type kept, and `not not t`
// is AlwaysTrue without it.
ConditionVerdict negated(ConditionVerdict inner) {
  switch (inner.kind) {
    case Kind::AlwaysTruthy: return ConditionVerdict{Kind::NotOfTruthy, std::move(inner.type)};
    case Kind::AlwaysFalsy: return ConditionVerdict{Kind::NotOfFalsy, std::move(inner.type)};
    case Kind::NotOfFalsy: case Kind::AlwaysTrue: return verdict(Kind::AlwaysFalse);
    case Kind::NotOfTruthy: case Kind::AlwaysFalse: return verdict(Kind::AlwaysTrue);
    case Kind::None: return {};
  }
  // A kind without a case above would end here with no verdict.
  return {};
}

// Operator rules are tried on the expression with its wrappers stripped, and truthiness is the
// last resort. The recursion goes one level deeper for each nested `not`, which is why it runs
// under `grow_stack`.
ConditionVerdict analyze(const FileAnalysis& file, ExprId expr) {
  return platform::grow_stack([&]() -> ConditionVerdict {
    const Expr& u = file.expr(walk_wrappers(file, expr));
    if (const auto* binary = u.as<Expr::Binary>()) {
      std::optional<ConditionVerdict> decided;
      if (binary->op == OperatorCode::Equal || binary->op == OperatorCode::NotEqual) {
        // The `type(x)` reading comes first because it looks at the type of `x`; `comparison`
        // would see only what the call itself displays.
        decided = type_test(file, *binary);
        if (!decided) decided = comparison(file, *binary);
      } else if ((binary->op == OperatorCode::Less || binary->op == OperatorCode::Greater) &&
                 same_access_path(file, binary->lhs, binary->rhs)) {
        // No value is less or greater than itself, NaN included. `<=`, `>=`, `==` and `~=` stay
        // out of this rule because NaN breaks them: `x ~= x` is true for it.
        decided = verdict(Kind::AlwaysFalse);
      }
      if (!decided && (binary->op == OperatorCode::Less || binary->op == OperatorCode::Greater ||
                       binary->op == OperatorCode::LessEqual || binary->op == OperatorCode::GreaterEqual))
        decided = numeric_order(file, *binary);
      if (decided) return *decided;
    } else if (const auto* unary = u.as<Expr::Unary>(); unary && unary->op == OperatorCode::Not) {
      return negated(analyze(file, unary->operand));
    }
    // Gets the expression as passed in, not the stripped one. Comparisons that stayed undecided
    // arrive here as well.
    return truthiness(file, expr);
  });
}

// A symbol whose name is not plain text gives a null pointer and matches no name.
bool is_symbol_named(const FileAnalysis& file, analysis::SymbolIndex symbol, std::string_view name) {
  const std::string* text = file.symbol(symbol).name.text();
  return text && *text == name;
}

// A one-argument call whose unwrapped callee is the shared global `type`.
const Expr::Call* global_type_call(const FileAnalysis& file, ExprId expr) {
  // The wrappers of `expr` itself are not stripped here; `type_call_argument` does that
  // beforehand. Requiring exactly one argument lets both callers read `args[0]` without a further
  // test.
  const auto* call = file.expr(expr).as<Expr::Call>();
  if (!call || call->args.size() != 1) return nullptr;
  const auto* callee = file.expr(walk_wrappers(file, call->callee)).as<Expr::SymbolRef>();
  // A file's own function called `type` may return anything, so a symbol that is not global is
  // refused whatever its name.
  if (!callee || !callee->symbol.is_global() || !is_symbol_named(file, callee->symbol, "type")) return nullptr;
  return call;
}

// The result refers into `type`, so the argument must outlive it. CaseInsensitive is left in place
// because `values_never_equal` has to see it to adjust the other side's spelling.
const ValueType& through_secret_and_alias(const ValueType& type) {
  const ValueType* t = &type;
  while (t->is(TypeKind::Secret) || t->is(TypeKind::OpaqueAlias)) t = &t->inner();
  return *t;
}

bool both_kind(const ValueType& p, const ValueType& q, TypeKind kind) { return p.is(kind) && q.is(kind); }

}  // namespace

ConditionVerdict analyze_condition(const FileAnalysis& file, ExprId condition) { return analyze(file, condition); }

// Appends the symbol versions a condition tests, left to right, keeping duplicates and whatever
// `out` already holds. Field accesses add nothing, not even their receiver.
void collect_condition_refs(const FileAnalysis& file, ExprId expr,
                            std::vector<std::pair<analysis::SymbolIndex, std::uint64_t>>& out) {
  platform::grow_stack([&] {
    const Expr& e = file.expr(expr);
    if (const auto* ref = e.as<Expr::SymbolRef>()) {
      out.emplace_back(ref->symbol, ref->version);
    } else if (const auto* binary = e.as<Expr::Binary>()) {
      // Arithmetic is not entered: `a + 1 < b` yields only `b`.
      if (binary->op == OperatorCode::Or || binary->op == OperatorCode::And || analysis::is_comparison(binary->op)) {
        collect_condition_refs(file, binary->lhs, out);
        collect_condition_refs(file, binary->rhs, out);
      }
    } else if (const auto* unary = e.as<Expr::Unary>()) {
      if (unary->op == OperatorCode::Not) collect_condition_refs(file, unary->operand, out);
    } else if (const auto* same = e.as<Expr::SameAs>()) {
      collect_condition_refs(file, same->inner, out);
    } else if (const auto* non_nil = e.as<Expr::NonNilView>()) {
      collect_condition_refs(file, non_nil->inner, out);
    } else if (const auto* truthy = e.as<Expr::TruthyView>()) {
      collect_condition_refs(file, truthy->inner, out);
    } else if (const auto* falsy = e.as<Expr::FalsyView>()) {
      collect_condition_refs(file, falsy->inner, out);
    } else if (const auto* narrow = e.as<Expr::ClassNarrow>()) {
      collect_condition_refs(file, narrow->inner, out);
    } else if (const Expr::Call* call = global_type_call(file, expr)) {
      // `type(x)` counts as a test of `x`, and `type` itself is not recorded. Other calls add
      // neither callee nor arguments.
      collect_condition_refs(file, call->args[0], out);
    }
  });
}

// A written constant is typed just `number` or string, with its value kept in a separate map.
// Reading that map turns `5` into the literal type 5; as plain numbers, `5 == 5` could not be
// decided.
std::optional<ValueType> literal_display_type(const FileAnalysis& file, ExprId expr) {
  // The value maps are keyed by the constant's own id, so the lookups need the stripped id, while
  // the fallback displays the expression as given.
  const ExprId u = walk_wrappers(file, expr);
  if (const auto* constant = file.expr(u).as<Expr::Constant>()) {
    if (constant->type.is(TypeKind::Number)) {
      if (const auto it = file.number_values.find(u); it != file.number_values.end())
        return ValueType::number_literal(it->second);
    } else if (constant->type.is_plain_string()) {
      if (const auto it = file.string_values.find(u); it != file.string_values.end())
        return ValueType::string_literal(it->second);
    }
  }
  return display(file, expr);
}

// The numbers are mere labels without an order. Two types with one label may hold equal values, so
// a literal shares its label with the plain kind and KeyOf shares the string one.
std::uint8_t value_kind_class(const ValueType& type) {
  const ValueType* t = &type;
  while (t->is(TypeKind::Secret) || t->is(TypeKind::CaseInsensitive)) t = &t->inner();
  switch (t->kind()) {
    case TypeKind::Nil: return 0;
    case TypeKind::Boolean: return 1;
    case TypeKind::Number: case TypeKind::NumberLiteral: return 2;
    case TypeKind::String: case TypeKind::KeyOf: return 3;
    case TypeKind::Table: case TypeKind::TableShape: return 4;
    case TypeKind::Function: case TypeKind::FunctionSig: return 5;
    case TypeKind::Userdata: return 6;
    case TypeKind::Thread: return 7;
    case TypeKind::Intersection: return 8;
    case TypeKind::OpaqueAlias: return 9;
    case TypeKind::Union: return 10;
    // Kinds not listed share one label: they count as possibly equal to each other, but as
    // different from every listed kind.
    default: return 255;
  }
}

// True only when no value can belong to both types; false means no more than that a match is
// possible. Unknown and generic types therefore give false at once.
bool values_never_equal(const ValueType& p_in, const ValueType& q_in) {
  return platform::grow_stack([&] {
    if (type_contains_any_or_generic(p_in) || type_contains_any_or_generic(q_in)) return false;
    const ValueType& p = through_secret_and_alias(p_in);
    const ValueType& q = through_secret_and_alias(q_in);
    // The other side's literal is first respelled to match the inner type, so that a difference in
    // case alone does not count as a different string. Each call drops one wrapper, so the
    // recursion ends.
    if (p.is(TypeKind::CaseInsensitive)) return values_never_equal(p.inner(), q.canonicalize_string_literal(p.inner()));
    if (q.is(TypeKind::CaseInsensitive)) return values_never_equal(p.canonicalize_string_literal(q.inner()), q.inner());
    // A union never matches only if none of its members can. For `"a"|"b"` against `"c"|nil`, all
    // four pairs differ, by text or by kind, so the answer is true; one shared member would make
    // it false.
    if (p.is(TypeKind::Union))
      return std::all_of(p.members().begin(), p.members().end(),
                         [&](const ValueType& m) { return values_never_equal(m, q); });
    if (q.is(TypeKind::Union))
      return std::all_of(q.members().begin(), q.members().end(),
                         [&](const ValueType& m) { return values_never_equal(p, m); });
    if (both_kind(p, q, TypeKind::Boolean)) {
      const std::optional<bool> a = p.boolean_value();
      const std::optional<bool> b = q.boolean_value();
      // Plain `boolean` has no fixed value and may equal either one; only `true` against `false`
      // can never match.
      return a && b && *a != *b;
    }
    const auto numeric = [](const ValueType& t) { return t.is(TypeKind::Number) || t.is(TypeKind::NumberLiteral); };
    if ((p.is(TypeKind::Number) && numeric(q)) || (q.is(TypeKind::Number) && numeric(p))) return false;
    // Two different function or table types may still describe one and the same object at run
    // time.
    if (both_kind(p, q, TypeKind::Function) || both_kind(p, q, TypeKind::Table)) return false;
    if (both_kind(p, q, TypeKind::String)) {
      const std::string* a = p.string_text();
      const std::string* b = q.string_text();
      return a && b && *a != *b;
    }
    if (both_kind(p, q, TypeKind::NumberLiteral)) {
      // Compared by value, so `1` and `1.0` count as equal although their texts differ. The texts
      // decide only when one of them does not parse.
      const std::optional<double> a = analysis::parse_lua_number_literal(p.text());
      const std::optional<double> b = analysis::parse_lua_number_literal(q.text());
      if (a && b) return *a != *b;
      return p.text() != q.text();
    }
    if (p == q) return false;
    return value_kind_class(p) != value_kind_class(q);
  });
}

// Not the opposite of `values_never_equal`: for `number` against `5` both are false. Nothing is
// unwrapped here, so a union, alias or secret type never counts as one known value.
bool same_literal_value(const ValueType& p, const ValueType& q) {
  if (both_kind(p, q, TypeKind::Nil)) return true;
  if (both_kind(p, q, TypeKind::Boolean)) {
    const std::optional<bool> a = p.boolean_value();
    const std::optional<bool> b = q.boolean_value();
    return a && b && *a == *b;
  }
  if (both_kind(p, q, TypeKind::String)) {
    const std::string* a = p.string_text();
    const std::string* b = q.string_text();
    return a && b && *a == *b;
  }
  if (both_kind(p, q, TypeKind::NumberLiteral)) {
    const std::optional<double> a = analysis::parse_lua_number_literal(p.text());
    const std::optional<double> b = analysis::parse_lua_number_literal(q.text());
    if (a && b) return *a == *b;
    return p.text() == q.text();
  }
  return false;
}

// Appends one name per union member, duplicates included, and does not clear `out`. On false,
// names of earlier members may remain, so callers must discard the list.
bool lua_type_names_of(const ValueType& type, std::vector<std::string>& out) {
  return platform::grow_stack([&] {
    switch (type.kind()) {
      case TypeKind::Nil: out.emplace_back("nil"); return true;
      case TypeKind::Boolean: out.emplace_back("boolean"); return true;
      case TypeKind::Number: case TypeKind::NumberLiteral: out.emplace_back("number"); return true;
      case TypeKind::String: case TypeKind::KeyOf: out.emplace_back("string"); return true;
      case TypeKind::Function: case TypeKind::FunctionSig: out.emplace_back("function"); return true;
      case TypeKind::Table: case TypeKind::TableShape: out.emplace_back("table"); return true;
      case TypeKind::Userdata: out.emplace_back("userdata"); return true;
      case TypeKind::Thread: out.emplace_back("thread"); return true;
      case TypeKind::Union:
        for (const ValueType& m : type.members())
          if (!lua_type_names_of(m, out)) return false;
        return true;
      case TypeKind::OpaqueAlias: case TypeKind::Secret: case TypeKind::CaseInsensitive:
        return lua_type_names_of(type.inner(), out);
      // One member without a definite name, such as an intersection, fails the whole union, since
      // a partial list would lead `type_test` to a wrong verdict.
      default: return false;
    }
  });
}

// Accepts only a string constant written at this place; a variable known to hold a string gives
// none.
std::optional<std::string> string_literal_of(const FileAnalysis& file, ExprId expr) {
  const ExprId u = walk_wrappers(file, expr);
  const auto* constant = file.expr(u).as<Expr::Constant>();
  if (!constant || !constant->type.is(TypeKind::String)) return std::nullopt;
  const auto it = file.string_values.find(u);
  if (it == file.string_values.end()) return std::nullopt;
  return it->second;
}

std::optional<ExprId> type_call_argument(const FileAnalysis& file, ExprId expr) {
  const Expr::Call* call = global_type_call(file, walk_wrappers(file, expr));
  if (!call) return std::nullopt;
  return call->args[0];
}

// Compares field names from the outside in until both sides reach a variable: `a.b.c` checks `c`,
// then `b`, then the symbol `a`. Calls never match, so `f() < f()` is not judged as a value
// against itself.
bool same_access_path(const FileAnalysis& file, ExprId x, ExprId y) {
  return platform::grow_stack([&] {
    const Expr& a = file.expr(walk_wrappers(file, x));
    const Expr& b = file.expr(walk_wrappers(file, y));
    if (const auto* fa = a.as<Expr::FieldAccess>()) {
      const auto* fb = b.as<Expr::FieldAccess>();
      return fb && fa->name == fb->name && same_access_path(file, fa->receiver, fb->receiver);
    }
    const auto* ra = a.as<Expr::SymbolRef>();
    const auto* rb = b.as<Expr::SymbolRef>();
    // Only the symbol is compared, not its version.
    return ra && rb && ra->symbol == rb->symbol;
  });
}

// Replaces an enum by the type of its values, either directly or as a direct member of a union: a
// number enum or nil becomes `number|nil`. Enums nested deeper, say behind an alias, stay as they
// are.
ValueType expand_enum_types(const FileAnalysis& file, const ValueType& type) {
  const auto expanded = [&](const ValueType& t) -> std::optional<ValueType> {
    const std::optional<analysis::TableIndex> id = t.is(TypeKind::Table) ? t.table_index() : std::nullopt;
    if (!id) return std::nullopt;
    const std::uint8_t kind = file.table(*id).kind;
    if (kind == analysis::TABLE_NOT_ENUM) return std::nullopt;
    // Key enums carry the string kind too: only number enums read as numbers.
    return kind == analysis::TABLE_NUMBER_ENUM ? ValueType::number() : ValueType::string();
  };
  if (std::optional<ValueType> direct = expanded(type)) return *direct;
  if (!type.is(TypeKind::Union)) return type;
  bool any = false;
  std::vector<ValueType> members;
  for (const ValueType& m : type.members()) {
    std::optional<ValueType> e = expanded(m);
    any = any || e.has_value();
    members.push_back(e ? std::move(*e) : m);
  }
  // Without an enum member the original type is returned, not a union rebuilt from the copied
  // members.
  return any ? ValueType::union_of(std::move(members)) : type;
}

// Recognises the exclusion in two shapes: as a node around the parameter, or as the source of the
// version that the reference reads.
bool is_narrowed_literal_set_variable(const FileAnalysis& file, ExprId expr) {
  const Expr& u = file.expr(walk_wrappers(file, expr));
  if (const auto* narrowed = u.as<Expr::NarrowExcludeType>()) {
    const auto* ref = file.expr(walk_wrappers(file, narrowed->inner)).as<Expr::SymbolRef>();
    return ref && analysis::param_is_literal_union(file, ref->symbol);
  }
  const auto* ref = u.as<Expr::SymbolRef>();
  if (!ref || !analysis::param_is_literal_union(file, ref->symbol)) return false;
  const auto& versions = file.symbol(ref->symbol).versions;
  // A version number past the list, or a version without a source, has no exclusion to look at and
  // counts as not narrowed.
  if (ref->version >= versions.size() || !versions[ref->version].source) return false;
  return file.expr(*versions[ref->version].source).as<Expr::NarrowExcludeType>() != nullptr;
}

}  // namespace orvane::engine::diagnostics
