// Strict JSON scanning: white space, strings with escapes and surrogates,
// numbers, literals, iterative skipping and the nesting limit.
#include "engine/config/report/json_cursor.hpp"

#include <charconv>
#include <cstdio>
#include <vector>

#include "syntax/unicode.hpp"

namespace orvane::engine::config::json {
namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A string the way type errors quote it: double quotes, escapes for quotes,
// backslashes and control characters.
std::string quote_for_message(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
  return out;
}

// Shortest decimal form that reads back exactly, written without exponent
// and always with a decimal point ("100.0", "18446744073709552000.0").
std::string float_text(double v) {
  char buf[64];
  // Without a precision argument, to_chars writes the fewest digits that read back to the same
  // value. The code below only moves the decimal point.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  if (!sci.empty() && sci[0] == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exp = 0;
  // from_chars accepts a leading "-" but not a "+", so a plus sign is skipped along with the "e".
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
  const int n = static_cast<int>(digits.size());
  // 100 arrives as "1e+02": one digit and exponent 2, so two zeros are appended, giving "100.0".
  // 12.5 has digits "125" and exponent 1 and is cut after two digits. 0.05 has exponent -2 and
  // gets one zero after "0.".
  if (exp >= n - 1) {
    out += digits;
    out.append(static_cast<std::size_t>(exp - (n - 1)), '0');
    out += ".0";
  } else if (exp >= 0) {
    out += digits.substr(0, static_cast<std::size_t>(exp + 1));
    out.push_back('.');
    out += digits.substr(static_cast<std::size_t>(exp + 1));
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  }
  return out;
}

}  // namespace

JsonReadError Cursor::make_error(std::string message, std::size_t index) const {
  JsonReadError e;
  e.message = std::move(message);
  std::uint32_t line = 1, column = 0;
  // Clamping lets fail_peek pass an index one past the end when the text has run out.
  const std::size_t end = index < text_.size() ? index : text_.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  // Lines count from 1. The column is the number of bytes, not characters, between the last line
  // feed and `index`.
  e.line = line;
  e.column = column;
  return e;
}

// For errors found after the offending byte was consumed; index_ is already past it, so the column
// includes it.
void Cursor::fail_here(std::string message) const {
  throw ReaderFailure{make_error(std::move(message), index_), true};
}

// For errors on a byte that was only looked at. Adding one counts that byte, so both helpers place
// the error on the same column for the same byte.
void Cursor::fail_peek(std::string message) const {
  throw ReaderFailure{make_error(std::move(message), index_ + 1), true};
}

// Thrown without a place; line and column stay unset until fix_position fills them in from a
// cursor.
void Cursor::fail_data(std::string message) {
  ReaderFailure f;
  f.error.message = std::move(message);
  f.error.data_error = true;
  f.positioned = false;
  throw f;
}

void Cursor::fix_position(ReaderFailure& failure) const {
  // The first position wins, so handlers further out can call this again without moving the error.
  // The position is the cursor's index at the time of the call.
  if (failure.positioned) return;
  JsonReadError placed = make_error(std::move(failure.error.message), index_);
  // make_error builds a fresh error, so the flag has to be carried over by hand.
  placed.data_error = failure.error.data_error;
  failure.error = std::move(placed);
  failure.positioned = true;
}

std::optional<char> Cursor::skip_white_space() {
  while (index_ < text_.size() && is_json_space(text_[index_])) ++index_;
  return peek();
}

// The caller has already consumed the first letter. What follows the word isn't checked: in
// "nullx" the "x" is left for the next read to refuse.
void Cursor::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= text_.size()) fail_here("EOF while parsing a value");
    char c = text_[index_++];
    if (c != expected) fail_here("expected ident");
  }
}

// Reads exactly four digits, so the value can't exceed 0xFFFF. "00e9" gives 14 * 16 + 9 = 233.
std::uint32_t Cursor::parse_hex4() {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    if (index_ >= text_.size()) fail_here("EOF while parsing a string");
    char c = text_[index_++];
    std::uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
    else fail_here("invalid escape");
    v = v * 16 + d;
  }
  return v;
}

