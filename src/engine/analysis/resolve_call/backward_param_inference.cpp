// Backward parameter inference: one walk over the file's expressions gathers what
// the uses of each untyped parameter demand; type resolution decides the types.
#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/member_types.hpp"
#include "engine/analysis/resolve/operator_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/param_evidence_state.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/analysis/type_variables.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using core::TypeKind;

// Any is not numeric here: an untyped operand says nothing about the other one.
bool numeric_operand(const ValueType& type) {
  if (type.is(TypeKind::Number) || type.is(TypeKind::NumberLiteral)) return true;
  // The test for no members is needed because all_of holds for an empty range, which would make an
  // empty union numeric.
  if (!type.is(TypeKind::Union) || type.members().empty()) return false;
  return std::all_of(type.members().begin(), type.members().end(), [](const ValueType& m) { return m.is_numeric(); });
}

// Booleans count when their value is known, as in a comparison with true. A comparison with nil is
// not accepted, so it adds nothing to the compared literals.
bool comparable_literal(const ValueType& type) {
  return type.is(TypeKind::Number) || type.is(TypeKind::String) || type.is(TypeKind::NumberLiteral) ||
         (type.is(TypeKind::Boolean) && type.boolean_value().has_value());
}

// Both members kept as given: the caller's order is the demand.
ValueType string_or_table() { return ValueType::union_unchecked({ValueType::string(), ValueType::table()}); }

// Fills the shared state in three stages: the callees of method calls, one visit per expression,
// and then passes over facts kept outside the expressions. A demand lands in the primary or the
// supporting list, and the choice matters: assemble makes a record from primary demands alone, but
// asks for a further hint before it trusts supporting ones.
class EvidenceWalk {
 public:
  EvidenceWalk(AnalysisContext& ctx, ParamEvidenceState& state)
      : ctx_(ctx), state_(state), string_or_number_(ValueType::union_of({ValueType::string(), ValueType::number()})) {}

  void run() {
    // The method callees are gathered in a loop of their own because a field access may be visited
    // before the call that uses it, and field_access has to know which of the two it is looking
    // at.
    const std::size_t count = ctx_.exprs.size();
    for (std::size_t i = 0; i < count; ++i)
      if (const auto* call = ctx_.exprs[i].as<Expr::Call>(); call && call->method_call)
        state_.method_callees.insert(call->callee);
    // Expressions the walk itself appends are not visited.
    for (std::size_t i = 0; i < count; ++i) visit(ExprId(i));
    after_walk();
  }

 private:
  // Gives the symbol and version when the expression refers to a candidate. An empty result means
  // the expression is no evidence, and the handlers then skip it.
  std::optional<VersionKey> read(ExprId expr) const { return candidate_param_ref(ctx_, expr, state_.candidates); }

  void visit(ExprId id) {
    // Expressions listed as conditional send their demands to the supporting list, since they are
    // weaker evidence than unconditional ones.
    const bool to_supporting = ctx_.conditional_exprs.contains(id);
    const Expr& expr = ctx_.exprs[id.value()];
    switch (expr.kind()) {
      case ExprKind::Binary: binary(*expr.as<Expr::Binary>(), to_supporting); break;
      case ExprKind::Unary: unary(*expr.as<Expr::Unary>(), to_supporting); break;
      case ExprKind::Call: {
        // A copy, like the operands passed by value to binary and unary: the walk can append
        // expressions while the node is still being read.
        const Expr::Call call = *expr.as<Expr::Call>();
        collect_call_evidence(ctx_, call, to_supporting, state_);
        break;
      }
      case ExprKind::FieldAccess: {
        const auto* access = expr.as<Expr::FieldAccess>();
        field_access(id, access->receiver, access->name, access->name_range);
        break;
      }
      case ExprKind::BracketIndex: {
        const auto* index = expr.as<Expr::BracketIndex>();
        bracket_index(index->receiver, index->key, to_supporting);
        break;
      }
      default: break;
    }
  }

