// Each return statement as one tuple against the return-only alternatives. A value typed
// as a union passes only when every choice of members fits some alternative; values that
// come from one call may also match an alternative narrower than their joined type.
#include "engine/diagnostics/grouped_return_mismatch.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/return_statements.hpp"
#include "engine/diagnostics/type_relations.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::Function;
using analysis::FunctionIndex;
using core::ResolvedOverload;
using core::TypeKind;
using core::ValueType;

using Value = std::optional<ValueType>;
using StatementRange = std::pair<std::uint32_t, std::uint32_t>;
using CallRanges = std::set<std::pair<std::uint32_t, std::uint32_t>>;

struct ReturnGroup {
  std::vector<std::pair<std::uint64_t, ExprId>> values;  // (return position, expression)
  std::optional<core::NodeId> node;
};

// An alternative with no return types and one with a single `nil` are treated alike. Once this has
// returned false, `returns` has at least one element, which overload_fits needs for its `r.size()
// - 1`.
bool is_nil_only(const ResolvedOverload& o) {
  return o.returns.empty() || (o.returns.size() == 1 && o.returns[0].is(TypeKind::Nil));
}

// Holds one statement's matching mode. check_return_statement first tries the joined types, then
// sets `expanded` on the same object before trying single union members; `correlated` stays as it
// was for both passes.
struct Matcher {
  const FileAnalysis& file;
  bool correlated = false;
  // Union expansion: every choice is typed, and a nil-only alternative takes exact nils only.
  bool expanded = false;

  bool value_fits(const Value& value, const ValueType& expected) const {
    // A value without a known type fits any expected type, so missing inference alone does not
    // cause a report.
    if (!value) return true;
    if (value->is_assignable_to(expected) || analysis::is_subtype(file, file.expr_type_memo, *value, expected))
      return true;
    // For values from one call the relation may also hold in reverse: a joined `string|nil` fits
    // an expected `string`, because that call may have produced the narrower alternative.
    return correlated && expected.is_assignable_to(*value);
  }

  bool overload_fits(const std::vector<Value>& values, const ResolvedOverload& o) const {
    const std::vector<ValueType>& r = o.returns;
    // The nil-only case comes before the length checks, so the number of values does not matter:
    // `return nil, nil` fits `(nil)`.
    if (is_nil_only(o)) {
      return std::all_of(values.begin(), values.end(), [&](const Value& v) {
        return expanded ? v && v->is(TypeKind::Nil) : !v || v->is(TypeKind::Nil);
      });
    }
    if (o.has_vararg_tail) {
      // The variable tail may take no values at all. With three return types, two values are
      // enough and one is too few.
      if (values.size() + 1 < r.size()) return false;
    } else if (values.size() != r.size()) {
      return false;
    }
    // Values past the end are held against the last type, the tail. For two return types, three
    // values use types 0, 1 and 1. Without a tail the lengths are already equal, so the clamp
    // changes nothing.
    for (std::size_t i = 0; i < values.size(); ++i)
      if (!value_fits(values[i], r[std::min(i, r.size() - 1)])) return false;
    return true;
  }

  bool any_fits(const std::vector<Value>& values, const std::vector<const ResolvedOverload*>& alternatives) const {
    return std::any_of(alternatives.begin(), alternatives.end(),
                       [&](const ResolvedOverload* o) { return overload_fits(values, *o); });
  }
};

