// AccessPath: a storage place named the way every file of a workspace reaches it, and the
// table-path map that gives unnamed tables such a path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/maps.hpp"

namespace orvane::engine::analysis::model {

// The element of a table: a value under a key that is not a constant string.
inline constexpr const char* ELEMENT_SEGMENT = "[]";

struct PathRoot {
  enum class Kind : std::uint8_t { Namespace = 0, Global = 1, NamedTable = 2 };
  Kind kind = Kind::Namespace;
  std::string name;  // empty for the namespace root

  static PathRoot namespace_root() { return {}; }
  static PathRoot global(std::string name) { return {Kind::Global, std::move(name)}; }
  static PathRoot named_table(std::string name) { return {Kind::NamedTable, std::move(name)}; }
  friend bool operator==(const PathRoot&, const PathRoot&) = default;
};

struct AccessPath {
  PathRoot root;
  std::vector<std::string> segments;
  friend bool operator==(const AccessPath&, const AccessPath&) = default;
};

enum class NoPathReason : std::uint8_t { Untyped = 0, FileLocal = 1, BuiltIn = 2, Unnamed = 3 };

// A path, or the reason why an access has none.
struct PathOutcome {
  std::optional<AccessPath> path;
  NoPathReason reason = NoPathReason::Untyped;

  static PathOutcome of(AccessPath path) { return {std::move(path), NoPathReason::Untyped}; }
  static PathOutcome none(NoPathReason reason) { return {std::nullopt, reason}; }
  friend bool operator==(const PathOutcome&, const PathOutcome&) = default;
};

// Table id to the path by which that unnamed table is first reached; one path per table.
using TablePathMap = IdMap<TableIndex, AccessPath>;

}  // namespace orvane::engine::analysis::model