  void binary(const Expr::Binary binary, bool to_supporting) {
    const std::optional<VersionKey> left = read(binary.lhs);
    const std::optional<VersionKey> right = read(binary.rhs);
    // Leaving here avoids resolving operand types for expressions that do not involve a candidate.
    if (!left && !right) return;
    switch (binary.op) {
      case OperatorCode::Or:
        // Just the left operand is noted: `p or x` hints that p may be missing, while `x or p`
        // says nothing of the kind. The same side is used for `and`.
        if (left) state_.or_operands.insert(left->first);
        return;
      case OperatorCode::And:
        if (left) state_.and_operands.insert(left->first);
        return;
      case OperatorCode::Equal:
      case OperatorCode::NotEqual:
        // Run once per side, so `p == 1` and `1 == p` leave the same evidence.
        compared_with(left, binary.rhs);
        compared_with(right, binary.lhs);
        return;
      default: break;
    }
    const bool concat = binary.op == OperatorCode::Concat;
    if (!concat && !resolve::is_arithmetic_operator(binary.op)) return;
    const std::optional<ValueType> left_type = resolve::resolve_expr(ctx_, binary.lhs);
    const std::optional<ValueType> right_type = resolve::resolve_expr(ctx_, binary.rhs);
    // What one side is asked for depends on the type of the other. In `p + 1` the right side is
    // numeric, so p is asked to be a number; in `p + q` with q unresolved, p is asked for nothing.
    const auto fits = [&](const std::optional<ValueType>& other) {
      if (!other) return false;
      return concat ? other->is_string_or_number_like() : numeric_operand(*other);
    };
    const ValueType demanded = concat ? string_or_number_ : ValueType::number();
    if (left && fits(right_type)) state_.push_param_demand(to_supporting, left->first, demanded);
    if (right && fits(left_type)) state_.push_param_demand(to_supporting, right->first, demanded);
  }

  void compared_with(const std::optional<VersionKey>& param, ExprId other) {
    if (!param) return;
    const auto* constant = ctx_.expr(other).as<Expr::Constant>();
    if (!constant || !comparable_literal(constant->type)) return;
    // Widened before storing, so `p == 1` and `p == 2` both add number; repeated entries are kept.
    state_.compared_literals[param->first].push_back(constant->type.widen_literals());
  }

  void unary(const Expr::Unary unary, bool to_supporting) {
    const std::optional<VersionKey> operand = read(unary.operand);
    if (!operand) return;
    // `-p` asks for a number and `#p` for a string or a table; other unary operators ask for
    // nothing.
    if (unary.op == OperatorCode::Sub) state_.push_param_demand(to_supporting, operand->first, ValueType::number());
    if (unary.op == OperatorCode::Len) state_.push_param_demand(to_supporting, operand->first, string_or_table());
  }

  // Field reads go to the supporting demands whatever the expression's flag says.
  void field_access(ExprId id, ExprId receiver, const std::string& name, const std::optional<TextRange>& name_range) {
    const std::optional<VersionKey> param = read(receiver);
    if (!param) return;
    const bool string_field = string_library_has(name);
    // A name the string table lacks demands a table. A name it has demands a string when the
    // access is the callee of a method call, as in `p:name()`, and allows string or table for a
    // plain read such as `p.name`.
    ValueType demanded = !string_field                            ? ValueType::table()
                         : state_.method_callees.contains(id)    ? ValueType::string()
                                                                  : string_or_table();
    state_.push_supporting(param->first, std::move(demanded));
    // The use itself is kept only while the version read still goes back to the parameter's
    // incoming value; after a reassignment the field would describe some other value.
    if (name_range && version_traces_to_initial(ctx_, param->first, param->second))
      state_.field_uses[param->first].push_back(FieldUse{name, receiver, id, name_range->start});
  }

  bool string_library_has(const std::string& name) {
    // Looked up once per run: every candidate field read asks.
    if (!string_table_) string_table_ = string_methods_table(ctx_, ValueType::string());
    // Without a string table the answer is no for every name, so field reads then demand a table.
    return *string_table_ && resolve::own_map_field(ctx_, **string_table_, name) != nullptr;
  }

  void bracket_index(ExprId receiver, ExprId key, bool to_supporting) {
    // Both sides may be candidates: in `p[q]`, q is asked for the key type of p's table, if that
    // is known, and p is asked to be a table.
    if (const std::optional<VersionKey> key_param = read(key)) key_demand(receiver, key_param->first, to_supporting);
    if (const std::optional<VersionKey> receiver_param = read(receiver))
      state_.push_param_demand(to_supporting, receiver_param->first, ValueType::table());
  }

