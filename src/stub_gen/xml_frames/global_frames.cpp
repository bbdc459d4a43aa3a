// Whole-clone XML scans for the classic stubs.
#include "stub_gen/xml_frames/global_frames.hpp"

namespace orvane::stub_gen {

XmlGlobalFrameScan collect_xml_global_frames(const std::filesystem::path&) { return {}; }

ClassFieldTypes collect_xml_class_fields(const std::filesystem::path&) { return {}; }

}  // namespace orvane::stub_gen
