// The file's own class-field writes merged the way other files see them: a class field
// that other workspace files also write takes, in this file too, the type the
// cross-file merge gives it.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/class_field_values.hpp"
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ValueType;
using FieldWriteKey = std::pair<TableIndex, std::string>;

// Groups the harvested writes by table and field, merges each group with the field's present type,
// and stores a changed result on the tables that carry the field. retype collects the changed
// fields in touched_, and run invalidates their readers after the last group.
class OwnClassFieldWrites {
 public:
  explicit OwnClassFieldWrites(AnalysisContext& ctx) : ctx_(ctx), hooks_(hooks_of(ctx)) {}

  void run() {
    std::map<FieldWriteKey, std::vector<HarvestFieldWrite>> groups;
    for (HarvestFieldWrite& write : hooks_.harvest_field_writes(ctx_)) {
      // The key copies the name before the write is moved on the next line. Writes to different
      // tables whose field values stand for the same class table share a key and are merged
      // together.
      FieldWriteKey key{key_table(write.table, write.field_name), write.field_name};
      groups[std::move(key)].push_back(std::move(write));
    }
    for (const auto& [key, writes] : groups) merge_group(writes);
    // Readers are invalidated once, after all groups, and not at all when no field changed.
    if (!touched_.empty()) invalidate_field_readers(ctx_, touched_, {});
  }

 private:
  // The shared class table a class-field value stands for, else the table itself.
  TableIndex key_table(TableIndex table, const std::string& name) const {
    const FieldInfo* field = table_field(ctx_, table, name);
    if (!field) return table;
    return class_field_value_table(ctx_, field->value_expr).value_or(table);
  }

  // The store's class field the writes extend, when workspace files may type it.
  bool open_for_files(const std::string& class_name, const std::string& name) const {
    if (!ctx_.shared) return false;
    const auto cls = ctx_.shared->classes.find(class_name);
    if (cls == ctx_.shared->classes.end()) return false;
    const TableIndex shared = cls->second;
    // The position indexes the shared tables directly below, so the index must be a shared one and
    // within their length.
    if (!shared.is_global() || shared.position() >= ctx_.shared->tables.len()) return false;
    const FieldInfo* field = ctx_.shared->tables.get(shared.position()).fields.find(name);
    return field && hooks_.shared_field_open_for_files(ctx_, *field, class_name, name);
  }

  void merge_group(const std::vector<HarvestFieldWrite>& writes) {
    if (writes.empty()) platform::invariant_stop("a harvested field group holds a write");
    // The first write speaks for its group: its table and class name are used for the checks, not
    // the table in the group's key.
    const HarvestFieldWrite& first = writes.front();
    const TableIndex table = first.table;
    const std::string& name = first.field_name;
    const FieldInfo* field = table_field(ctx_, table, name);
    if (!field || field->description) return;
    const std::optional<TableIndex> class_table = class_field_value_table(ctx_, field->value_expr);
    // A field already typed by its writers, as retype marks it, is not merged again.
    if (field_typed_by_writers(ctx_, table, name)) return;
    if (!class_table && field_value_has_substitute(ctx_, field->value_expr)) return;
    if (!open_for_files(first.class_name, name)) return;

    // The present type is both an input to the merge and the value its result is compared with, so
    // a field without one is left alone.
    const std::optional<ValueType> own = member_type_of_type(ctx_, ValueType::table(table), name);
    if (!own) return;
    FieldWriteAccumulation accumulation;
    for (const HarvestFieldWrite& write : writes) {
      const std::optional<ValueType> written = resolve_expr(ctx_, write.value);
      // A write whose value has no type, or for which the hook gives none, adds nothing; the other
      // writes of the group still count.
      if (!written) continue;
      std::optional<ValueType> stored = hooks_.harvest_written_type(ctx_, written->widen_literals());
      if (stored) accumulation.add(write.writer_key, write.range_start, write.range_end, std::move(*stored));
    }
    ValueType merged = hooks_.harvest_class_fields(ctx_, accumulation, *own);
    if (merged == *own) return;
    for (TableIndex target : targets(table, name, class_table)) retype(target, name, merged);
  }

  // The table itself, then for a class-field value every table of the class whose
  // field is one too: the class table, then the file's tables that stand for it.
  std::vector<TableIndex> targets(TableIndex table, const std::string& name,
                                  std::optional<TableIndex> class_table) const {
    // The written table comes first and duplicates are dropped. For table 5 with class table 2,
    // whose overrides are 5 and 8, the list is 5, 2, 8, provided the field is a class-field value
    // on 2 and 8.
    std::vector<TableIndex> out{table};
    if (!class_table) return out;
    auto add = [&](TableIndex t) {
      const FieldInfo* field = table_field(ctx_, t, name);
      if (!field || !class_field_value_table(ctx_, field->value_expr)) return;
      if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    };
    add(*class_table);
    if (auto overrides = ctx_.resolve.class_overrides.find(*class_table); overrides != ctx_.resolve.class_overrides.end())
      for (TableIndex t : overrides->second) add(t);
    return out;
  }

  FieldInfo* own_field_mut(TableIndex table, const std::string& name) {
    // A shared table is not changed itself: its field is looked up in this file's overlay. Without
    // an overlay entry the result is null and retype skips the table.
    if (!table.is_global()) return ctx_.table_mut(table).fields.find(name);
    auto overlay = ctx_.field_overlay.find(table);
    return overlay == ctx_.field_overlay.end() ? nullptr : overlay->second.find(name);
  }

  void retype(TableIndex table, const std::string& name, const ValueType& merged) {
    FieldInfo* field = own_field_mut(table, name);
    // merge_group checked the description on the first table alone, so it is tested again for each
    // target.
    if (!field || field->description) return;
    field->ty = merged;
    note_field_typed_by_writers(ctx_, table, name);
    touched_.emplace(table, name);
  }

  AnalysisContext& ctx_;
  const ResolveHooks& hooks_;
  TableFieldSet touched_;
};

}  // namespace

void merge_own_class_field_writes(AnalysisContext& ctx) { OwnClassFieldWrites(ctx).run(); }

}  // namespace orvane::engine::analysis::resolve
