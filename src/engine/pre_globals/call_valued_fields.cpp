// Call-valued fields of the stub build: the recorded calls typed by their return types.
#include "engine/pre_globals/call_valued_fields.hpp"

#include <utility>

#include "engine/pre_globals/call_types.hpp"

namespace orvane::engine::pre_globals {

void settle_call_valued_fields(StubStoreBuilder& builder) {
  const PendingCallFields pending = std::exchange(builder.pending_call_fields, {});
  model::PreResolvedGlobals& store = builder.store;
  for (const PendingCallField& record : pending) {
    if (record.table_index >= store.tables.len()) continue;
    const model::FieldInfo* field = store.tables.get(record.table_index).fields.find(record.field);
    if (!field || field->value_expr != record.expr) continue;
    std::optional<core::ValueType> type = call_return_type(builder, record.call.callee, record.call.arg_paths);
    if (!type) continue;
    const bool table_reference = type->is(core::TypeKind::Table) && type->table_index().has_value();
    std::optional<core::ValueType> field_type;
    if (table_reference) field_type = *type;
    const ExprId constant = push_constant(store.exprs, std::move(*type));
    model::FieldInfo* target = store.tables.get_mut(record.table_index).fields.find(record.field);
    if (!target) continue;
    target->value_expr = constant;
    target->ty = std::move(field_type);
    target->annotation.reset();
  }
}

}  // namespace orvane::engine::pre_globals
