// Self type arguments of expressions: the type arguments of the generic class instance a
// value is, followed back through views, symbol versions and field accesses, and the
// lists a call records for the instance it returns.
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/generic_arguments.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/own_fields.hpp"
#include "engine/analysis/versions.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using SelfTypeArgs = std::vector<ValueType>;

const SelfTypeArgs* recorded_list(const AnalysisContext& ctx, ExprId expr) {
  if (ctx.call_candidate_types.empty()) return nullptr;
  auto it = ctx.call_candidate_types.find(expr);
  return it == ctx.call_candidate_types.end() ? nullptr : &it->second;
}

const SelfTypeArgs* cached_field_list(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const auto& cache = ctx.calls.field_self_type_args;
  if (cache.empty()) return nullptr;
  auto by_table = cache.find(table);
  if (by_table == cache.end()) return nullptr;
  auto it = by_table->second.find(name);
  return it == by_table->second.end() ? nullptr : &it->second;
}

// The cross-file record of a shared table's member. The workspace keeps no member-writer
// records yet, so no writer file is added to the dependencies.
std::optional<SelfTypeArgs> deferred_member_type_args(const AnalysisContext& ctx, std::string_view owner,
                                                      std::string_view member) {
  return resolve::hooks_of(ctx).resolve_deferred_call(ctx, owner, member);
}

// Only a reference `Name<...>`, alone or beside nil in a union, can give type arguments;
// the test spares copying every other field annotation on each read.
bool may_name_instance(const AnnotationType& annotation) {
  const annotations::AnnotationKind kind = annotation.kind();
  return kind == annotations::AnnotationKind::Parameterized || kind == annotations::AnnotationKind::Union;
}

// A class field's annotation read as type arguments, lowered in the scope of the class's
// and its direct parents' type parameters; none when the annotation names no instance.
std::optional<SelfTypeArgs> annotated_field_args(AnalysisContext& ctx, TableIndex table,
                                                 const AnnotationType& annotation) {
  std::optional<std::vector<AnnotationType>> written = generic_type_arguments(ctx, annotation, ctx.prefer_stub_types);
  if (!written) return std::nullopt;
  std::vector<annotations::GenericDecl> scope;
  const TableInfo& info = ctx.table(table);
  for (const std::string& name : info.generic_params) scope.push_back({name, std::nullopt});
  const std::vector<TableIndex> parents = info.parents;
  for (TableIndex parent : parents)
    for (const std::string& name : ctx.table(parent).generic_params) scope.push_back({name, std::nullopt});
  SelfTypeArgs types;
  for (const AnnotationType& arg : *written)
    if (std::optional<ValueType> lowered = annotation_to_value_type(ctx, arg, scope)) types.push_back(std::move(*lowered));
  return types;
}