  // The receiver table's key type, with the receiver's own type arguments put in.
  void key_demand(ExprId receiver, SymbolIndex param, bool to_supporting) {
    const std::optional<ValueType> receiver_type = resolve::resolve_expr(ctx_, receiver);
    if (!receiver_type || !receiver_type->is(TypeKind::Table)) return;
    const std::optional<TableIndex> table = receiver_type->table_index();
    if (!table || ctx_.ir_state.key_demand_exempt_tables.contains(*table)) return;
    const TableInfo& info = ctx_.table(*table);
    if (!info.key_type) return;
    // Worked on as a copy, so that the table's own key type stays generic for other receivers.
    ValueType key_type = *info.key_type;
    if (key_type.contains_type_variable()) {
      const std::vector<std::string> generic_params = info.generic_params;
      const std::vector<ValueType> args = collect_self_type_args(ctx_, receiver);
      if (!args.empty()) {
        BindingMap bindings;
        // Stops at the shorter list. With two generic parameters and one type argument the second
        // stays unbound, and a key type that uses it is rejected by the check below.
        for (std::size_t i = 0; i < std::min(args.size(), generic_params.size()); ++i)
          bindings.insert_or_assign(generic_params[i], args[i]);
        key_type = substitute_type_vars_fresh(ctx_, key_type, bindings);
      }
    }
    IdSet<TableIndex> visited;
    // A variable left over belongs to the receiver's class and has no meaning in the function that
    // owns the parameter, so no demand is made.
    if (type_has_free_type_variable(ctx_, key_type, visited, {})) return;
    state_.push_param_demand(to_supporting, param, std::move(key_type));
  }

  // These passes push supporting demands after the walk has pushed its own. The condition pass
  // adds no type; it marks candidates that assemble may then accept on supporting demands.
  void after_walk() {
    field_writes();
    declared_types();
    return_slots();
    conditions();
  }

  // A write into a field that already has a type asks that type of the value.
  void field_writes() {
    for (const FieldAssignment& write : ctx_.ir.field_assignments) {
      if (!write.existing_typed_while_unannotated) continue;
      const FieldInfo* field = find_field(ctx_, write.table, write.field);
      if (!field || !field->ty) continue;
      if (const std::optional<VersionKey> param = read(write.value)) state_.push_supporting(param->first, *field->ty);
    }
  }

  // A local declared with a type, assigned from a parameter, asks that type of it.
  void declared_types() {
    // Sorted by symbol, so the order of the demands does not depend on the order in which the map
    // is iterated. The pointers refer to types inside that map, which must not change meanwhile.
    std::vector<std::pair<SymbolIndex, const ValueType*>> declared;
    for (const auto& [symbol, type] : ctx_.ir.declared_local_types) declared.emplace_back(symbol, &type);
    std::sort(declared.begin(), declared.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [symbol, type] : declared)
      for (const SymbolVersion& version : ctx_.symbol(symbol).versions)
        if (version.link)
          if (const std::optional<VersionKey> param = read(*version.link))
            state_.push_supporting(param->first, *type);
  }

  // A parameter returned from an annotated return position asks that position's type.
  void return_slots() {
    for (std::size_t f = 0; f < ctx_.functions.size(); ++f) {
      const Function& function = ctx_.functions[f];
      for (const SymbolIndex slot : function.rets) {
        const SymbolName::FunctionRet* ret = ctx_.symbol(slot).name.function_ret();
        // A slot past the last return annotation is unannotated and demands nothing of what is
        // returned there.
        if (!ret || ret->index >= function.return_annotations.size()) continue;
        for (const SymbolVersion& version : ctx_.symbol(slot).versions)
          if (version.source)
            if (const std::optional<VersionKey> param = read(*version.source))
              state_.push_supporting(param->first, function.return_annotations[ret->index]);
      }
    }
  }

  // Candidates tested for truth before anything was assigned to them.
  void conditions() {
    // Two facts have to agree: the symbol is tested for truth, and that test came before an
    // assignment to it. Targets that are not plain symbols are passed over.
    for (const auto& [scope, targets] : ctx_.facts.truthy)
      for (const FactTarget& target : targets)
        if (const SymbolTarget* plain = target.as_symbol();
            plain && state_.candidates.contains(plain->symbol) &&
            ctx_.facts.truthy_before_assignment.contains(plain->symbol))
          state_.condition_tested.insert(plain->symbol);
  }

