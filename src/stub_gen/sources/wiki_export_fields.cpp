// Element texts, attribute values and the entity decoding of the wiki export.
#include "stub_gen/sources/wiki_export_fields.hpp"

#include <array>
#include <utility>

namespace orvane::stub_gen {

namespace {

constexpr std::array<std::pair<std::string_view, char>, 4> WIKI_EXPORT_ENTITIES = {
    {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}}};

}  // namespace

// One left-to-right pass gives what the four whole-text replacements in turn give: the
// first three produce no "&" and none of the entity letters, so no replacement can make
// or break another entity, and the "&amp;" pass resumes after each ampersand it makes.
std::string decode_html_entities(std::string_view text) {
  std::string out;
  std::size_t copied = 0;
  std::size_t at = text.find('&');
  if (at == std::string_view::npos) return std::string(text);
  out.reserve(text.size());
  while (at != std::string_view::npos) {
    const std::string_view rest = text.substr(at);
    std::size_t skip = 1;
    for (const auto& [entity, decoded] : WIKI_EXPORT_ENTITIES) {
      if (rest.starts_with(entity)) {
        out.append(text.substr(copied, at - copied));
        out.push_back(decoded);
        copied = at + entity.size();
        skip = entity.size();
        break;
      }
    }
    at = text.find('&', at + skip);
  }
  out.append(text.substr(copied));
  return out;
}

std::optional<std::string> wiki_export_element_text(std::string_view xml, std::string_view tag) {
  std::string opening = "<";
  opening += tag;
  const std::size_t open_at = xml.find(opening);
  if (open_at == std::string_view::npos) return std::nullopt;
  const std::size_t open_end = xml.find('>', open_at + opening.size());
  if (open_end == std::string_view::npos) return std::nullopt;
  std::string closing = "</";
  closing += tag;
  closing += '>';
  const std::size_t content = open_end + 1;
  const std::size_t close_at = xml.find(closing, content);
  if (close_at == std::string_view::npos) return std::nullopt;
  return decode_html_entities(xml.substr(content, close_at - content));
}

std::optional<std::string> wiki_export_attribute(std::string_view xml, std::string_view tag,
                                                 std::string_view attribute) {
  std::string opening = "<";
  opening += tag;
  const std::size_t open_at = xml.find(opening);
  if (open_at == std::string_view::npos) return std::nullopt;
  const std::size_t open_end = xml.find('>', open_at + opening.size());
  if (open_end == std::string_view::npos) return std::nullopt;
  const std::string_view opening_tag = xml.substr(open_at, open_end + 1 - open_at);
  std::string lead(attribute);
  lead += "=\"";
  const std::size_t lead_at = opening_tag.find(lead);
  if (lead_at == std::string_view::npos) return std::nullopt;
  const std::size_t value = lead_at + lead.size();
  const std::size_t quote = opening_tag.find('"', value);
  if (quote == std::string_view::npos) return std::nullopt;
  return decode_html_entities(opening_tag.substr(value, quote - value));
}

}  // namespace orvane::stub_gen