SelfTypeArgs field_access_args(AnalysisContext& ctx, ExprId access, ExprId receiver, const std::string& name) {
  const std::optional<ValueType> receiver_type = resolve::resolve_expr(ctx, receiver);
  if (!receiver_type || !receiver_type->is(core::TypeKind::Table)) return {};
  const std::optional<TableIndex> table = receiver_type->table_index();
  if (!table) return {};
  if (const SelfTypeArgs* cached = cached_field_list(ctx, *table, name)) return *cached;

  if (const FieldInfo* field = own_table_field(ctx, *table, name)) {
    std::optional<SelfTypeArgs> types;
    if (field->annotation && may_name_instance(*field->annotation)) {
      // Copied: lowering appends records.
      const AnnotationType annotation = *field->annotation;
      types = annotated_field_args(ctx, *table, annotation);
    }
    if (types) {
      bool receiver_dependent = false;
      for (const ValueType& t : *types) receiver_dependent = receiver_dependent || t.contains_type_variable();
      if (!receiver_dependent) {
        ctx.calls.field_self_type_args[*table].insert_or_assign(name, *types);
        return std::move(*types);
      }
      // Depends on the receiver: never cached by table and field.
      BindingMap bindings = field_generic_bindings(ctx, receiver, *table, name);
      if (bindings.empty()) {
        ctx.calls.bound_field_self_type_args.erase(access);
        return std::move(*types);
      }
      for (ValueType& t : *types) t = substitute_type_vars_fresh(ctx, t, bindings);
      ctx.calls.bound_field_self_type_args.insert_or_assign(access, *types);
      return std::move(*types);
    }
    // Nothing was appended on the way here, so the field is still where it was.
    if (const SelfTypeArgs* list = recorded_list(ctx, field->value_expr)) return *list;
    for (ExprId other : field->other_exprs)
      if (const SelfTypeArgs* list = recorded_list(ctx, other)) return *list;
  }

  if (!table->is_global()) return {};
  const std::optional<std::string> owner = ctx.table(*table).name;
  if (!owner) return {};
  std::optional<SelfTypeArgs> found = deferred_member_type_args(ctx, *owner, name);
  if (!found) return {};
  ctx.calls.field_self_type_args[*table].insert_or_assign(name, *found);
  return std::move(*found);
}

}  // namespace

std::vector<ValueType> collect_self_type_args(AnalysisContext& ctx, ExprId expr) {
  ExprId current = expr;
  // Views are followed in a loop; a chain longer than the expression lists is a cycle.
  const std::uint64_t limit = ctx.exprs.size() + (ctx.shared ? ctx.shared->exprs.len() : 0) + 1;
  for (std::uint64_t step = 0; step <= limit; ++step) {
    if (const SelfTypeArgs* list = recorded_list(ctx, current)) return *list;
    const Expr& e = ctx.expr(current);
    switch (e.kind()) {
      case ExprKind::SymbolRef: {
        const auto& ref = *e.as<Expr::SymbolRef>();
        const SelfTypeArgs* list = version_type_list(ctx, ref.symbol, ref.version, ctx.call_candidate_types);
        return list ? *list : SelfTypeArgs{};
      }
      case ExprKind::SameAs: current = e.as<Expr::SameAs>()->inner; break;
      case ExprKind::NonNilView: current = e.as<Expr::NonNilView>()->inner; break;
      case ExprKind::TruthyView: current = e.as<Expr::TruthyView>()->inner; break;
      case ExprKind::ClassNarrow: current = e.as<Expr::ClassNarrow>()->inner; break;
      case ExprKind::FieldAccess: {
        const auto& access = *e.as<Expr::FieldAccess>();
        const ExprId receiver = access.receiver;
        const std::string name = access.name;
        return platform::grow_stack([&] { return field_access_args(ctx, current, receiver, name); });
      }
      default: return {};
    }
  }
  return {};
}

void record_returned_self_type_args(AnalysisContext& ctx, std::span<const AnnotationType> declared,
                                    FunctionIndex function, const BindingMap& bindings,
                                    std::optional<ExprId> receiver, ExprId call) {
  std::vector<std::string> scope;
  for (const GenericConstraintText& generic : ctx.function(function).generic_constraints_raw)
    scope.push_back(generic.name);
  // Copied: lowering appends records, and the list may live in one.
  const std::vector<AnnotationType> annotations(declared.begin(), declared.end());
  SelfTypeArgs list;
  list.reserve(annotations.size());
  for (const AnnotationType& annotation : annotations)
    list.push_back(lower_annotation_with_bindings(ctx, annotation, scope, bindings).value_or(ValueType::any()));
  if (receiver) {
    SelfTypeArgs from_receiver = collect_self_type_args(ctx, *receiver);
    std::move(from_receiver.begin(), from_receiver.end(), std::back_inserter(list));
  }
  if (!list.empty()) ctx.call_candidate_types.insert_or_assign(call, std::move(list));
}

}  // namespace orvane::engine::analysis::resolve_call
