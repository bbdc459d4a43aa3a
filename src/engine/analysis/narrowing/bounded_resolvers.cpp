// The table or the function an expression designates, followed for a bounded number of
// steps so cyclic definitions end.
#include <variant>

#include "engine/analysis/class_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"

namespace orvane::engine::analysis::narrowing {

namespace {

// For a union the order of its members decides: the first one that is a table with an id wins.
std::optional<TableIndex> first_table_id(const core::ValueType& type) {
  std::vector<TableIndex> ids;
  narrow_table_ids_of_type(type, ids);
  if (ids.empty()) return std::nullopt;
  return ids.front();
}

// Does not look into unions; a table type without an id gives none as well.
std::optional<TableIndex> own_table_id(const core::ValueType& type) {
  return type.is(core::TypeKind::Table) ? type.table_index() : std::nullopt;
}

std::optional<FunctionIndex> own_function_id(const core::ValueType& type) {
  return type.is(core::TypeKind::Function) ? type.function_index() : std::nullopt;
}

// The pointer refers into the symbol's version list and is good only while that list stays
// unchanged. A version number past the end gives null, which chase_version treats as nothing
// known.
const SymbolVersion* version_of(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version) {
  const auto& versions = data.symbol(symbol).versions;
  return version < versions.size() ? &versions[version] : nullptr;
}

// A reference chased to its version: the version's source to go on with, else the id its
// resolved type gives (none for a missing or unresolved version).
template <class Id>
std::variant<ExprId, std::optional<Id>> chase_version(const SymbolVersion* v,
                                                      std::optional<Id> (*own_id)(const core::ValueType&)) {
  if (!v) return std::optional<Id>();
  // The source expression is preferred over the resolved type, so a version that has both is
  // followed further instead of being answered here.
  if (v->source) return *v->source;
  return v->resolved ? own_id(*v->resolved) : std::optional<Id>();
}

// The n-th declared return of the first declared return type of `g`, when that names a table.
std::optional<TableIndex> nth_return_table(const AnalysisData& data, FunctionIndex g, std::uint64_t n) {
  // The first return type can describe a function in two ways: as a signature that carries its own
  // return list, or as a function id whose declared returns are looked up. In both, n counts from
  // zero, so n = 1 needs at least two returns.
  const auto& returns = data.function(g).return_annotations;
  if (returns.empty()) return std::nullopt;
  const core::ValueType& first = returns.front();
  if (first.is(core::TypeKind::FunctionSig)) {
    const auto& nested = first.function_shape().returns;
    return n < nested.size() ? own_table_id(nested[n]) : std::nullopt;
  }
  if (const std::optional<FunctionIndex> f = own_function_id(first)) {
    const auto& nested = data.function(*f).return_annotations;
    return n < nested.size() ? own_table_id(nested[n]) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Follows one expression per step, looping for references and views and handing over to
// function_of_expr for calls. A budget of 0 gives none, and so does running out of steps, which
// callers cannot tell apart from an expression that holds no table.
std::optional<TableIndex> table_of_expr(const AnalysisData& data, ExprId expr, std::uint32_t budget) {
  ExprId current = expr;
  for (std::uint32_t step = 0; step < budget; ++step) {
    // Counts the current step: with a budget of 5, remaining is 3 at step 2, and a callee looked
    // up there gets 2.
    const std::uint32_t remaining = budget - step;
    const Expr& e = data.expr(current);
    switch (e.kind()) {
      case ExprKind::Constant: {
        const core::ValueType& type = e.as<Expr::Constant>()->type;
        // A union needs the search through its members, since own_table_id accepts a plain table
        // type only.
        if (type.is(core::TypeKind::Union)) return first_table_id(type);
        return own_table_id(type);
      }
      case ExprKind::SymbolRef: {
        const auto* ref = e.as<Expr::SymbolRef>();
        auto next = chase_version(version_of(data, ref->symbol, ref->version), own_table_id);
        if (const ExprId* source = std::get_if<ExprId>(&next)) {
          current = *source;
          continue;
        }
        return std::get<std::optional<TableIndex>>(next);
      }
      case ExprKind::NonNilView: current = e.as<Expr::NonNilView>()->inner; continue;
      case ExprKind::TruthyView: current = e.as<Expr::TruthyView>()->inner; continue;
      case ExprKind::ClassNarrow: current = e.as<Expr::ClassNarrow>()->inner; continue;
      case ExprKind::TableConstructor: return e.as<Expr::TableConstructor>()->table;
      case ExprKind::Call: {
        // The callee would be left with a budget of 0 and could not resolve, so the lookup is not
        // started.
        if (remaining == 1) return std::nullopt;
        const auto* call = e.as<Expr::Call>();
        const std::uint64_t index = call->result_index;
        const std::optional<FunctionIndex> g = function_of_expr(data, call->callee, remaining - 1);
        if (!g) return std::nullopt;
        const auto& returns = data.function(*g).return_annotations;
        // A return declared as a union is accepted here and gives its first table, unlike the
        // nested returns read by nth_return_table.
        return index < returns.size() ? first_table_id(returns[index]) : std::nullopt;
      }
      case ExprKind::CallReturn: {
        if (remaining == 1) return std::nullopt;
        const auto* ret = e.as<Expr::CallReturn>();
        const std::uint64_t index = ret->index;
        // The callee must itself be a call, as in `f()()`. The function looked up is f, and the
        // table comes from the returns of the function that f is declared to return.
        const auto* call = data.expr(ret->callee).as<Expr::Call>();
        if (!call) return std::nullopt;
        const std::optional<FunctionIndex> g = function_of_expr(data, call->callee, remaining - 1);
        return g ? nth_return_table(data, *g, index) : std::nullopt;
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// The counterpart of table_of_expr, with the same meaning of budget. Constants, references and
// function literals are answered directly, while a field access needs its receiver's table first.
std::optional<FunctionIndex> function_of_expr(const AnalysisData& data, ExprId expr, std::uint32_t budget) {
  ExprId current = expr;
  for (std::uint32_t step = 0; step < budget; ++step) {
    const std::uint32_t remaining = budget - step;
    const Expr& e = data.expr(current);
    switch (e.kind()) {
      case ExprKind::Constant: return own_function_id(e.as<Expr::Constant>()->type);
      case ExprKind::SymbolRef: {
        const auto* ref = e.as<Expr::SymbolRef>();
        auto next = chase_version(version_of(data, ref->symbol, ref->version), own_function_id);
        if (const ExprId* source = std::get_if<ExprId>(&next)) {
          current = *source;
          continue;
        }
        return std::get<std::optional<FunctionIndex>>(next);
      }
      case ExprKind::Binary: {
        const auto* binary = e.as<Expr::Binary>();
        // For `f or g` only the left operand is followed; the right one is not tried if that leads
        // nowhere.
        if (binary->op != model::OperatorCode::Or) return std::nullopt;
        current = binary->lhs;
        continue;
      }
      case ExprKind::SameAs: current = e.as<Expr::SameAs>()->inner; continue;
      case ExprKind::FunctionLiteral: return e.as<Expr::FunctionLiteral>()->function;
      case ExprKind::FieldAccess: {
        const auto* access = e.as<Expr::FieldAccess>();
        const std::string name = access->name;
        // The receiver gets the remaining budget undiminished. The mutual recursion still ends,
        // because table_of_expr comes back here only through a call, and there it passes one less.
        const std::optional<TableIndex> table = table_of_expr(data, access->receiver, remaining);
        if (!table) return std::nullopt;
        // A field found on the table takes precedence, and the loop goes on with the expression
        // that gave it its value.
        if (const model::FieldInfo* field = find_field(data, *table, name)) {
          current = field->value_expr;
          continue;
        }
        // A name missing from the global table's fields is read as the global variable of that
        // name. On other tables a missing field ends the search.
        if (!is_global_table(data, *table)) return std::nullopt;
        const std::optional<SymbolIndex> global = global_symbol_by_name(data, name);
        if (!global) return std::nullopt;
        const auto& versions = data.symbol(*global).versions;
        // A field access names no version of the global, so its last one is used; a symbol without
        // versions gives none.
        auto next = chase_version(versions.empty() ? nullptr : &versions.back(), own_function_id);
        if (const ExprId* source = std::get_if<ExprId>(&next)) {
          current = *source;
          continue;
        }
        return std::get<std::optional<FunctionIndex>>(next);
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// Appends to `out` without clearing it or removing duplicates. Unions are opened one level deep
// and in member order, which is what first_table_id relies on. Types other than tables and unions
// add nothing.
void narrow_table_ids_of_type(const core::ValueType& type, std::vector<TableIndex>& out) {
  if (type.is(core::TypeKind::Table)) {
    if (const std::optional<TableIndex> id = type.table_index()) out.push_back(*id);
    return;
  }
  if (!type.is(core::TypeKind::Union)) return;
  for (const core::ValueType& member : type.members())
    if (const std::optional<TableIndex> id = own_table_id(member)) out.push_back(*id);
}

}  // namespace orvane::engine::analysis::narrowing
