// Description text of doc comments (Markdown with rewritten command links) and small line utilities.
#include "engine/annotations/description.hpp"

#include "engine/annotations/text_scan.hpp"

namespace orvane::engine::annotations {

using text::starts_with;

namespace {

// Turns the prose lines of a doc comment into one Markdown string and holds a few small readers of
// annotation lines, names and types. Each prose line goes through clean_description_line, which
// drops it or returns it with its command links rewritten; join_lines then joins the kept lines
// and trims the result. Nothing is stored between calls, so the functions can be used in any
// order.
constexpr std::string_view kLuaDocPrefix = "command:extension.lua.doc?[\"";
constexpr std::string_view kLuaDocSuffix = "\"]";

bool is_blank_text(std::string_view s) { return text::trim(s).empty(); }

template <class Line>
std::optional<std::string> join_lines(std::span<const Line> lines) {
  std::string out;
  bool first = true;
  for (const auto& line : lines) {
    auto cleaned = clean_description_line(line);
    if (!cleaned) continue;
    // A kept blank line is an empty string, so an empty `out` can't tell whether a line was
    // already kept; the flag can.
    if (first) {
      out = std::move(*cleaned);
      first = false;
      continue;
    }
    out += '\n';
    out += *cleaned;
  }
  // The trim also takes off the two spaces that clean_description_line puts behind the last line.
  std::string_view t = text::trim(out);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

}  // namespace

std::optional<std::string> description_from_doc_lines(std::span<const std::string> lines) { return join_lines(lines); }
std::optional<std::string> description_from_doc_lines(std::span<const std::string_view> lines) {
  return join_lines(lines);
}

std::optional<std::string> clean_description_line(std::string_view line) {
  std::string_view trimmed = text::trim(line);
  // A line of hyphens alone, such as "---", is dropped, while a blank line is kept as an empty
  // string and so still separates paragraphs.
  if (!trimmed.empty() && trimmed.find_first_not_of('-') == std::string_view::npos) return std::nullopt;
  // Most lines hold no command link and need no copy to rewrite it in.
  if (line.find("](command:") == std::string_view::npos) {
    if (trimmed.empty()) return std::string();
    std::string out;
    out.reserve(trimmed.size() + 2);
    out += trimmed;
    out += "  ";
    return out;
  }
  std::string s(line);
  std::size_t from = 0;
  while (true) {
    std::size_t p = s.find("](command:", from);
    if (p == std::string::npos) break;
    std::size_t open = s.rfind('[', p == 0 ? 0 : p - 1);
    if (p == 0 || open == std::string::npos || open >= p) break;
    std::size_t close = s.find(')', p);
    if (close == std::string::npos) break;
    std::string link_text = s.substr(open + 1, p - open - 1);
    std::string_view target = std::string_view(s).substr(p + 2, close - p - 2);
    // 30 is the prefix's 28 characters plus the suffix's 2, so the two can't overlap and the
    // length computed below can't wrap.
    if (target.size() >= 30 && starts_with(target, kLuaDocPrefix) && text::ends_with(target, kLuaDocSuffix)) {
      std::string_view arg =
          target.substr(kLuaDocPrefix.size(), target.size() - kLuaDocPrefix.size() - kLuaDocSuffix.size());
      // The part after the last slash becomes the anchor: "a/b/pdf-print" gives "pdf-print".
      // Without a slash the link is handled like a foreign command below.
      std::size_t slash = arg.rfind('/');
      if (slash != std::string_view::npos) {
        std::string replacement = "[" + link_text + "](" + std::string(LUA_MANUAL_ADDRESS) +
                                  std::string(arg.substr(slash + 1)) + ")";
        s.replace(open, close + 1 - open, replacement);
        from = open + replacement.size();
        continue;
      }
    }
    // Other command links shrink to their text, so "see [x](command:y)" becomes "see x". A line
    // holding nothing but such a link is dropped.
    if (!is_blank_text(std::string_view(s).substr(0, open)) || !is_blank_text(std::string_view(s).substr(close + 1))) {
      s.replace(open, close + 1 - open, link_text);
      from = open + link_text.size();
      continue;
    }
    return std::nullopt;
  }
  std::string_view t = text::trim(s);
  if (!t.empty()) return std::string(t) + "  ";
  if (is_blank_text(line)) return std::string();
  return std::nullopt;
}

bool is_return_annotation_line(std::string_view line) {
  if (starts_with(line, "---@return") || starts_with(line, "--- @return")) return true;
  if (line.size() < 3 || !starts_with(line, "---")) return false;
  std::size_t i = 3;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  // After "---" and optional blanks only a '|' counts, as in "--- | 'a'".
  return i < line.size() && line[i] == '|';
}

std::optional<EventPayloadParam> event_payload_param_from_pair(std::string_view name,
                                                               std::optional<std::string_view> type_text) {
  if (!type_text) return std::nullopt;
  bool removed = false;
  // The optional mark moves from the name into the flag: "id?" gives "id" and true. A bare "?"
  // leaves no name and is refused.
  std::string_view n = text::strip_trailing(name, '?', &removed);
  if (n.empty() || type_text->empty()) return std::nullopt;
  return EventPayloadParam{std::string(n), std::string(*type_text), removed, std::nullopt};
}

std::optional<std::vector<AnnotationType>> self_return_type_arguments(std::span<const AnnotationType> returns) {
  for (const AnnotationType& r : returns) {
    // A bare `self` gives an empty list, which callers can tell from the absent result for no
    // `self` at all.
    if (r.is_simple("self")) return std::vector<AnnotationType>{};
    if (const auto* p = r.as<ty::Parameterized>(); p && p->name == "self") return p->args;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
