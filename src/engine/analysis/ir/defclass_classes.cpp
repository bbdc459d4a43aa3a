// Class creation from recognised class-creating calls: new, re-created or bound classes.
#include <algorithm>

#include "engine/analysis/ir/definition_prescan.hpp"
#include "engine/analysis/ir/generic_parent.hpp"
#include "engine/analysis/ir/seeded_fields.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/table_predicates.hpp"

namespace orvane::engine::analysis::ir {

using core::ValueType;

namespace {

// With a chained call the variable receives the result of the last call in the chain, which need
// not be the class, so nothing is bound. A later class assigned to the same variable replaces the
// earlier binding.
void bind_target(AnalysisContext& ctx, const ClassCall& call, TableIndex table) {
  if (!call.chained && call.target) ctx.class_variables.insert_or_assign(*call.target, table);
}

// The fields seeded from the call's table argument, below a parent's value type.
void seed_from_call(AnalysisContext& ctx, const ClassCall& call, model::FieldMap& fields) {
  std::span<const annotations::AnnotationType> annotations;
  if (call.signature.param_annotations) annotations = *call.signature.param_annotations;
  const std::vector<annotations::TableKey> keys =
      table_argument_field_names(call.signature.defclass, annotations, call.arguments);
  if (keys.empty()) return;
  std::optional<ValueType> default_type;
  if (call.signature.parent) default_type = ctx.table(*call.signature.parent).value_type;
  seed_declared_fields(keys, fields, ctx, default_type, ctx.implicit_protected_prefix);
}

// Both signature.parent and class_argument must be set, since they are dereferenced unchecked; the
// two callers test them first. The parent type parameter is bound to the table passed in the call.
void instantiate(AnalysisContext& ctx, const ClassCall& call, TableIndex created) {
  ClassBindings bindings;
  if (call.signature.defclass_parent) bindings.insert_or_assign(*call.signature.defclass_parent, *call.class_argument);
  instantiate_generic_parent(ctx, created, call.signature.constraint_text, *call.signature.parent, bindings);
}

// Members are merged in the order parent, argument, seeded fields. Between the first two the later
// one wins: a field x on both ends up as the argument's.
void new_class(AnalysisContext& ctx, const ClassCall& call) {
  const std::optional<TableIndex> parent = call.signature.parent;
  const std::optional<TableIndex> argument = call.class_argument;
  model::FieldMap fields;
  std::vector<TableIndex> parents;
  OrderedStringMap<std::uint8_t> visibility;
  if (parent) {
    parents.push_back(*parent);
    const TableInfo& p = ctx.table(*parent);
    for (const auto& [name, field] : p.fields) fields.insert_or_assign(name, field);
    for (const auto& [name, v] : p.field_visibility) visibility.insert_or_assign(name, v);
  }
  if (argument) {
    // The argument may be the signature's parent itself; it is then listed once.
    if (std::find(parents.begin(), parents.end(), *argument) == parents.end()) parents.push_back(*argument);
    const TableInfo& a = ctx.table(*argument);
    for (const auto& [name, field] : a.fields) fields.insert_or_assign(name, field);
    for (const auto& [name, v] : a.field_visibility) visibility.insert_or_assign(name, v);
  }
  seed_from_call(ctx, call, fields);

  TableInfo table;
  table.name = call.class_name;
  table.fields = std::move(fields);
  table.parents = std::move(parents);
  table.field_visibility = std::move(visibility);
  // Tables are addressed by position, so the index is the size before the push: with 12 tables the
  // new one gets 12.
  const TableIndex created(ctx.tables.size());
  ctx.tables.push_back(std::move(table));
  if (parent && argument) instantiate(ctx, call, created);
  ctx.classes.insert(call.class_name, created);
  bind_target(ctx, call, created);
}

// Works on a copy, so indices that refer to the existing table keep seeing its old members.
void recreated_class(AnalysisContext& ctx, const ClassCall& call, TableIndex existing) {
  TableInfo copy = ctx.table(existing);
  std::vector<std::string> dropped;
  for (const auto& [name, field] : copy.fields) {
    // A field is dropped when it has neither type nor annotation, its value is a plain table
    // constant, and it is not declared elsewhere only. The names are gathered first because
    // erasing would disturb the loop over the same map.
    if (field.ty || field.annotation) continue;
    const auto* constant = ctx.expr(field.value_expr).as<Expr::Constant>();
    if (!constant || !constant->type.is_plain_table()) continue;
    if (!field_declared_elsewhere_only(ctx, field)) dropped.push_back(name);
  }
  for (const std::string& name : dropped) copy.fields.erase(name);
  copy.name = call.class_name;
  const TableIndex created(ctx.tables.size());
  ctx.tables.push_back(std::move(copy));

  if (const std::optional<TableIndex> argument = call.class_argument) {
    // The argument's members, read before the created table is written.
    const TableInfo a = ctx.table(*argument);
    TableInfo& table = ctx.table_mut(created);
    if (std::find(table.parents.begin(), table.parents.end(), *argument) == table.parents.end())
      table.parents.push_back(*argument);
    // The argument fills gaps here and overrides nothing, the reverse of new_class, because the
    // copied members are the class's own.
    for (const auto& [name, field] : a.fields)
      if (!table.fields.contains(name)) table.fields.insert_or_assign(name, field);
    for (const auto& [name, v] : a.field_visibility)
      if (!table.field_visibility.contains(name)) table.field_visibility.insert_or_assign(name, v);
    if (call.signature.parent) instantiate(ctx, call, created);
  }
  // Seeding receives the context along with the map, so the map is moved out of the context's
  // storage and put back afterwards.
  model::FieldMap fields = std::move(ctx.table_mut(created).fields);
  seed_from_call(ctx, call, fields);
  ctx.table_mut(created).fields = std::move(fields);
  ctx.classes.insert(call.class_name, created);
  bind_target(ctx, call, created);
}

// Creates no table; at most it binds the variable, and an earlier binding stays. For a library
// call whose signature has a parent, the existing class must be that parent or a subclass of it.
void existing_path_class(AnalysisContext& ctx, const ClassCall& call, TableIndex existing) {
  if (call.chained || !call.target || ctx.class_variables.contains(*call.target)) return;
  const std::optional<TableIndex> parent = call.signature.parent;
  const bool binds =
      !call.library_pattern || !parent || existing == *parent || is_subclass_of(ctx, existing, *parent);
  if (binds) ctx.class_variables.insert_or_assign(*call.target, existing);
}

}  // namespace

void create_defclass_class(AnalysisContext& ctx, const ClassCall& call) {
  // The pointer leads into ctx.classes, which the helpers insert into, so they get the index by
  // value.
  const TableIndex* existing = ctx.classes.get(call.class_name);
  if (!existing) {
    new_class(ctx, call);
  } else if (call.form == ClassCall::Form::Plain) {
    recreated_class(ctx, call, *existing);
  } else {
    existing_path_class(ctx, call, *existing);
  }
}

}  // namespace orvane::engine::analysis::ir
