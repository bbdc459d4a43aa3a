// A pull tokenizer for UI XML: tags with raw attributes, whole text nodes, CDATA, and no DTD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::xml_scan {

enum class XmlEventKind { StartTag, EmptyTag, EndTag, Text, CData, End, Error };

// One event. Views point into the text given to the reader, except `name` when the raw
// name is not valid UTF-8 (then it points into the reader, valid until the next event).
struct XmlEvent {
  XmlEventKind kind = XmlEventKind::End;
  std::string_view raw_name;    // tags: the name as written
  std::string_view name;        // tags: the local name (after the first ':'), invalid UTF-8 replaced
  std::string_view attributes;  // start and empty tags: the raw text between the name and the end
  std::string_view text;        // text and CDATA: the raw content; errors: the message
  std::size_t position = 0;     // just past the event (past a tag's '>')
};

// Reads events one by one. Well-formedness is checked only as far as the scans need: end
// tags must match, and markup must be terminated. Elements left open at the end are no error.
// After End or Error every call gives the same event again.
class XmlReader {
 public:
  explicit XmlReader(std::string_view text);
  XmlEvent next();

 private:
  XmlEvent fail(std::string_view message);
  XmlEvent read_markup();
  XmlEvent read_tag();
  XmlEvent read_end_tag();
  std::string_view local_name(std::string_view raw);

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<std::string_view> open_;
  std::string name_scratch_;
  std::optional<XmlEvent> stopped_;
};

// One attribute of a tag: its raw name and the raw text between the quotes.
struct XmlAttribute {
  std::string_view name;
  std::string_view value;
};

// The well-formed attributes of a tag's attribute text, in order; malformed ones are passed over.
class XmlAttributeCursor {
 public:
  explicit XmlAttributeCursor(std::string_view attributes) : text_(attributes) {}
  std::optional<XmlAttribute> next();

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The text with the five predefined entities and numeric references to Unicode scalar values
// replaced; nothing when any other reference occurs.
std::optional<std::string> unescape_xml_text(std::string_view raw);

}  // namespace orvane::engine::xml_scan
