// The members of a table listed for display.
#include "engine/analysis/queries/table_listing.hpp"

#include <algorithm>

#include "engine/analysis/queries/field_origin.hpp"
#include "engine/analysis/queries/type_text.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Fields that share a declaring class while the listing is built; `declaring` is the first table
// met for that class and is the one used to order the group.
struct Group {
  TableIndex declaring;
  std::vector<ListedField> fields;
};

// With `viewers`, a field stays only when they may see it from `table`; its name counts
// as seen either way.
std::vector<ListedField> collect(const AnalysisData& data, TableIndex table, StringSet& seen,
                                 const std::span<const std::optional<TableIndex>>* viewers) {
  // The table comes first and its direct parents follow, each once, so its own fields claim their
  // names before inherited ones. Grandparents are not walked here.
  std::vector<TableIndex> chain{table};
  for (const TableIndex parent : data.table(table).parents)
    if (std::find(chain.begin(), chain.end(), parent) == chain.end()) chain.push_back(parent);
  // The type recorded for the table may name another table; the fields the file adds to that one
  // are listed in full as well.
  std::optional<TableIndex> designated;
  if (const std::optional<core::ValueType> own_type = table_type_of(data, core::ValueType::table(table)))
    designated = own_type->table_index();

  std::vector<Group> groups;
  auto add = [&](const std::string& name, TableIndex declaring, const FieldInfo& field) {
    // The name is claimed before the visibility test, so a field the viewers may not see also
    // hides a parent's field of the same name instead of letting that one show through.
    if (!seen.insert(name).second) return;
    if (viewers && !access_allowed(data, field.visibility, table, *viewers)) return;
    // Groups are matched by class rather than by index, so the fields of two tables that declare
    // one class end up together.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const Group& g) { return same_class(data, g.declaring, declaring); });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{declaring, {}});
    // Stores the address of the field inside the analysis data, so a listing must not outlive that
    // data or a change to its field maps.
    group->fields.push_back(ListedField{name, declaring, &field});
  };
  for (const TableIndex current : chain) {
    const auto overlay_entry = data.field_overlay.find(current);
    const FieldMap* overlay = overlay_entry == data.field_overlay.end() ? nullptr : &overlay_entry->second;
    // Added fields of the other parents are not listed as new entries; below, they can still
    // replace a parent's own field of the same name.
    if (overlay && (current == table || current == designated))
      for (const auto& [name, field] : *overlay) add(name, current, field);
    for (const auto& [name, own] : data.table(current).fields) {
      const FieldInfo* shown = &own;
      if (overlay)
        if (const FieldInfo* replaced = overlay->find(name)) shown = replaced;
      // A name already taken would be refused by `add` as well; testing here spares the search for
      // its origin table.
      if (seen.contains(name)) continue;
      add(name, field_origin_table(data, current, name, *shown), *shown);
    }
  }
  std::vector<ListedField> out;
  for (Group& group : groups) {
    // Sorting waits until every table has been walked, since a later table may still add to an
    // earlier group.
    order_table_fields(data, group.declaring, group.fields);
    for (ListedField& field : group.fields) out.push_back(std::move(field));
  }
  return out;
}

}  // namespace

std::vector<ListedField> table_display_fields(const AnalysisData& data, TableIndex table, StringSet& seen) {
  return collect(data, table, seen, nullptr);
}

std::vector<std::string> table_member_lines(const AnalysisData& data, std::span<const TableIndex> tables,
                                            std::span<const std::optional<TableIndex>> viewers) {
  // One set serves all the tables, which is what keeps a later table from repeating a name; `docs`
  // grows in step with `lines`, so an index fits both.
  StringSet seen;
  std::vector<std::string> lines;
  std::vector<std::optional<std::string>> docs;
  for (const TableIndex table : tables) {
    const bool show_constants = data.table(table).kind != model::TABLE_NOT_ENUM;
    for (const ListedField& entry : collect(data, table, seen, &viewers)) {
      lines.push_back(class_field_line(data, "  ", entry.name, *entry.field, show_constants, 0));
      docs.push_back(field_doc(data, entry.declaring, entry.name));
    }
  }
  // The comma is added before the documentation, because text after "--" is a comment: a line
  // reads `  x: number, -- width`, and the last one has no comma.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i + 1 < lines.size()) lines[i] += ",";
    if (docs[i]) lines[i] += " -- " + *docs[i];
  }
  return lines;
}

std::optional<std::string> field_doc(const AnalysisData& data, TableIndex table, std::string_view name) {
  // An added record without a description does not end the search; the table's own field of that
  // name is asked next.
  if (const auto overlay = data.field_overlay.find(table); overlay != data.field_overlay.end())
    if (const FieldInfo* added = overlay->second.find(name); added && added->description) return added->description;
  if (const FieldInfo* own = data.table(table).fields.find(name)) return own->description;
  return std::nullopt;
}

}  // namespace orvane::engine::analysis::queries
