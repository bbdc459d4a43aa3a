// The UI XML scan as the workspace scans see it.
#include "server/lsp/workspace_scan/xml_file_scan.hpp"

namespace orvane::server::lsp {

std::optional<XmlScanResult> scan_xml_file(std::string_view, const std::filesystem::path&) { return std::nullopt; }

}  // namespace orvane::server::lsp
