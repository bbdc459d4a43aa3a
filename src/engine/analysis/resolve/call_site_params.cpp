// Parameter types from call sites: an unannotated, untyped parameter takes the type
// that the evidence gathered by call resolution agrees on, repeated while a repetition
// typed something (a typed parameter can type the arguments of calls inside its function).
#include <algorithm>

#include "engine/analysis/resolve/iteration_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/analysis/type_table_refs.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

using core::TypeKind;
using core::ValueType;

// Bounds the loop when types keep changing; it normally ends at the first repetition that changes
// nothing.
constexpr int MAX_REPETITIONS = 8;

// Decides whether call sites may type the parameter at this position. A position past the end of
// the annotation list counts as unannotated.
bool param_is_candidate(const AnalysisContext& ctx, const Function& function, std::size_t position) {
  const SymbolIndex symbol = function.args[position];
  if (symbol.is_global()) return false;
  const Symbol& record = ctx.symbol(symbol);
  if (const std::string* name = record.name.text(); name && *name == "self") return false;
  if (position < function.param_annotations.size() && !function.param_annotations[position].is_simple(""))
    return false;
  // Only the first version, the incoming value, is checked; a typed reassignment later in the body
  // does not rule the parameter out.
  return record.versions.empty() || !record.versions.front().resolved;
}

IdSet<SymbolIndex> candidate_params(const AnalysisContext& ctx) {
  IdSet<SymbolIndex> candidates;
  for (std::size_t f = 0; f < ctx.functions.size(); ++f) {
    const Function& function = ctx.functions[f];
    for (std::size_t i = 0; i < function.args.size(); ++i)
      if (param_is_candidate(ctx, function, i)) candidates.insert(function.args[i]);
  }
  return candidates;
}

// Turns the evidence for one parameter into a type and writes it. The checks in apply run from
// evidence to arguments to marks, and the symbol's type is written only after all of them pass.
class Merge {
 public:
  Merge(AnalysisContext& ctx, const ResolveHooks& hooks) : ctx_(ctx), hooks_(hooks) {}

  // True when the parameter's first version took a new type.
  bool apply(SymbolIndex symbol, const ParamUseEvidence& evidence) {
    // Supporting evidence alone types nothing. The check also guards fold, which reads the first
    // demand without testing for an empty list.
    if (symbol.is_global() || evidence.demands.empty()) return false;
    const std::optional<ValueType> joined = fold(evidence.demands, {});
    if (!joined) return false;
    const bool all_nilable = std::all_of(evidence.demands.begin(), evidence.demands.end(),
                                         [](const ValueType& t) { return t.includes_nil(); });
    // Supporting types can refine the result but not veto it: if they have nothing in common with
    // the demands, the type from the demands alone is used.
    std::optional<ValueType> merged = fold(evidence.demands, evidence.supporting);
    if (!merged) merged = joined;
    if (!arguments_agree(evidence.argument_types, *merged)) return false;
    // Comes after the argument check because it changes the stored marks; a parameter rejected
    // earlier keeps its marks untouched.
    if (!store_marks(symbol, evidence, *merged)) return false;

    const bool has_nil_arg = std::any_of(evidence.argument_types.begin(), evidence.argument_types.end(),
                                         [](const ValueType& t) { return t.includes_nil(); });
    // Literals that fit replace the merged type with their union; with none, the merged type
    // stands.
    std::vector<ValueType> fitting = hooks_.fitting_compared_literals(ctx_, evidence, *merged);
    ValueType final_type = fitting.empty() ? std::move(*merged) : ValueType::union_of(std::move(fitting));
    // Nil is added last, since the literals may have replaced the merged type. A merged string
    // with one argument of string or nil ends as string or nil.
    if ((has_nil_arg || evidence.nilable || all_nilable) && !final_type.includes_nil())
      final_type = ValueType::union_pair(std::move(final_type), ValueType::nil());
    return write_first_version(symbol, std::move(final_type));
  }

