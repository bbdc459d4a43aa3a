// The order in which a table's fields are listed.
#include "engine/analysis/queries/field_order.hpp"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/path_key.hpp"
#include "engine/analysis/queries/field_origin.hpp"
#include "engine/analysis/queries/other_file_path.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Component lists in byte order, a proper prefix first; the same components as the
// path key compares, so paths equal as keys compare equal here.
std::strong_ordering compare_paths(std::string_view a, std::string_view b) {
  // Comparing whole components differs from comparing raw strings: "ui/b" sorts before "ui-x/a"
  // because "ui" is a prefix of "ui-x", although the byte '-' is smaller than '/'.
  std::vector<std::string_view> xs, ys;
  core::for_each_path_component(a, [&](std::string_view part) { xs.push_back(part); });
  core::for_each_path_component(b, [&](std::string_view part) { ys.push_back(part); });
  return std::lexicographical_compare_three_way(xs.begin(), xs.end(), ys.begin(), ys.end());
}

// An absent path is the analysed file.
bool same_file(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // When either path is absent they match only if both are; the key comparison needs two real
  // paths.
  if (!a || !b) return !a && !b;
  return core::path_key_equal(*a, *b);
}

// The defaults describe a field whose place is unknown: group 2, with equal site, path and offset,
// so such fields are ordered by name alone. Group 0 is a field in a declaring file, group 1 a
// field in another file; site varies only within group 0.
struct SortKey {
  std::uint8_t group = 2;
  std::size_t site = 0;
  std::string path;
  TextSize offset = 0;
};

// Where the class is declared, each place as other_file_path leaves it.
std::vector<std::optional<std::string>> declaration_files(const AnalysisData& data, const std::string& name) {
  std::vector<std::optional<std::string>> files;
  // The store is read only when shared data exists. With no sites returned, no field can reach
  // group 0.
  if (!data.shared) return files;
  const std::span<const core::ExternalLocation> sites = data.store().class_sites(name);
  if (!sites.empty()) {
    for (const core::ExternalLocation& site : sites) files.push_back(other_file_path(data, site.path));
    return files;
  }
  // The single recorded location counts only when the site list is empty.
  if (const core::ExternalLocation* single = data.store().class_locations.lookup(name))
    files.push_back(other_file_path(data, single->path));
  return files;
}

}  // namespace

void order_table_fields(const AnalysisData& data, TableIndex table, std::vector<ListedField>& entries) {
  const std::optional<std::string>& class_name = data.table(table).name;
  if (!class_name) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ListedField& a, const ListedField& b) { return a.name < b.name; });
    return;
  }
  const std::vector<std::optional<std::string>> declared = declaration_files(data, *class_name);
  // Stands in for the absent path of the analysed file, so its fields sort by path among those of
  // other files.
  const std::string this_file = data.current_path.value_or(std::string());
  std::vector<std::pair<SortKey, std::size_t>> keyed;
  keyed.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SortKey key;
    const ListedField& entry = entries[i];
    // The record is dereferenced here, so for a class table each entry must carry a non-null
    // field.
    if (const std::optional<FieldDefinitionLocation> at =
            field_definition_location(data, table, entry.name, *entry.field)) {
      key.group = 1;
      key.path = at->path.value_or(this_file);
      key.offset = at->offset;
      // The first matching site wins: with sites in files A, B, A, a field defined in A gets site
      // 0.
      for (std::size_t site = 0; site < declared.size(); ++site)
        if (same_file(at->path, declared[site])) {
          key.group = 0;
          key.site = site;
          break;
        }
    }
    keyed.emplace_back(std::move(key), i);
  }
  // The keys are sorted, not the entries, because the comparator reads names through the stored
  // indexes; the entries must stay in place until sorting ends.
  std::sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
    const SortKey& a = x.first;
    const SortKey& b = y.first;
    if (a.group != b.group) return a.group < b.group;
    if (a.site != b.site) return a.site < b.site;
    if (const std::strong_ordering by_path = compare_paths(a.path, b.path); by_path != 0) return by_path < 0;
    if (a.offset != b.offset) return a.offset < b.offset;
    const std::string& na = entries[x.second].name;
    const std::string& nb = entries[y.second].name;
    if (na != nb) return na < nb;
    // The input index makes the order total, so the result is deterministic even though std::sort
    // is not stable.
    return x.second < y.second;
  });
  std::vector<ListedField> ordered;
  ordered.reserve(entries.size());
  // Each index occurs once in the keys, so no entry is moved from twice.
  for (const auto& [key, index] : keyed) ordered.push_back(std::move(entries[index]));
  entries = std::move(ordered);
}

}  // namespace orvane::engine::analysis::queries
