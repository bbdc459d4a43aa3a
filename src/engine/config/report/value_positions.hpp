// Byte positions of every value of a JSON text, found by a tolerant scan that
// is independent of the strict reader. Paths are interned in a trie, so equal
// paths share one node and memory stays linear in the text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/config/report/setting_path.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::config {

struct ValuePosition {
  std::optional<syntax::TextRange> key_range;  // quotes included
  std::uint32_t path_node = 0;                 // 0: the top-level value's empty path
  syntax::TextRange value_range;
};

class ValuePositions {
 public:
  ValuePositions();

  // Records in completion order (each value before its container).
  const std::vector<ValuePosition>& records() const { return records_; }
  SettingPath path_of(std::uint32_t node) const;
  // The first record whose path equals `path`, segment by segment.
  const ValuePosition* first_with_path(const SettingPath& path) const;

  // Building (the scan).
  std::uint32_t child(std::uint32_t parent, const SettingPathSegment& segment);
  std::uint32_t parent(std::uint32_t node) const { return nodes_[node].parent; }
  void add(ValuePosition record);

 private:
  struct Node {
    std::uint32_t parent;
    SettingPathSegment segment;
  };
  static std::string child_key(std::uint32_t parent, const SettingPathSegment& segment);

  std::vector<Node> nodes_;
  std::vector<std::int64_t> first_record_;  // per node, -1 when none
  std::unordered_map<std::string, std::uint32_t> children_;
  std::vector<ValuePosition> records_;
};

// A text the scan cannot follow only leaves the later positions unknown.
ValuePositions scan_value_positions(std::string_view text);

}  // namespace orvane::engine::config
