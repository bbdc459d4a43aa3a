// Field-owner search and the field store of the deferred lookups.
#include "engine/analysis/deferred/owner_search.hpp"

#include <algorithm>
#include <utility>

#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {

using model::ExprId;
using model::FieldInfo;
using model::TableIndex;

namespace {

// The field in the table's own map (a store table's shared record, never the overlay).
const FieldInfo* owner_record_field(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  return ctx.table(table).fields.find(name);
}

bool owner_overlay_holds(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  auto it = ctx.field_overlay.find(table);
  return it != ctx.field_overlay.end() && it->second.contains(name);
}

std::optional<TableIndex> owner_mirror_of(const AnalysisContext& ctx, TableIndex table) {
  auto it = ctx.ir.stub_table_links.find(table);
  if (it == ctx.ir.stub_table_links.end()) return std::nullopt;
  return it->second;
}

// Only other files write the field: its value and every further definition are store ids.
bool owner_field_written_elsewhere(const FieldInfo& field) {
  return field.value_expr.is_global() &&
         std::all_of(field.other_exprs.begin(), field.other_exprs.end(), [](ExprId e) { return e.is_global(); });
}

}  // namespace

bool table_has_field(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  if (table.is_global() && owner_overlay_holds(ctx, table, name)) return true;
  return owner_record_field(ctx, table, name) != nullptr;
}

std::optional<FieldOwnerRecord> find_field_owner_record(const AnalysisContext& ctx, TableIndex table,
                                                        std::string_view name) {
  std::optional<TableIndex> owner;
  if (table_has_field(ctx, table, name)) {
    owner = table;
  } else {
    for (TableIndex parent : ctx.table(table).parents) {
      if (table_has_field(ctx, parent, name)) {
        owner = parent;
        break;
      }
    }
  }
  if (!owner) return std::nullopt;
  FieldOwnerRecord found{*owner, std::nullopt};
  // A store owner whose overlay holds the field was already written by this file.
  if (owner->is_global() && owner_overlay_holds(ctx, *owner, name)) return found;
  if (const FieldInfo* field = owner_record_field(ctx, *owner, name)) found.record = *field;
  return found;
}

std::optional<TableIndex> find_field_owner(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const std::optional<TableIndex> mirror = table.is_global() ? std::nullopt : owner_mirror_of(ctx, table);
  if (const FieldInfo* field = owner_record_field(ctx, table, name)) {
    if (table.is_global() || !owner_field_written_elsewhere(*field)) return table;
    // An own field that only carries a store value belongs to the mirror holding that value.
    if (mirror) {
      const FieldInfo* mirrored = owner_record_field(ctx, *mirror, name);
      if (mirrored && mirrored->value_expr == field->value_expr) return mirror;
    }
  } else if (mirror && owner_record_field(ctx, *mirror, name)) {
    return mirror;
  }
  for (TableIndex parent : ctx.table(table).parents) {
    if (owner_record_field(ctx, parent, name)) return parent;
  }
  return std::nullopt;
}

void store_field_type(AnalysisContext& ctx, TableIndex table, std::string_view name, core::ValueType type) {
  if (table.is_global()) {
    const FieldInfo* shared = owner_record_field(ctx, table, name);
    if (!shared) platform::invariant_stop("no entry found for key");
    FieldInfo copy = *shared;
    copy.ty = std::move(type);
    ctx.field_overlay[table].insert_or_assign(name, std::move(copy));
    return;
  }
  const FieldInfo* own = owner_record_field(ctx, table, name);
  if (!own) return;
  if (ctx.addon_namespace_tables.contains(table)) {
    // The add-on namespace table's readers in this file see the stand-in's first write too.
    const std::optional<TableIndex> addon = ctx.addon_table ? ctx.addon_table : ctx.store().addon_table_idx;
    if (addon && addon->is_global() && !owner_overlay_holds(ctx, *addon, name)) {
      const FieldInfo* addon_field = owner_record_field(ctx, *addon, name);
      if (addon_field && addon_field->value_expr == own->value_expr) {
        FieldInfo copy = *addon_field;
        copy.ty = type;
        ctx.field_overlay[*addon].insert_or_assign(name, std::move(copy));
      }
    }
  }
  if (FieldInfo* field = ctx.table_mut(table).fields.find(name)) field->ty = std::move(type);
}

}  // namespace orvane::engine::analysis::deferred
