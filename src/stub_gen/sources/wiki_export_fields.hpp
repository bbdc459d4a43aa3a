// The fields of one page of a wiki export document, read by plain text search: the
// text of an element, the value of an attribute, and the four XML entities decoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::stub_gen {

// "&lt;", "&gt;", "&quot;" and "&amp;" decoded, each occurrence once, "&amp;" last: a
// decoded ampersand never starts another entity. Every other entity stays as it is.
std::string decode_html_entities(std::string_view text);

// The decoded text between the ">" that ends the first "<{tag}" and the next
// "</{tag}>"; nothing when either is missing (a self-closing element has no own closing tag).
std::optional<std::string> wiki_export_element_text(std::string_view xml, std::string_view tag);

// The decoded value of `attribute="..."` inside the opening tag of the first "<{tag}";
// nothing when the tag, its ">", the attribute or the value's closing quote is missing.
std::optional<std::string> wiki_export_attribute(std::string_view xml, std::string_view tag,
                                                 std::string_view attribute);

}  // namespace orvane::stub_gen
