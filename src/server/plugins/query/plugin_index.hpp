// PluginIndex: the per-variable lookups (field reads, calls, writes, comparisons) that the
// analysis does not keep, built in one pass over a snapshot.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/model/maps.hpp"

namespace orvane::server::plugins::query {

class PluginSnapshot;

// A 64-bit mix: positions are dense small integers, which the identity hash would pile
// into runs of neighbouring buckets.
struct PositionHash {
  std::size_t operator()(std::uint64_t key) const noexcept {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
  }
};

using PositionList = std::vector<std::uint64_t>;
using PositionMap = std::unordered_map<std::uint64_t, PositionList, PositionHash>;

// Every list holds positions in ascending order without repeats.
struct PluginIndex {
  PositionMap reads_by_symbol;
  PositionMap calls_by_symbol;
  PositionMap writes_by_table;
  engine::analysis::model::StringMap<PositionList> writes_by_name;
  PositionMap comparisons_by_symbol;
};

PluginIndex build_plugin_index(const PluginSnapshot& snapshot);

// The symbol id when the expression at `position` lies in the file's list and is a plain
// reference (a narrowing view is none), else nothing.
std::optional<std::uint64_t> referenced_symbol(const PluginSnapshot& snapshot, std::uint64_t position) noexcept;

// The list under `key`, or an empty one.
std::span<const std::uint64_t> positions_under(const PositionMap& map, std::uint64_t key) noexcept;
std::span<const std::uint64_t> positions_under(const engine::analysis::model::StringMap<PositionList>& map,
                                               std::string_view key) noexcept;

}  // namespace orvane::server::plugins::query
