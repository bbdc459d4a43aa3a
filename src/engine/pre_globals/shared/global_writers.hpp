// Writer maps of the workspace globals: for every global and global-table field whose
// stored type is still open, the workspace files that write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ids.hpp"
#include "core/open_map.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/global_lists.hpp"
#include "engine/pre_globals/shared/global_store_view.hpp"

namespace orvane::engine::annotations {
struct ExternalGlobal;
struct TableFieldKind;
}  // namespace orvane::engine::annotations

namespace orvane::engine::pre_globals::shared {

// One workspace file that writes (its path and source marker); two are the same writer when
// their paths are equal as paths (the marker takes no part). The store's own record, so the
// finished lists move into the store whole.
using WriterFile = model::WriterEntry;

struct WriterEntry {
  // At most one per path; sorted by path once collected.
  std::vector<WriterFile> writers;
  // Set when the write that created the entry went through the add-on namespace.
  bool in_addon_namespace = false;
  friend bool operator==(const WriterEntry&, const WriterEntry&) = default;
};

// Each key's writers, the entries in the order they were made: a flat list with an open
// index over it, where a node-based map paid an allocation and a hash walk per entry.
template <class Key>
class WriterMap {
 public:
  using value_type = std::pair<Key, WriterEntry>;

  void reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
  }
  // The key's entry; a new one takes the namespace flag.
  WriterEntry& entry(Key key, bool in_addon_namespace) {
    auto [at, added] = index_.insert(key, static_cast<std::uint32_t>(entries_.size()));
    if (added) return entries_.emplace_back(key, WriterEntry{{}, in_addon_namespace}).second;
    return entries_[at].second;
  }
  WriterEntry* find(Key key) {
    const std::uint32_t* at = index_.find(key);
    return at ? &entries_[*at].second : nullptr;
  }
  bool contains(Key key) const { return index_.contains(key); }
  const WriterEntry& at(Key key) const { return entries_.at(*index_.find(key)).second; }
  // Drops the entries of these keys (absent ones are passed over); the others keep their order.
  void erase_all(const std::vector<Key>& keys) {
    std::vector<bool> dropped;
    for (Key key : keys) {
      const std::uint32_t* at = index_.find(key);
      if (!at) continue;
      if (dropped.empty()) dropped.resize(entries_.size());
      dropped[*at] = true;
    }
    if (dropped.empty()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (!dropped[i]) {
        if (kept != i) entries_[kept] = std::move(entries_[i]);
        ++kept;
      }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
    index_ = {};
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.insert(entries_[i].first, static_cast<std::uint32_t>(i));
  }

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  auto begin() noexcept { return entries_.begin(); }
  auto end() noexcept { return entries_.end(); }
  auto begin() const noexcept { return entries_.begin(); }
  auto end() const noexcept { return entries_.end(); }

 private:
  std::vector<value_type> entries_;
  core::OpenMap<Key, std::uint32_t, core::IdHash> index_;
};

// Field value expression to its writers; global symbol to its writers.
using FieldWriters = WriterMap<ExprId>;
using GlobalWriters = WriterMap<SymbolIndex>;
// A writer read in place from its global: the path is copied only when a list takes it.
struct WriterRef {
  std::string_view path;
  std::uint8_t marker = 0;
};
// Writes of plain values that only join an entry another write created.
using PendingWrites = std::vector<std::pair<ExprId, WriterRef>>;

struct GlobalWriterMaps {
  FieldWriters field_writers;
  GlobalWriters global_writers;
};

GlobalWriterMaps collect_global_writers(const GlobalStoreView& view, const annotations::GlobalLists& globals);

// The recursive step over a table constructor's entries; the top-level call passes depth 0.
void collect_constructor_writers(const GlobalStoreView& view, TableIndex table,
                                 std::span<const annotations::TableFieldKind> entries, WriterRef writer,
                                 bool in_addon_namespace, FieldWriters& field_writers, PendingWrites& pending,
                                 std::uint32_t depth);

// True when the stored type of `name` (none when null) leaves room for what writers assign.
// Read in place: a copy of each field's type cost more than the test.
bool is_open_to_writers(const GlobalStoreView& view, std::string_view name, const core::ValueType* type);
inline bool is_open_to_writers(const GlobalStoreView& view, std::string_view name,
                               const std::optional<core::ValueType>& type) {
  return is_open_to_writers(view, name, type ? &*type : nullptr);
}

// True at the first field of the table that is not an open, untyped `any` placeholder.
bool has_settled_field(const GlobalStoreView& view, TableIndex table, const model::TableInfo& info);

}  // namespace orvane::engine::pre_globals::shared