// The cursor must stand on the opening quote, which is skipped unchecked; on return it is just
// after the closing one.
std::string Cursor::parse_string() {
  ++index_;  // opening quote
  std::string out;
  while (true) {
    if (index_ >= text_.size()) fail_here("EOF while parsing a string");
    // Copy the run of plain bytes in one step.
    std::size_t run = index_;
    while (run < text_.size()) {
      // The unsigned cast matters: where char is signed, bytes from 0x80 up would be negative and
      // taken for control characters.
      unsigned char c = static_cast<unsigned char>(text_[run]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++run;
    }
    out.append(text_.substr(index_, run - index_));
    index_ = run;
    if (index_ >= text_.size()) fail_here("EOF while parsing a string");
    unsigned char c = static_cast<unsigned char>(text_[index_]);
    if (c == '"') {
      ++index_;
      return out;
    }
    if (c < 0x20) {
      // Stepping over the byte first makes fail_here count it in the column.
      ++index_;
      fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    ++index_;  // backslash
    if (index_ >= text_.size()) fail_here("EOF while parsing a string");
    char e = text_[index_++];
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        std::uint32_t cp = parse_hex4();
        if (cp >= 0xDC00 && cp <= 0xDFFF) fail_here("lone trailing surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          const bool has_backslash = index_ < text_.size() && text_[index_] == '\\';
          const bool has_u = has_backslash && index_ + 1 < text_.size() && text_[index_ + 1] == 'u';
          if (!has_u) {
            if (index_ >= text_.size() || (has_backslash && index_ + 1 >= text_.size())) {
              index_ = text_.size();
              fail_here("EOF while parsing a string");
            }
            ++index_;
            fail_here("lone leading surrogate in hex escape");
          }
          index_ += 2;
          std::uint32_t lo = parse_hex4();
          if (lo < 0xDC00 || lo > 0xDFFF) fail_here("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        syntax::unicode::append_utf8(out, static_cast<char32_t>(cp));
        break;
      }
      default: fail_here("invalid escape");
    }
  }
}

// Checks the grammar and returns the number as written. No value is computed here, so the size is
// unlimited until number_found_text converts it.
std::string Cursor::number_text_and_kind(bool& is_integer) {
  const std::size_t start = index_;
  if (peek() == '-') ++index_;
  if (index_ >= text_.size()) fail_here("invalid number");
  char c = text_[index_++];
  if (c == '0') {
    // A zero can't be followed by another digit, so "01" is refused at the "1".
    if (auto p = peek(); p && is_digit(*p)) fail_peek("invalid number");
  } else if (c >= '1' && c <= '9') {
    while (auto p = peek()) {
      if (!is_digit(*p)) break;
      ++index_;
    }
  } else {
    fail_here("invalid number");
  }
  is_integer = true;
  if (peek() == '.') {
    ++index_;
    is_integer = false;
    auto p = peek();
    if (!p) fail_peek("EOF while parsing a value");
    if (!is_digit(*p)) fail_peek("invalid number");
    while ((p = peek()) && is_digit(*p)) ++index_;
  }
  if (auto p = peek(); p && (*p == 'e' || *p == 'E')) {
    ++index_;
    // An exponent alone makes the number a floating point one, so "1e2" isn't an integer.
    is_integer = false;
    if (auto s = peek(); s && (*s == '+' || *s == '-')) ++index_;
    if (index_ >= text_.size()) fail_here("invalid number");
    if (!is_digit(text_[index_++])) fail_here("invalid number");
    while ((p = peek()) && is_digit(*p)) ++index_;
  }
  return std::string(text_.substr(start, index_ - start));
}

// Scalars are consumed while naming them, but "[" and "{" are left unread, so the cursor ends
// after a scalar and in front of a container.
std::string Cursor::describe_unexpected() {
  auto c = skip_white_space();
  if (!c) fail_peek("EOF while parsing a value");
  switch (*c) {
    case 'n': ++index_; parse_ident("ull"); return "null";
    case 't': ++index_; parse_ident("rue"); return "boolean `true`";
    case 'f': ++index_; parse_ident("alse"); return "boolean `false`";
    case '"': return "string " + quote_for_message(parse_string());
    case '[': return "sequence";
    case '{': return "map";
    default: break;
  }
  if (*c != '-' && !is_digit(*c)) fail_peek("expected value");
  bool is_integer = false;
  std::string num = number_text_and_kind(is_integer);
  return number_found_text(num, is_integer);
}

std::string Cursor::number_found_text(const std::string& num, bool is_integer) const {
  const char* b = num.data();
  const char* e = num.data() + num.size();
  // Negative integers must fit 64 signed bits, others 64 unsigned bits. Larger ones fall through
  // to double: 18446744073709551616 is shown as 18446744073709552000.0.
  if (is_integer) {
    if (num[0] == '-') {
      std::int64_t v;
      auto r = std::from_chars(b, e, v);
      if (r.ec == std::errc() && r.ptr == e) return "integer `" + std::to_string(v) + "`";
    } else {
      std::uint64_t v;
      auto r = std::from_chars(b, e, v);
      if (r.ec == std::errc() && r.ptr == e) return "integer `" + std::to_string(v) + "`";
    }
  }
  double d = 0;
  auto r = std::from_chars(b, e, d);
  // from_chars reports too large and too small with the same code, so the spelling has to tell
  // them apart.
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow is refused.
    const auto epos = num.find_first_of("eE");
    const bool negative_exponent = epos != std::string::npos && epos + 1 < num.size() && num[epos + 1] == '-';
    const std::string_view mantissa = std::string_view(num).substr(0, epos);
    const auto dot = mantissa.find('.');
    const std::string_view int_part = mantissa.substr(mantissa[0] == '-' ? 1 : 0, dot == std::string_view::npos ? std::string_view::npos : dot - (mantissa[0] == '-' ? 1 : 0));
    const bool int_zero = int_part.find_first_not_of('0') == std::string_view::npos;
    // "1e-400" becomes 0.0 and "1e400" is refused. Without an exponent, a zero integer part means
    // a long run of decimals too small to represent.
    if (negative_exponent || (int_zero && epos == std::string::npos)) {
      d = num[0] == '-' ? -0.0 : 0.0;
    } else {
      fail_here("number out of range");
    }
  }
  return "floating point `" + float_text(d) + "`";
}

void Cursor::fail_invalid_type(std::string_view expected) {
  // Runs before the error is built because it moves the cursor and may throw its own syntax error:
  // "tru" is reported as cut off, not as a wrong type.
  std::string found = describe_unexpected();
  ReaderFailure f{make_error("invalid type: " + found + ", expected " + std::string(expected), index_), true};
  f.error.data_error = true;
  throw f;
}

// On true the cursor stands at the next element. On false the "]" is still unread and end_seq must
// consume it. `first` belongs to the caller and must start out true for each list.
bool Cursor::has_next_element(bool& first) {
  auto c = skip_white_space();
  if (!c) fail_peek("EOF while parsing a list");
  if (*c == ']') return false;
  // No comma is expected before the first element. In "[,1]" this returns true and the comma is
  // refused by whoever reads the value.
  if (first) {
    first = false;
    return true;
  }
  if (*c != ',') fail_peek("expected `,` or `]`");
  ++index_;
  auto n = skip_white_space();
  if (!n) fail_peek("EOF while parsing a value");
  if (*n == ']') fail_peek("trailing comma");
  return true;
}

// Works like has_next_element, but true also promises that the cursor is on a quote, as
// parse_string requires.
bool Cursor::has_next_key(bool& first) {
  auto c = skip_white_space();
  if (!c) fail_peek("EOF while parsing an object");
  if (*c == '}') return false;
  if (first) {
    first = false;
    if (*c != '"') fail_peek("key must be a string");
    return true;
  }
  if (*c != ',') fail_peek("expected `,` or `}`");
  ++index_;
  auto n = skip_white_space();
  if (!n) fail_peek("EOF while parsing a value");
  if (*n == '}') fail_peek("trailing comma");
  if (*n != '"') fail_peek("key must be a string");
  return true;
}

void Cursor::parse_object_colon() {
  auto c = skip_white_space();
  if (!c) fail_peek("EOF while parsing an object");
  if (*c != ':') fail_peek("expected `:`");
  ++index_;
}

void Cursor::end_seq() {
  auto c = skip_white_space();
  if (!c) fail_peek("EOF while parsing a list");
  if (*c == ']') {
    ++index_;
    return;
  }
  // Reached when the caller stopped before the list was finished: "," followed by "]" is a
  // trailing comma, while a further element counts as trailing characters.
  if (*c == ',') {
    ++index_;
    if (skip_white_space() == ']') fail_peek("trailing comma");
  }
  fail_peek("trailing characters");
}

void Cursor::end_map() {
  auto c = skip_white_space();
  if (!c) fail_peek("EOF while parsing an object");
  if (*c == '}') {
    ++index_;
    return;
  }
  // Unlike end_seq, this doesn't look past the comma, so a further key is reported as a trailing
  // comma too.
  if (*c == ',') fail_peek("trailing comma");
  fail_peek("trailing characters");
}

void Cursor::end_text() {
  if (skip_white_space()) fail_peek("trailing characters");
}

void Cursor::enter_container() {
  // The count drops before the test, so a starting value of 3 allows two open containers and
  // refuses the third. The bracket is still unread, which puts the error on it.
  if (--remaining_depth_ == 0) fail_peek("recursion limit exceeded");
}

// Open containers are kept in a vector instead of recursive calls, so deep nesting can't exhaust
// the call stack even when `depth_limited` is false.
void Cursor::skip_value(bool depth_limited) {
  struct Frame {
    bool is_array;
    bool first;
  };
  std::vector<Frame> stack;
  while (true) {
    // One value starts here.
    auto c = skip_white_space();
    if (!c) fail_peek("EOF while parsing a value");
    switch (*c) {
      case '[':
      case '{':
        // Each entry here is paired with a leave_container where the frame is popped, so siblings
        // don't add up to depth.
        if (depth_limited) enter_container();
        ++index_;
        stack.push_back(Frame{*c == '[', true});
        break;
      case '"': parse_string(); break;
      case 'n': ++index_; parse_ident("ull"); break;
      case 't': ++index_; parse_ident("rue"); break;
      case 'f': ++index_; parse_ident("alse"); break;
      default: {
        if (*c != '-' && !is_digit(*c)) fail_peek("expected value");
        bool is_integer = false;
        // Without the limit only the grammar is checked, so "1e999" is skipped; with it, the
        // conversion refuses the number as out of range.
        std::string num = number_text_and_kind(is_integer);
        // A value that is kept must be representable.
        if (depth_limited) (void)number_found_text(num, is_integer);
      }
    }
    // Close finished containers until one wants another value.
    bool next_value = false;
    // After the 1 in "[[1],2]" the inner list closes and is popped, then the outer one finds a
    // comma and asks for another value. An empty container closes here right after it was opened.
    while (!stack.empty() && !next_value) {
      Frame& f = stack.back();
      if (f.is_array) {
        if (has_next_element(f.first)) {
          next_value = true;
        } else {
          end_seq();
          if (depth_limited) leave_container();
          stack.pop_back();
        }
      } else {
        if (has_next_key(f.first)) {
          // The key is read only to check and pass it; its text is dropped and repeated keys go
          // unnoticed.
          parse_string();
          parse_object_colon();
          next_value = true;
        } else {
          end_map();
          if (depth_limited) leave_container();
          stack.pop_back();
        }
      }
    }
    // No frame is left, so the outermost value is complete and the cursor is just past it.
    if (!next_value) return;
  }
}

}  // namespace orvane::engine::config::json