  AnalysisContext& ctx_;
  ParamEvidenceState& state_;
  const ValueType string_or_number_;
  // The outer optional tells whether the lookup has been made, the inner one whether a string
  // table exists, so a failed lookup is remembered too.
  std::optional<std::optional<TableIndex>> string_table_;
};

// Moves the list out and erases its entry; a parameter without an entry gets an empty list.
// Because of the erase it must not be used on the map a loop is currently iterating.
template <class T>
std::vector<T> take(IdMap<SymbolIndex, std::vector<T>>& map, SymbolIndex param) {
  const auto it = map.find(param);
  if (it == map.end()) return {};
  std::vector<T> list = std::move(it->second);
  map.erase(it);
  return list;
}

// Any constrains nothing, so it is removed where it could hide the useful types. Primary demands
// are not filtered this way.
void drop_any(std::vector<ValueType>& types) {
  std::erase_if(types, [](const ValueType& t) { return t.is(TypeKind::Any); });
}

bool plain_or_false_boolean(const ValueType& type) { return type.is_plain_boolean() || type.is_boolean_literal(false); }

// Primary demands make a record; supporting demands alone only with an or/and/test hint.
// A parameter defaulted by `if not p then p = x end` may arrive as nil.
IdMap<SymbolIndex, ParamUseEvidence> assemble(ParamEvidenceState& state, const IdSet<SymbolIndex>& defaulted) {
  IdMap<SymbolIndex, ParamUseEvidence> out;
  for (auto& [param, demands] : state.primary_demands) {
    ParamUseEvidence record;
    record.demands = std::move(demands);
    // Taking the supporting list here also removes the parameter from the map that the second loop
    // walks.
    record.supporting = take(state.supporting_demands, param);
    drop_any(record.supporting);
    record.argument_types = take(state.argument_types, param);
    record.field_uses = take(state.field_uses, param);
    // `p or x` and a default assigned under `if not p` both show that callers may leave p out.
    record.nilable = state.or_operands.contains(param) || defaulted.contains(param);
    record.generic_dependent = state.generic_dependent.contains(param);
    out.emplace(param, std::move(record));
  }
  for (auto& [param, supporting] : state.supporting_demands) {
    if (out.contains(param)) continue;
    const bool in_or = state.or_operands.contains(param);
    const bool hint = state.and_operands.contains(param) || state.condition_tested.contains(param);
    // A parameter whose evidence is just a field read such as `p.name` stops here and gets no
    // record.
    if (!in_or && !hint) continue;
    ParamUseEvidence record;
    record.demands = std::move(supporting);
    // This may leave the list empty; the record is still made, because the hint and the literals
    // it was compared with remain useful.
    drop_any(record.demands);
    record.argument_types = take(state.argument_types, param);
    record.field_uses = take(state.field_uses, param);
    record.compared_literals = take(state.compared_literals, param);
    // An `or` is enough for nilable. A mere test is enough unless a demand is boolean or false,
    // since the test may then be about false: a tested table is nilable, a tested boolean is not.
    // With no demands left, none_of holds and the result is nilable.
    record.nilable = in_or || (hint && std::none_of(record.demands.begin(), record.demands.end(), plain_or_false_boolean));
    record.generic_dependent = state.generic_dependent.contains(param);
    out.emplace(param, std::move(record));
  }
  return out;
}

}  // namespace

// Runs the walk to completion before assembling, because assemble moves the lists out of the
// state. A candidate without sufficient evidence has no entry in the result, so callers must not
// expect one per candidate.
IdMap<SymbolIndex, ParamUseEvidence> infer_backward_param_types(AnalysisContext& ctx,
                                                                 const IdSet<SymbolIndex>& candidates) {
  // Without candidates there is nothing to collect, and the walk over the whole expression list is
  // saved.
  if (candidates.empty()) return {};
  ParamEvidenceState state(candidates);
  EvidenceWalk(ctx, state).run();
  return assemble(state, ctx.ir_state.lazily_assigned_symbols);
}

}  // namespace orvane::engine::analysis::resolve_call
