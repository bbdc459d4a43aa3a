// Byte positions of every value of a JSON text, found by a tolerant scan that
// is independent of the strict reader.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/config/report/setting_path.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::config {

struct ValuePosition {
  std::optional<syntax::TextRange> key_range;  // quotes included
  SettingPath path;
  syntax::TextRange value_range;
};

// Records in completion order (each value before its container). A text the
// scan cannot follow only leaves the later positions unknown.
std::vector<ValuePosition> scan_value_positions(std::string_view text);

}  // namespace orvane::engine::config
