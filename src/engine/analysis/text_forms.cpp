// Long-comment bodies and XML file paths.
#include "engine/analysis/text_forms.hpp"

#include "core/text_match.hpp"

namespace orvane::engine::analysis {

// Recognises two text forms by scanning views: a Lua long comment, to get its body, and a path, to
// test the extension of its last component. The returned body points into the caller's text and is
// valid only as long as that text is.
std::optional<std::string_view> strip_comment_dashes_bracket(std::string_view text) {
  if (!text.starts_with("--[")) return std::nullopt;
  std::size_t i = 3;
  while (i < text.size() && text[i] == '=') ++i;
  const std::size_t level = i - 3;
  if (i == text.size() || text[i] != '[') return std::nullopt;
  const std::size_t body_start = i + 1;
  // "]" + level "=" + "]" must close the text after the body.
  if (text.size() < body_start + level + 2 || text.back() != ']') return std::nullopt;
  // For `--[=[x]=]` the level is 1, the body starts at 5 and close is 9 - 1 - 2 = 6, which leaves
  // "x". The length test above keeps close from falling before the body.
  const std::size_t close = text.size() - level - 2;
  for (std::size_t j = close + 1; j + 1 < text.size(); ++j)
    if (text[j] != '=') return std::nullopt;
  if (text[close] != ']') return std::nullopt;
  return text.substr(body_start, close - body_start);
}

bool is_xml_file_path(std::string_view path) {
  std::string_view name;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = i;
    while (j < path.size() && path[j] != '/' && path[j] != '\\') ++j;
    const std::string_view part = path.substr(i, j - i);
    // Empty and "." parts are passed over, so "a/b.xml/./" still yields b.xml.
    if (!part.empty() && part != ".") name = part;
    i = j + 1;
  }
  if (name.empty() || name == "..") return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 != 3) return false;
  return core::ascii_iequals(name.substr(dot + 1), "xml");
}

}  // namespace orvane::engine::analysis
