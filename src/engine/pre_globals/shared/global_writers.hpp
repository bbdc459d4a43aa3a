// Writer maps of the workspace globals: for every global and global-table field whose
// stored type is still open, the workspace files that write it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Field value expression to its writers; global symbol to its writers.
using FieldWriters = model::IdMap<ExprId, WriterEntry>;
using GlobalWriters = model::IdMap<SymbolIndex, WriterEntry>;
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

// True when the stored type of `name` leaves room for what writers assign.
bool is_open_to_writers(const GlobalStoreView& view, std::string_view name, const std::optional<core::ValueType>& type);

// True at the first field of the table that is not an open, untyped `any` placeholder.
bool has_settled_field(const GlobalStoreView& view, TableIndex table, const model::TableInfo& info);

}  // namespace orvane::engine::pre_globals::shared
