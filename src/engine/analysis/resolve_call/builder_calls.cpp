// Builder-method chains: a call that returns its receiver, adding a field to the
// built class or naming it, answers a new builder table over a new class version.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/return_helpers.hpp"
#include "engine/analysis/visit_set.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

constexpr const char* TABLE_LIMIT_MESSAGE = "builder chain exceeded table limit (50000)";

// At the limit nothing is made: the first such message stays in the error slot.
bool at_table_limit(AnalysisContext& ctx) {
  if (ctx.tables.size() < BUILDER_TABLE_LIMIT) return false;
  if (!ctx.incomplete_reason) ctx.incomplete_reason = TABLE_LIMIT_MESSAGE;
  return true;
}

TableIndex append_table(AnalysisContext& ctx, TableInfo info) {
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(std::move(info));
  return id;
}

std::optional<TableIndex> built_class_of(const TableInfo& builder) {
  if (!builder.builder) return std::nullopt;
  return TableIndex(*builder.builder);
}

// The builder's copy for the next link: what a call of it does and where its
// lookups go, its own fields, and the new class version.
TableIndex append_builder_copy(AnalysisContext& ctx, TableIndex builder, TableIndex version) {
  const TableInfo& b = ctx.table(builder);
  TableInfo copy;
  copy.call_signature = b.call_signature;
  copy.call_via_metamethod = b.call_via_metamethod;
  copy.base = b.base;
  copy.generic_params = b.generic_params;
  copy.parents = b.parents;
  copy.name = b.name;
  copy.fields = b.fields;
  copy.field_visibility = b.field_visibility;
  copy.builder = version.value();
  return append_table(ctx, std::move(copy));
}

// The text of the 1-based argument `position`, when the argument is a known string.
const std::string* argument_text(const AnalysisContext& ctx, std::span<const ExprId> args, std::uint64_t position) {
  if (position == 0 || position > args.size()) return nullptr;
  auto it = ctx.string_values.find(args[position - 1]);
  return it == ctx.string_values.end() ? nullptr : &it->second;
}

// The stored builder of a call, else the one `make` appends (stored for later iterations).
template <class Make>
ValueType builder_for_call(AnalysisContext& ctx, ExprId call, Make&& make) {
  if (auto it = ctx.calls.builder_call_tables.find(call); it != ctx.calls.builder_call_tables.end())
    return ValueType::table(it->second);
  const TableIndex made = make();
  ctx.calls.builder_call_tables.insert_or_assign(call, made);
  return ValueType::table(made);
}

}  // namespace

std::optional<ValueType> resolve_self_returning_call(AnalysisContext& ctx, FunctionIndex function,
                                                     std::span<const ExprId> args, bool has_receiver,
                                                     std::optional<ExprId> receiver, const BindingMap& bindings,
                                                     ExprId call) {
  std::optional<BuildsField> builds_field;
  std::optional<std::uint64_t> built_name;
  bool built_extends = false;
  std::optional<std::vector<AnnotationType>> returns_self_type_args;
  {
    const Function& f = ctx.function(function);
    builds_field = f.builds_field;
    built_name = f.built_name;
    built_extends = f.built_extends;
    returns_self_type_args = f.returns_self_type_args;
  }
  if (!has_receiver || !receiver) return std::nullopt;
  std::optional<ValueType> recv = resolve::resolve_expr(ctx, *receiver);
  if (!recv) return std::nullopt;
  const std::optional<TableIndex> builder = recv->is(core::TypeKind::Table) ? recv->table_index() : std::nullopt;
  if (builder && builds_field) {
    if (const std::string* name = argument_text(ctx, args, builds_field->param)) {
      return builder_for_call(ctx, call, [&] {
        ValueType type = bindings.empty() ? std::move(builds_field->type)
                                          : substitute_type_vars_fresh(ctx, builds_field->type, bindings);
        return apply_builds_field(ctx, *builder, *name, std::move(type), builds_field->flag);
      });
    }
  }
  if (builder && built_name) {
    if (const std::string* name = argument_text(ctx, args, *built_name))
      return named_builder_for_call(ctx, call, *builder, *name, built_extends);
  }
  if (returns_self_type_args) {
    record_returned_self_type_args(ctx, *returns_self_type_args, function, bindings, receiver, call);
  } else if (std::vector<ValueType> type_args = collect_self_type_args(ctx, *receiver); !type_args.empty()) {
    ctx.call_candidate_types.insert_or_assign(call, std::move(type_args));
  }
  return recv;
}

