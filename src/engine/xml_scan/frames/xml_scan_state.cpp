// Lookups on the open elements of a UI XML scan.
#include "engine/xml_scan/frames/xml_scan_state.hpp"

namespace orvane::engine::xml_scan {

// Lookups that walk an open element's fields or the stack of open elements; a returned pointer
// points into the vector searched, and growth of that vector can invalidate it.
bool XmlElementEntry::has_field(std::string_view field) const {
  for (const auto& f : fields) {
    if (std::string_view(f.name) == field) return true;
  }
  return false;
}

annotations::FieldDoc* XmlElementEntry::find_field(std::string_view field) {
  for (auto& f : fields) {
    if (std::string_view(f.name) == field) return &f;
  }
  return nullptr;
}

XmlElementEntry* nearest_xml_frame(std::vector<XmlElementEntry>& stack, std::size_t skip) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    // Plain elements do not use up `skip`: with frame, plain, frame on the stack, a skip of 1
    // gives the bottom frame.
    if (!it->kind) continue;
    if (skip == 0) return &*it;
    --skip;
  }
  return nullptr;
}

}  // namespace orvane::engine::xml_scan
