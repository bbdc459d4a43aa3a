// What type resolution leaves for later readers (ResolveResult) and its own
// working state (ResolveState, dropped by into_result).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis {

namespace resolve {
class ResolveHooks;
}  // namespace resolve

struct DependencyFile {
  std::string path;
  std::uint8_t tag = 0;
  friend bool operator==(const DependencyFile&, const DependencyFile&) = default;
};
// Keyed by the file's text (the build sets the keys), so equal texts iterate the set alike.
struct DependencyFileHash {
  std::uint64_t key0 = 0;
  std::uint64_t key1 = 0;
  std::size_t operator()(const DependencyFile& f) const noexcept {
    return core::hash_id_pair(core::path_key_hash(f.path) ^ key0, (static_cast<std::uint64_t>(f.tag) * 31) ^ key1);
  }
};
struct DependencyFileEq {
  bool operator()(const DependencyFile& a, const DependencyFile& b) const noexcept {
    return a.tag == b.tag && core::path_key_equal(a.path, b.path);
  }
};

struct ResolveResult {
  // A reference's source offset to the version it was rebound to.
  model::OffsetMap<std::uint64_t> reference_rebinds;
  // Table to the parent that field lookups follow.
  model::IdMap<model::TableIndex, model::TableIndex> table_parent_links;
  // Shared table to the file's tables that override it.
  model::IdMap<model::TableIndex, std::vector<model::TableIndex>> class_overrides;
  model::IdMap<model::ExprId, core::ValueType> field_access_overrides;
  model::IdSet<model::TableIndex> late_keyed_tables;
  model::TableFieldSet mixin_typed_fields;
  // Writer files whose facts the resolution used.
  using DependencySet = std::unordered_set<DependencyFile, DependencyFileHash, DependencyFileEq>;
  DependencySet dependency_files;
  bool resolution_finished = false;
  // Per scope, the payload types of the event its handler was narrowed to (read by vararg values).
  model::IdMap<model::ScopeIndex, std::vector<core::ValueType>> scope_event_payloads;
};

struct ResolveState {
  // What resolution asks of the subsystems above it; none means the defaults.
  std::shared_ptr<const resolve::ResolveHooks> hooks;
  std::uint64_t resolve_expr_calls = 0;
  std::uint64_t resolve_depth = 0;
  std::uint64_t memo_generation = 0;
  // One flag per own expression while it is being resolved.
  std::vector<bool> expr_in_progress;
  bool late_phase_flag = false;
  bool final_propagation_active = false;
  // Event payload types by the caller's two keys (length-prefixed and joined).
  model::StringMap<std::vector<core::ValueType>> event_payload_memo;
};

}  // namespace orvane::engine::analysis