ValueType named_builder_for_call(AnalysisContext& ctx, ExprId call, TableIndex builder, std::string_view name,
                                 bool extends) {
  return builder_for_call(ctx, call, [&] { return apply_built_name(ctx, builder, name, extends); });
}

TableIndex apply_builds_field(AnalysisContext& ctx, TableIndex builder, std::string_view name, ValueType field_type,
                              bool non_nil) {
  if (at_table_limit(ctx)) return builder;
  FieldMap fields;
  std::optional<std::string> class_name;
  std::vector<TableIndex> parents;
  {
    const TableInfo& b = ctx.table(builder);
    if (const std::optional<TableIndex> built = built_class_of(b)) {
      const TableInfo& k = ctx.table(*built);
      fields = k.fields;
      class_name = k.name;
      parents = k.parents;
    } else {
      class_name = b.name;
    }
  }
  // Read through the const map: the fields are shared with the built version until written.
  const FieldInfo* existing = std::as_const(fields).find(name);
  if (!existing || !existing->annotation) {
    // The field's value is a constant of its type, so readers of the value see it too.
    const ExprId value = ctx.push_expr(Expr::Constant{field_type});
    FieldInfo field;
    field.ty = std::move(field_type);
    field.value_expr = value;
    // Kept literal: the "!" mark sets `optional`, as the declaration readers do.
    field.optional = non_nil;
    const bool protected_name = ctx.implicit_protected_prefix && !name.empty() && name.front() == '_';
    field.visibility = protected_name ? VISIBILITY_PROTECTED : VISIBILITY_PUBLIC;
    fields.insert_or_assign(name, std::move(field));
  }
  const TableIndex* registered = class_name ? ctx.classes.get(*class_name) : nullptr;
  TableInfo version;
  version.has_declared_fields = registered && ctx.table(*registered).has_declared_fields;
  version.name = class_name;
  version.fields = std::move(fields);
  version.parents = std::move(parents);
  const TableIndex v = append_table(ctx, std::move(version));
  // Only an extended class that is registered already follows its newest version.
  if (class_name && registered && ctx.table(builder).name != class_name) ctx.classes.insert(*class_name, v);
  return append_builder_copy(ctx, builder, v);
}

TableIndex apply_built_name(AnalysisContext& ctx, TableIndex builder, std::string_view name, bool extends) {
  if (at_table_limit(ctx)) return builder;
  const std::optional<TableIndex> built = built_class_of(ctx.table(builder));
  const std::string class_name(name);
  const TableIndex* registered_ptr = ctx.classes.get(class_name);
  const std::optional<TableIndex> registered = registered_ptr ? std::optional<TableIndex>(*registered_ptr) : std::nullopt;
  TableInfo version;
  version.name = class_name;
  if (extends && built) {
    // The built class, then every table above it, depth first (a table's last parent first).
    version.parents.push_back(*built);
    VisitSet<TableIndex> visited;
    std::vector<TableIndex> stack = ctx.table(*built).parents;
    while (!stack.empty()) {
      const TableIndex next = stack.back();
      stack.pop_back();
      if (!visited.insert(next)) continue;
      version.parents.push_back(next);
      const std::vector<TableIndex>& above = ctx.table(next).parents;
      stack.insert(stack.end(), above.begin(), above.end());
    }
  } else {
    if (built && !extends) version.fields = ctx.table(*built).fields;
    if (registered) version.parents = ctx.table(*registered).parents;
  }
  if (registered && !registered->is_global()) {
    const TableInfo& local = ctx.table(*registered);
    for (const auto& [field_name, field] : local.fields) version.fields.insert_or_assign(field_name, field);
    version.paths = local.paths;
    version.has_declared_fields = local.has_declared_fields;
  }
  const TableIndex v = append_table(ctx, std::move(version));
  ctx.classes.insert(class_name, v);
  return append_builder_copy(ctx, builder, v);
}

}  // namespace orvane::engine::analysis::resolve_call
