// Works on text alone: the types behind a text are never consulted.
#include "engine/analysis/queries/path_type_text.hpp"

#include <algorithm>
#include <vector>

namespace orvane::engine::analysis::queries {

namespace {

// Reduces a type text to a form that can be compared as a plain string. path_type_text collapses
// the braces and hands the rest to normalize_path_type_text, which strips parentheses and then
// sorts the members of a top-level union. Stripping calls the normaliser again on the inside of
// each group, so a group is already in its final form when its parentheses are judged. The union
// members are views into the stripped string, which must stay alive until the result is put
// together.
std::string strip_redundant_parens(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('(', at);
    if (open == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    std::size_t depth = 1;
    std::size_t close = open + 1;
    for (; close < text.size(); ++close) {
      if (text[close] == '(') ++depth;
      if (text[close] == ')' && --depth == 0) break;
    }
    // Without a matching `)` the rest is copied as it stands, so unbalanced text is not cut short.
    if (close >= text.size()) {
      out.append(text.substr(open));
      return out;
    }
    const std::string inner = normalize_path_type_text(text.substr(open + 1, close - open - 1));
    // Parentheses stay where dropping them could change the meaning: `(string | number)[]` becomes
    // `(number | string)[]`, while `(string)[]` becomes `string[]`.
    const bool keeps = inner.find(" | ") != std::string::npos || inner.find(" & ") != std::string::npos ||
                       (!inner.empty() && inner.back() == '?');
    if (keeps) {
      out += '(';
      out += inner;
      out += ')';
    } else {
      out += inner;
    }
    at = close + 1;
  }
  if (at < text.size()) out.append(text.substr(at));
  return out;
}

std::vector<std::string_view> top_level_members(std::string_view text) {
  std::vector<std::string_view> members;
  std::size_t depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '<' || c == '[' || c == '{') {
      ++depth;
    } else if (c == ')' || c == '>' || c == ']' || c == '}') {
      // An unmatched closing bracket, such as the `>` of an arrow, must not lower `depth` below
      // zero, where the unsigned value would wrap.
      if (depth > 0) --depth;
    } else if (c == ' ' && depth == 0 && text.substr(i, 3) == " | ") {
      members.push_back(text.substr(start, i - start));
      start = i + 3;
      i += 2;
    }
  }
  members.push_back(text.substr(start));
  return members;
}

}  // namespace

std::string path_type_text(std::string_view text) {
  std::string collapsed;
  std::size_t depth = 0;
  for (const char c : text) {
    if (c == '{') {
      // Only the outermost brace writes the mark; nested braces just count, so that the right `}`
      // ends the block.
      if (depth == 0) collapsed += "{\xE2\x80\xA6}";
      ++depth;
    } else if (c == '}' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      collapsed += c;
    }
  }
  return normalize_path_type_text(collapsed);
}

std::string normalize_path_type_text(std::string_view text) {
  if (text.find("fun(") != std::string_view::npos) return std::string(text);
  const std::string grouped = strip_redundant_parens(text);
  const std::vector<std::string_view> members = top_level_members(grouped);
  if (members.size() < 2) return grouped;

  bool optional = false;
  std::vector<std::string_view> kept;
  for (std::string_view member : members) {
    // The size test keeps a member that is only `?` whole, since stripping it would leave an empty
    // name.
    if (member.size() > 1 && member.back() == '?') {
      member.remove_suffix(1);
      optional = true;
    }
    if (member == "nil") {
      optional = true;
      continue;
    }
    if (std::find(kept.begin(), kept.end(), member) == kept.end()) kept.push_back(member);
  }
  const bool has_collection = std::any_of(kept.begin(), kept.end(), [](std::string_view m) {
    return (m.size() >= 2 && m.ends_with("[]")) || (m.size() >= 6 && m.starts_with("table<"));
  });
  // A bare `table` adds nothing beside a more exact collection: `table | string[]` becomes
  // `string[]`.
  if (has_collection) std::erase(kept, std::string_view("table"));
  std::stable_sort(kept.begin(), kept.end());

  if (kept.empty()) return "nil";
  // The spelling of nil depends on how many members remain: `nil | string` gives `string?`, while
  // `string | nil | number` gives `number | string | nil`.
  if (kept.size() == 1) return std::string(kept.front()) + (optional ? "?" : "");
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += " | ";
    out += kept[i];
  }
  if (optional) out += " | nil";
  return out;
}

}  // namespace orvane::engine::analysis::queries
