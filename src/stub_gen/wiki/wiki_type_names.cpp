// Wiki type texts as annotation types, and a type guessed from a value's name.
#include "stub_gen/wiki/wiki_type_names.hpp"

#include <array>
#include <vector>

#include "stub_gen/shared_pieces.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

// Maps wiki type text to annotation types and, separately, derives a type from the spelling of a
// name. The first splits a union at "|", maps the parts together and joins them again. The second
// tests prefixes and suffixes of the lower-cased name in a fixed order.
std::string normalize_wiki_type(std::string_view text) {
  std::string_view trimmed = syntax::unicode::trim_white_space(text);
  if (trimmed.empty()) return "any";
  if (trimmed.starts_with("Enum.")) return std::string(trimmed);
  // Taken off before the split, since it would otherwise stick to the last part and reach the
  // mapping with it.
  const bool array = trimmed.ends_with("[]");
  if (array) trimmed.remove_suffix(2);

  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = trimmed.find('|', start);
    // The piece after the last bar is added even when empty, so `parts` holds at least one
    // element.
    parts.emplace_back(trimmed.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::string joined;
  for (const std::string& part : wiki_type_to_lua(parts)) {
    joined += part;
    joined += '|';
  }
  joined.pop_back();  // at least one part, so at least one "|"
  if (array) joined += "[]";
  return joined;
}

std::optional<std::string_view> guess_type_from_param_name(std::string_view name) {
  static constexpr std::array<std::string_view, 9> boolean_prefixes{
      "is", "has", "can", "should", "was", "needs", "allows", "enabled", "success"};
  static constexpr std::array<std::string_view, 9> string_suffixes{
      "name", "link", "text", "string", "guid", "icon", "texture", "file", "description"};
  static constexpr std::array<std::string_view, 12> number_suffixes{
      "id", "index", "count", "slot", "level", "num", "amount", "rank", "offset", "size", "duration", "percent"};

  const std::string lowered = syntax::unicode::to_lower(name);
  // An empty name or one of a single character, counted in UTF-8 and not in bytes, is too short to
  // guess from.
  if (lowered.empty() || syntax::unicode::decode_utf8(lowered).length == lowered.size()) return std::nullopt;
  for (std::string_view prefix : boolean_prefixes) {
    if (lowered.starts_with(prefix)) return "boolean";
  }
  // The order of the loops settles names that fit several rules: "isName" is already a boolean by
  // its prefix, and "unitGUID" ends in both "guid" and "id" but is a string because these suffixes
  // come first.
  for (std::string_view suffix : string_suffixes) {
    if (lowered.ends_with(suffix)) return "string";
  }
  for (std::string_view suffix : number_suffixes) {
    if (lowered.ends_with(suffix)) return "number";
  }
  return std::nullopt;
}

}  // namespace orvane::stub_gen
