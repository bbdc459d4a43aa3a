// The multi-line block of a class or an intersection of classes.
#include "engine/analysis/queries/type_block_text.hpp"

#include <algorithm>

#include "engine/analysis/queries/table_listing.hpp"
#include "engine/analysis/queries/type_text.hpp"
#include "engine/analysis/table_hierarchy.hpp"

namespace orvane::engine::analysis::queries {

using core::TypeKind;
using core::ValueType;

namespace {

// Another table of the list derives from this one.
bool is_ancestor_of_another(const AnalysisData& data, TableIndex table, std::span<const TableIndex> tables) {
  // The table itself is left out, so it cannot count as its own ancestor. Two tables that derive
  // from each other are both reported as ancestors.
  return std::any_of(tables.begin(), tables.end(),
                     [&](TableIndex other) { return other != table && is_subclass_of(data, other, table); });
}

bool is_anonymous_field_table(const TableInfo& table) {
  return !table.name && !table.value_type && !table.fields.empty();
}

// The hidden-in-intersections set alone: the store's per-table flag is not consulted here.
bool in_name_id_set(const AnalysisData& data, TableIndex table) {
  return data.shared && data.store().has_symbol_name_id(table);
}

// Without member lines the header stands alone, with no empty braces after it.
std::string block(std::string header, const std::vector<std::string>& lines) {
  if (lines.empty()) return header;
  std::string text = std::move(header) + " {\n";
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\n" : "") + lines[i];
  return text + "\n}";
}

std::string intersection_block(const AnalysisData& data, const ValueType& type,
                               std::span<const std::optional<TableIndex>> viewers) {
  // Nested intersections are opened first, so tables inside them take part in the ancestor tests
  // and contribute member lines.
  const std::vector<ValueType> members = flatten_intersection(type.members());
  std::vector<TableIndex> tables;
  for (const ValueType& m : members)
    if (m.is(TypeKind::Table) && m.table_index()) tables.push_back(*m.table_index());
  // With no table to list there is no block to build, so the type is written on one line.
  if (tables.empty()) return type_to_text(data, type, 0);

  // Tables that derive from each other are all ancestors of another: rather than an empty
  // header, such members are named after all, then (when every member is an anonymous
  // field table) every member.
  auto header_of = [&](bool skip_ancestors, bool skip_anonymous) {
    std::string header;
    for (const ValueType& m : members) {
      // The skips apply to tables with an index; other members, such as a function type, are named
      // in every pass.
      if (m.is(TypeKind::Table) && m.table_index()) {
        const TableIndex id = *m.table_index();
        if (skip_ancestors && is_ancestor_of_another(data, id, tables)) continue;
        if (skip_anonymous && is_anonymous_field_table(data.table(id))) continue;
      }
      if (!header.empty()) header += " & ";
      // Depth 1 makes a named table write just its name; depth 0 would expand its fields inside
      // the header.
      header += type_to_text(data, m, 1);
    }
    return header;
  };
  // With Dog derived from Animal, `Animal & Dog` gets the header "Dog", yet Animal's fields still
  // appear in the member lines.
  std::string header = header_of(true, true);
  if (header.empty()) header = header_of(false, true);
  if (header.empty()) header = header_of(false, false);

  std::vector<TableIndex> ordered;
  // The order decides which field wins, since table_member_lines shows a name for the first table
  // that has it: a derived table's version must come before its ancestor's. The two passes keep
  // the members' order within each half.
  std::copy_if(tables.begin(), tables.end(), std::back_inserter(ordered),
               [&](TableIndex t) { return !is_ancestor_of_another(data, t, tables); });
  std::copy_if(tables.begin(), tables.end(), std::back_inserter(ordered),
               [&](TableIndex t) { return is_ancestor_of_another(data, t, tables); });
  // The partition must be stable, or the derived-before-ancestor order just built would be lost
  // within each part.
  std::stable_partition(ordered.begin(), ordered.end(), [&](TableIndex t) { return !in_name_id_set(data, t); });
  return block(std::move(header), table_member_lines(data, ordered, viewers));
}

}  // namespace

std::string type_block_text(const AnalysisData& data, const ValueType& type,
                            std::span<const std::optional<TableIndex>> viewers) {
  if (type.is(TypeKind::Intersection)) return intersection_block(data, type, viewers);
  if (type.is(TypeKind::Table) && type.table_index()) {
    const TableIndex id = *type.table_index();
    const TableInfo& table = data.table(id);
    // A table without a name has no header to put before a block and goes to the plain type text
    // below.
    if (table.name) {
      const auto extra = data.field_overlay.find(id);
      // Having parents is enough to try the listing, even if it then turns out empty; `block`
      // returns the bare name in that case.
      const bool has_members = !table.fields.empty() || !table.parents.empty() ||
                               (extra != data.field_overlay.end() && !extra->second.empty());
      if (!has_members) return *table.name;
      // A one-element array lets the single table pass as a span; it has to live until the call
      // returns.
      const TableIndex one[] = {id};
      return block(*table.name, table_member_lines(data, one, viewers));
    }
  }
  return type_to_text(data, type, 0);
}

}  // namespace orvane::engine::analysis::queries
