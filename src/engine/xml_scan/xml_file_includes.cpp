// xml_file_includes over the UI XML reader: tag events up to the first parse error.
#include "engine/xml_scan/xml_file_includes.hpp"

#include "engine/xml_scan/xml_reader.hpp"
#include "syntax/unicode.hpp"

namespace orvane::engine::xml_scan {

// Pulls tag events from one XmlReader and copies the file names out of its views, so the result
// does not depend on `text` staying alive.
std::vector<std::string> xml_file_includes(std::string_view text) {
  std::vector<std::string> out;
  XmlReader reader(text);
  while (true) {
    const XmlEvent e = reader.next();
    if (e.kind == XmlEventKind::End || e.kind == XmlEventKind::Error) break;
    if (e.kind != XmlEventKind::StartTag && e.kind != XmlEventKind::EmptyTag) continue;
    if (e.name != "Script" && e.name != "Include") continue;
    XmlAttributeCursor attributes(e.attributes);
    while (auto a = attributes.next()) {
      // Attribute names are compared as written, prefix included, while the element name above is
      // already the local one.
      if (a->name != "file") continue;
      const std::string_view value = syntax::unicode::trim_white_space(a->value);
      if (!value.empty()) out.emplace_back(value);
      // The first "file" attribute decides, even a blank one.
      break;
    }
  }
  return out;
}

}  // namespace orvane::engine::xml_scan
