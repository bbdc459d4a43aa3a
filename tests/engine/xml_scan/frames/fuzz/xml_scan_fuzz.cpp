// Fuzz target: any bytes read and scan as UI XML without a crash, hang or leak, and every
// record points inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/xml_scan/frames/scan_xml_file.hpp"
#include "engine/xml_scan/xml_file_includes.hpp"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto result = orvane::engine::xml_scan::scan_xml_file(text, "fuzz.xml");
  for (const auto& c : result.classes) {
    check(c.class_line && c.class_line->start <= c.class_line->end && c.class_line->end <= size);
    for (const auto& r : c.member_ranges) check(r.second.start == r.second.end && r.second.end <= size);
  }
  for (const auto& g : result.globals) check(g.decl_start <= g.decl_end && g.decl_end <= size);
  for (const auto& file : orvane::engine::xml_scan::xml_file_includes(text)) check(!file.empty());
  return 0;
}
