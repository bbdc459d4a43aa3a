// Pulling the few wanted members out of a downloaded JSON answer with the strict
// cursor: anything unwanted is skipped, every container counts against the nesting limit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/config/report/json_cursor.hpp"

namespace orvane::stub_gen {

// A string value, or nothing when the value is of another kind (then skipped).
inline std::optional<std::string> json_string_or_skip(engine::config::json::Cursor& cursor) {
  if (cursor.skip_white_space() == '"') return cursor.parse_string();
  cursor.skip_value(true);
  return std::nullopt;
}

// At a value: when it is an object, `on_member(key)` hears each key and must
// consume its value; true then. Any other value is skipped; false then.
template <class OnMember>
bool json_each_member(engine::config::json::Cursor& cursor, OnMember&& on_member) {
  if (cursor.skip_white_space() != '{') {
    cursor.skip_value(true);
    return false;
  }
  cursor.enter_container();
  cursor.eat();
  bool first = true;
  while (cursor.has_next_key(first)) {
    const std::string key = cursor.parse_string();
    cursor.parse_object_colon();
    on_member(std::string_view(key));
  }
  cursor.end_map();
  cursor.leave_container();
  return true;
}

// The same for an array: `on_element()` must consume each element.
template <class OnElement>
bool json_each_element(engine::config::json::Cursor& cursor, OnElement&& on_element) {
  if (cursor.skip_white_space() != '[') {
    cursor.skip_value(true);
    return false;
  }
  cursor.enter_container();
  cursor.eat();
  bool first = true;
  while (cursor.has_next_element(first)) on_element();
  cursor.end_seq();
  cursor.leave_container();
  return true;
}

}  // namespace orvane::stub_gen