// Every combination of union members fits some alternative; none when there are more
// combinations than the cap allows.
std::optional<bool> every_combination_fits(const std::vector<Value>& values, const Matcher& matcher,
                                           const std::vector<const ResolvedOverload*>& alternatives) {
  std::vector<std::vector<ValueType>> choices;
  std::uint64_t combinations = 1;
  for (const Value& value : values) {
    if (!value) {
      // An untyped value becomes exactly `nil` here, while the first pass let it fit anything.
      // This keeps each chosen value typed, as the expanded mode expects.
      choices.push_back({ValueType::nil()});
    } else if (value->is(TypeKind::Union)) {
      choices.emplace_back(value->members().begin(), value->members().end());
    } else {
      choices.push_back({*value});
    }
    combinations *= choices.back().size();
    // The cap is tested after each factor, which stops the product before it can grow through many
    // unions. Three unions of 16 members give 4096 and are still tried; one more union of two
    // gives 8192 and ends without an answer.
    if (combinations > kMaxReturnCombinations) return std::nullopt;
  }
  // A union with no members makes the product zero. Returning here also keeps the loop below from
  // reading the first element of an empty choice list.
  if (combinations == 0) return true;
  std::vector<std::size_t> index(choices.size(), 0);
  std::vector<Value> chosen(choices.size());
  while (true) {
    for (std::size_t i = 0; i < choices.size(); ++i) chosen[i] = choices[i][index[i]];
    if (!matcher.any_fits(chosen, alternatives)) return false;
    // Advances the indices like an odometer, with the last position moving fastest. For sizes 2
    // and 3, (0,2) wraps its last digit and becomes (1,0). After (1,2) both digits wrap, `i`
    // reaches 0, and all six combinations have been tried.
    std::size_t i = choices.size();
    while (i > 0 && ++index[i - 1] == choices[i - 1].size()) index[--i] = 0;
    if (i == 0) return true;
  }
}

// Keeps a running intersection of the calls each value can come from. One call must be common to
// all the values: origins {A,B}, {B,C} and {A,C} overlap in pairs but leave nothing in common, so
// the result is false.
bool values_share_a_call(const FileAnalysis& file, const std::vector<std::pair<std::uint64_t, ExprId>>& values) {
  if (values.size() < 2) return false;
  std::optional<CallRanges> common;
  for (const auto& [position, expr] : values) {
    CallRanges origins;
    collect_call_origins(expr, file, origins, 0);
    // One value without a call origin is enough to rule out a shared call.
    if (origins.empty()) return false;
    if (!common) {
      common = std::move(origins);
      continue;
    }
    CallRanges kept;
    // The intersection needs both ranges sorted, which `std::set` guarantees.
    std::set_intersection(common->begin(), common->end(), origins.begin(), origins.end(),
                          std::inserter(kept, kept.end()));
    common = std::move(kept);
  }
  return common && !common->empty();
}

// A single returned call of a function with alternatives of its own answers for itself.
bool returns_a_call_with_alternatives(const FileAnalysis& file, ExprId expr) {
  const auto* call = file.expr(expr).as<Expr::Call>();
  // Only the first result of a call qualifies; an expression standing for a later result does not.
  if (!call || call->result_index != 0) return false;
  const Value callee = expr_display_type(file, call->callee);
  if (!callee) return false;
  std::optional<FunctionIndex> target = named_function(callee);
  // A callee that is no named function may still be a table with a call signature, and that
  // signature's overloads are then used.
  if (!target && callee->is(TypeKind::Table)) {
    if (const std::optional<analysis::TableIndex> table = callee->table_index())
      target = file.table(*table).call_signature;
  }
  if (!target) return false;
  const std::vector<ResolvedOverload>& overloads = file.function(*target).overloads;
  return std::any_of(overloads.begin(), overloads.end(), [](const ResolvedOverload& o) { return o.is_return_only; });
}

// Builds texts such as `returned (string, nil) but expected (string, integer) | (nil)`. Untyped
// values print as `nil`, and an alternative without return types prints as `(nil)`.
std::string message_of(const FileAnalysis& file, const std::vector<Value>& values,
                       const std::vector<const ResolvedOverload*>& alternatives) {
  const auto text = [&](const ValueType& type) { return analysis::queries::type_to_text(file, type, 1); };
  std::string message = "returned (";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) message += ", ";
    message += values[i] ? text(*values[i]) : "nil";
  }
  message += ") but expected ";
  for (std::size_t a = 0; a < alternatives.size(); ++a) {
    if (a > 0) message += " | ";
    if (is_nil_only(*alternatives[a])) {
      message += "(nil)";
      continue;
    }
    message += "(";
    for (std::size_t i = 0; i < alternatives[a]->returns.size(); ++i) {
      if (i > 0) message += ", ";
      message += text(alternatives[a]->returns[i]);
    }
    message += ")";
  }
  return message;
}