 private:
  bool subtype(const ValueType& a, const ValueType& b) const { return is_subtype(ctx_, ctx_.expr_type_memo, a, b); }

  // meet_types over the first list then the second, from the first type on; none as
  // soon as one step has nothing in common.
  std::optional<ValueType> fold(const std::vector<ValueType>& first, const std::vector<ValueType>& second) const {
    const TypeAcceptance accept = [this](const ValueType& a, const ValueType& b) { return subtype(a, b); };
    std::optional<ValueType> current = first.front();
    auto step = [&](const ValueType& t) {
      // Once a step finds nothing in common, current stays empty and the remaining types are
      // passed over.
      if (current) current = hooks_.meet_types(*current, t, accept);
    };
    std::for_each(first.begin() + 1, first.end(), step);
    std::for_each(second.begin(), second.end(), step);
    return current;
  }

  bool pair_agrees(const ValueType& a, const ValueType& b) const {
    // An acceptance that refuses everything limits meet_types to what it can match without
    // subtyping; subtyping is then tried separately in both directions.
    static const TypeAcceptance never = [](const ValueType&, const ValueType&) { return false; };
    return hooks_.meet_types(a, b, never).has_value() || subtype(a, b) || subtype(b, a);
  }

  // The argument types agree pairwise; a conflict is tolerated only for a table type
  // whose every argument is a subtype of it.
  bool arguments_agree(const std::vector<ValueType>& types, const ValueType& merged) const {
    // The first conflicting pair hands the decision to conflict_tolerated, which judges the whole
    // list. Lists of no or one type agree trivially.
    for (std::size_t a = 0; a < types.size(); ++a)
      for (std::size_t b = a + 1; b < types.size(); ++b)
        if (!pair_agrees(types[a], types[b])) return conflict_tolerated(types, merged);
    return true;
  }

  bool conflict_tolerated(const std::vector<ValueType>& types, const ValueType& merged) const {
    // A merged type containing Any is refused, as it would make the subtype test below say little.
    if (merged.contains_any() || !merged.without_nil().is(TypeKind::Table)) return false;
    return std::all_of(types.begin(), types.end(), [&](const ValueType& t) {
      const ValueType plain = t.without_nil();
      // A table type without a table index does not count as shaped, so one such argument is
      // enough to keep the conflict.
      const bool shaped = plain.is(TypeKind::Intersection) || (plain.is(TypeKind::Table) && plain.table_index());
      return shaped && subtype(plain, merged);
    });
  }

  // Records the marks of the field reads the merged type leaves unexplained; false when
  // the parameter must not be typed because of them.
  bool store_marks(SymbolIndex symbol, const ParamUseEvidence& evidence, const ValueType& merged) {
    std::vector<std::uint32_t> marks;
    if (!evidence.field_uses.empty()) {
      std::vector<TableIndex> tables;
      collect_type_table_refs(merged, tables);
      // One table with open fields is enough to skip the marks, because an unexplained field read
      // may be covered by it.
      const bool open = std::any_of(tables.begin(), tables.end(),
                                    [&](TableIndex t) { return table_has_open_fields(ctx_, t); });
      if (!open) marks = hooks_.param_use_marks(ctx_, evidence, merged);
    }
    if (marks.empty()) {
      // Removes marks stored by an earlier repetition, which the current type no longer calls for.
      ctx_.resolve.inferred_param_marks.erase(symbol);
      return true;
    }
    // Marks are accepted only if the evidence does not depend on generics and the incoming value
    // stays inside the function; otherwise the parameter is left untyped by this call.
    if (evidence.generic_dependent || !uses_stay_in_function(symbol)) return false;
    ctx_.resolve.inferred_param_marks.insert_or_assign(symbol, std::move(marks));
    return true;
  }

