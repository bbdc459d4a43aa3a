// Splitting a wiki signature's argument list into required names and optional groups.
#include "stub_gen/wiki/widget_arg_groups.hpp"

#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

// Scans the list once by code point, gathering letters, numerals, `_` and `.` into a name that any
// other character or the end finishes. At depth 0 a name becomes a required group at once; inside
// brackets it waits until the outermost one closes. So `a [, b [, c]]` gives required `a`, then
// optional `b`, `c`.
std::vector<WidgetArgGroup> split_widget_arg_groups(std::string_view arguments) {
  std::vector<WidgetArgGroup> groups;
  std::size_t depth = 0;
  std::string identifier;
  std::vector<std::string> open_group;
  const auto finish_identifier = [&] {
    if (identifier.empty()) return;
    if (depth == 0) {
      groups.push_back({false, {identifier}});
    } else {
      open_group.push_back(identifier);
    }
    identifier.clear();
  };
  std::size_t at = 0;
  while (at < arguments.size()) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(arguments, at);
    const char32_t c = decoded.code_point;
    const bool name_char = decoded.valid && (syntax::unicode::is_alphabetic(c) || syntax::unicode::is_numeric(c) ||
                                             c == U'_' || c == U'.');
    if (name_char) {
      identifier.append(arguments.substr(at, decoded.length));
    } else if (c == U'[' || c == U'{') {
      // Must run before the depth changes, because the depth decides where the name goes: in
      // `a[b]`, `a` is still required.
      finish_identifier();
      ++depth;
    } else if (c == U']' || c == U'}') {
      finish_identifier();
      if (depth >= 2) {
        --depth;
      } else {
        depth = 0;
        if (!open_group.empty()) groups.push_back({true, std::move(open_group)});
        open_group.clear();
      }
    } else {
      finish_identifier();
    }
    at += decoded.length;
  }
  finish_identifier();
  return groups;
}

}  // namespace orvane::stub_gen