void check_return_statement(const FileAnalysis& file, const syntax::SyntaxTree& tree, const StatementRange& range,
                            ReturnGroup& group, const std::vector<const ResolvedOverload*>& alternatives,
                            std::vector<Diagnostic>& out) {
  const std::optional<syntax::SyntaxNode> statement = recorded_node(tree, group.node);
  if (!statement || statement->kind() != syntax::SyntaxKind::ReturnStatement) return;
  // Positions count from zero, so `return a, f()` has a count of 2, keeps positions 0 and 1, and
  // drops position 2 and above.
  const std::size_t count = statement_expressions(*statement).size();
  // Values a trailing call or `...` would add are not part of the tuple.
  std::erase_if(group.values, [&](const auto& pair) { return pair.first >= count; });
  if (group.values.empty()) return;
  // Values were gathered symbol by symbol, while the matching and the message both go by place in
  // the tuple, so they must be ordered by position first.
  std::stable_sort(group.values.begin(), group.values.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Value> values;
  values.reserve(group.values.size());
  for (const auto& [position, expr] : group.values) values.push_back(expr_display_type(file, expr));

  Matcher matcher{file, values_share_a_call(file, group.values), false};
  if (matcher.any_fits(values, alternatives)) return;
  // Expansion can help only if some value is a union. A `string|integer` may fit neither
  // `(string)` nor `(integer)` as a whole, yet each member fits one of them.
  if (std::any_of(values.begin(), values.end(), [](const Value& v) { return v && v->is(TypeKind::Union); })) {
    matcher.expanded = true;
    const std::optional<bool> all = every_combination_fits(values, matcher, alternatives);
    // No answer, because of the cap, is treated like a full fit: neither gives a report.
    if (!all || *all) return;
  }
  if (group.values.size() == 1 && returns_a_call_with_alternatives(file, group.values[0].second)) return;
  push_diagnostic(codes::GROUPED_RETURN_MISMATCH, out, message_of(file, values, alternatives), range.first,
                  range.second);
}

void check_grouped_returns(const FileAnalysis& file, const syntax::SyntaxTree& tree, const Function& f,
                           std::vector<Diagnostic>& out) {
  std::vector<const ResolvedOverload*> alternatives;
  for (const ResolvedOverload& o : f.overloads)
    if (o.is_return_only) alternatives.push_back(&o);
  if (alternatives.empty() || f.return_annotations.empty()) return;

  // Sorted by range, so the reports come in source order.
  std::map<StatementRange, ReturnGroup> groups;
  // Return values are stored per return position, each with one version per assignment. Grouping
  // the versions by definition range turns them back into one tuple per statement.
  for (const analysis::SymbolIndex ret : f.rets) {
    const analysis::Symbol& symbol = file.symbol(ret);
    const auto* slot = symbol.name.function_ret();
    if (!slot) continue;
    for (const analysis::SymbolVersion& version : symbol.versions) {
      // A version without a source expression adds no value, and on its own it does not create a
      // group.
      if (!version.source) continue;
      ReturnGroup& group = groups[{version.def.start, version.def.end}];
      group.values.emplace_back(slot->index, *version.source);
      if (version.def.node_id && !group.node) group.node = version.def.node_id;
    }
  }
  for (auto& [range, group] : groups) check_return_statement(file, tree, range, group, alternatives, out);
}

}  // namespace

void GroupedReturnMismatch::check_file(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                       std::vector<Diagnostic>& out) const {
  for (std::size_t i = 0; i < file.functions.size(); ++i)
    check_grouped_returns(file, tree, file.function(FunctionIndex(i)), out);
}

const DiagnosticRule& rule_grouped_return_mismatch() {
  static const GroupedReturnMismatch rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