  // Every read of the incoming value sits directly in the parameter's function and does
  // not hand the value on as the value of its statement.
  bool uses_stay_in_function(SymbolIndex symbol) const {
    std::optional<DefNode> owner;
    // Finds the function that lists the symbol among its arguments; the loop stops at the first
    // match.
    for (std::size_t f = 0; f < ctx_.functions.size() && !owner; ++f) {
      const std::vector<SymbolIndex>& args = ctx_.functions[f].args;
      if (std::find(args.begin(), args.end(), symbol) != args.end()) owner = ctx_.functions[f].def_node;
    }
    if (!owner) return false;
    for (const SymbolReference& use : ctx_.symbol_references.references(symbol)) {
      const auto* ref = ctx_.expr(use.expr).as<Expr::SymbolRef>();
      // Reads of a version that does not trace back to the incoming value, such as one after a
      // reassignment, do not count.
      if (!ref || !hooks_.version_traces_to_initial(ctx_, symbol, ref->version)) continue;
      if (!use_in_function(use.offset, *owner)) return false;
    }
    return true;
  }

  bool use_in_function(TextSize offset, const DefNode& owner) const {
    if (!ctx_.tree) return false;
    const syntax::SyntaxTree& tree = *ctx_.tree;
    const syntax::TokenAtOffset at = tree.token_at_offset(offset);
    if (at.is_none()) return false;
    // An offset on the border of two tokens belongs to the right one, which starts there.
    const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
    const syntax::SyntaxNode node = token.parent();
    if (!node.valid()) return false;
    // Climbs to the nearest enclosing function definition. A read inside a nested closure stops at
    // the closure, whose range differs from the owner's, and so fails the test below.
    std::optional<syntax::SyntaxNode> current = node;
    while (current && current->kind() != syntax::SyntaxKind::FunctionDefinition) current = current->parent();
    if (!current) return false;
    const std::optional<TextRange> range = current->text_range();
    if (!range || range->start != owner.start || range->end != owner.end) return false;
    return !hooks_.value_reaches_statement(tree, node.index());
  }

  bool write_first_version(SymbolIndex symbol, ValueType type) {
    Symbol& record = ctx_.symbol_mut(symbol);
    if (record.versions.empty()) return false;
    // Recorded before the comparison, so the symbol counts as inferred even when its type is
    // unchanged.
    ctx_.resolve.inferred_params.insert(symbol);
    std::optional<ValueType>& resolved = record.versions.front().resolved;
    // Reporting no change for an equal type is what lets the repetitions come to an end.
    if (resolved && *resolved == type) return false;
    resolved = std::move(type);
    return true;
  }

  AnalysisContext& ctx_;
  const ResolveHooks& hooks_;
};

}  // namespace

bool infer_param_types_from_calls(AnalysisContext& ctx) {
  // Collected once, so a parameter typed in one repetition stays a candidate and can be given a
  // different type in the next.
  const IdSet<SymbolIndex> candidates = candidate_params(ctx);
  if (candidates.empty()) return false;
  const ResolveHooks& hooks = hooks_of(ctx);
  bool any_change = false;
  for (int repetition = 0; repetition < MAX_REPETITIONS; ++repetition) {
    // Evidence is gathered afresh each time and stays fixed during the repetition; a type written
    // below can affect other parameters' evidence only in the next one.
    IdMap<SymbolIndex, ParamUseEvidence> evidence = hooks.infer_backward_param_types(ctx, candidates);
    // Ascending ids, so the marks and writes never follow hash order.
    std::vector<SymbolIndex> order;
    order.reserve(evidence.size());
    for (const auto& entry : evidence) order.push_back(entry.first);
    std::sort(order.begin(), order.end());
    bool repetition_change = false;
    Merge merge(ctx, hooks);
    for (const SymbolIndex symbol : order)
      if (merge.apply(symbol, evidence.at(symbol))) repetition_change = true;
    // Leaves before clear_all, which therefore runs after each repetition that changed a type, the
    // last permitted one included.
    if (!repetition_change) break;
    any_change = true;
    clear_all(ctx);
  }
  return any_change;
}

}  // namespace orvane::engine::analysis::resolve
