// Protocol ranges of byte spans and ranged edits of a document text.
#include "server/lsp/handlers/text_edits.hpp"

#include <algorithm>

namespace orvane::server::lsp {
namespace {

// True for the second and later bytes of a UTF-8 character, where an edit must not cut.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

nlohmann::json range_json(std::string_view text, const LineTable& lines, std::uint32_t start,
                          std::uint32_t end, bool utf8) {
  nlohmann::json j;
  to_json(j, offsets_to_range(text, lines, start, end, utf8));
  return j;
}

namespace {

std::optional<Position> read_position(const nlohmann::json& p) {
  if (!p.is_object()) return std::nullopt;
  auto line = p.find("line");
  auto character = p.find("character");
  // Both bounds are tested in 64 bits before the narrowing read, so -1 or 4294967296 is refused
  // instead of wrapping to another line.
  auto readable = [](const nlohmann::json& v) {
    return v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= UINT32_MAX;
  };
  if (line == p.end() || character == p.end() || !readable(*line) || !readable(*character)) {
    return std::nullopt;
  }
  return Position{line->get<std::uint32_t>(), character->get<std::uint32_t>()};
}

std::uint32_t count_newlines(std::string_view s) {
  return static_cast<std::uint32_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

// Works on its own copy of the text and of the line record, so a failure part-way leaves the
// caller's `edit_lines` as it was.
platform::Result<std::string> apply_document_changes(std::string text, const nlohmann::json& changes,
                                                    bool utf8, std::optional<EditLines>& edit_lines) {
  if (!changes.is_array()) return platform::fail("content changes are not a list");
  EditLines lines = edit_lines.value_or(EditLines{});
  for (const auto& change : changes) {
    auto new_text = change.find("text");
    if (!change.is_object() || new_text == change.end() || !new_text->is_string()) {
      return platform::fail("a content change has no text");
    }
    const auto& replacement = new_text->get_ref<const std::string&>();
    auto range = change.find("range");
    // A change without a range replaces the whole text. Earlier line records mean nothing after
    // that, so every line counts as touched and the delta restarts at 0.
    if (range == change.end() || range->is_null()) {
      text = replacement;
      lines = EditLines{0, UINT32_MAX, 0};
      continue;
    }
    auto s = read_position(range->value("start", nlohmann::json()));
    auto e = read_position(range->value("end", nlohmann::json()));
    if (!s || !e) return platform::fail("a content change has an unreadable range");
    // Each range refers to the text left by the changes before it, so offsets are found afresh in
    // the current `text`; a line table built before the loop would go stale.
    std::uint32_t start = position_to_offset(text, *s, utf8);
    std::uint32_t end = position_to_offset(text, *e, utf8);
    if (start > end) return platform::fail("edit range ends before it starts");
    // An offset equal to the text size is allowed, which is how text gets appended.
    auto inside_char = [&](std::uint32_t at) {
      return at < text.size() && is_continuation(static_cast<unsigned char>(text[at]));
    };
    if (inside_char(start) || inside_char(end)) return platform::fail("edit offset inside a character");
    std::uint32_t end_line = e->line > s->line && e->character == 0 ? e->line - 1 : e->line;
    lines.first = std::min(lines.first, s->line);
    lines.last = std::max({lines.last, s->line, end_line});
    // This view points into `text`, so its newlines must be counted before the replacement below
    // invalidates it.
    std::string_view removed(text.data() + start, end - start);
    // Replacing "a\nb" with "x\ny\nz" adds 2 - 1 = 1 line; deletions make the delta negative.
    lines.delta += static_cast<std::int32_t>(count_newlines(replacement)) -
                   static_cast<std::int32_t>(count_newlines(removed));
    text.replace(start, end - start, replacement);
  }
  edit_lines = lines;
  return text;
}

}  // namespace orvane::server::lsp
