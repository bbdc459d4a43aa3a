// Low-level strict JSON scanning over a text: white space, strings, numbers,
// literals, iterative skipping, and errors placed by line and column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/config/report/raw_config.hpp"

namespace orvane::engine::config::json {

// Thrown inside the reader only; read_raw_config turns it into a result.
struct ReaderFailure {
  JsonReadError error;
  bool positioned = true;  // false: take the place where it is caught
};

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  std::string_view text() const { return text_; }
  std::size_t index() const { return index_; }

  // Skips space, tab, LF and CR; the next byte, or nothing at the end.
  std::optional<char> skip_white_space();
  std::optional<char> peek() const {
    if (index_ < text_.size()) return text_[index_];
    return std::nullopt;
  }
  void eat() { ++index_; }

  // Error placed at the last consumed byte.
  [[noreturn]] void fail_here(std::string message) const;
  // Error placed at the next (unconsumed) byte.
  [[noreturn]] void fail_peek(std::string message) const;
  // A data error whose place is fixed by the caller (see fix_position).
  [[noreturn]] static void fail_data(std::string message);
  // Gives a data error without place the place of the last consumed byte.
  void fix_position(ReaderFailure& failure) const;

  // At a '"': reads and decodes the string.
  std::string parse_string();
  // Expects the rest of a literal after its first byte.
  void parse_ident(std::string_view rest);
  // At a value's first byte: consumes a scalar and describes it the way type
  // errors name it; containers are described without being consumed.
  std::string describe_unexpected();
  [[noreturn]] void fail_invalid_type(std::string_view expected);

  // After an element or at the first one: true when another element follows.
  bool has_next_element(bool& first);
  bool has_next_key(bool& first);
  void parse_object_colon();
  void end_seq();
  void end_map();
  // After the document's value: nothing but white space may follow.
  void end_text();

  // Skips one well-formed value without building anything. With
  // `depth_limited`, containers count against the nesting limit.
  void skip_value(bool depth_limited);

  // Nesting bookkeeping: enter before eating '[' or '{'.
  void enter_container();
  void leave_container() { ++remaining_depth_; }

 private:
  std::string number_text_and_kind(bool& is_integer);
  std::string number_found_text(const std::string& num, bool is_integer) const;
  JsonReadError make_error(std::string message, std::size_t index) const;
  std::uint32_t parse_hex4();

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = JSON_NESTING_LIMIT;
};

}  // namespace orvane::engine::config::json
