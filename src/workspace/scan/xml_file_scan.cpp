// The UI XML scan as the workspace scans see it.
#include "workspace/scan/xml_file_scan.hpp"

namespace orvane::workspace {

std::optional<XmlScanResult> scan_xml_file(std::string_view, const std::filesystem::path&) { return std::nullopt; }

}  // namespace orvane::workspace
