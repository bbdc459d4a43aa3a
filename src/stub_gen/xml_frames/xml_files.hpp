// Finding and reading the UI XML files of a UI-source clone.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/xml_scan/frames/xml_scan_result.hpp"

namespace orvane::stub_gen {

// Appends every file below `folder` whose extension is exactly "xml" (lower case), depth first,
// entries in byte order of their names; folders named like XML files are entered. What cannot be
// listed adds nothing.
void collect_xml_files(const std::filesystem::path& folder, std::vector<std::filesystem::path>& list);

// The whole file as bytes; nothing when it cannot be opened or read.
std::optional<std::string> read_ui_file_bytes(const std::filesystem::path& path);

// Deeper element nests than this are not scanned: the UI source nests a few dozen levels, and the
// scanner's work grows with the square of the depth.
inline constexpr std::size_t MAX_SCANNED_XML_DEPTH = 1000;

// Whether the elements of `text` nest deeper than `limit` (comments, CDATA sections,
// declarations and processing instructions skipped; a rough count is enough).
bool xml_nests_deeper_than(std::string_view text, std::size_t limit);

// `scan_xml_file` on the text, or nothing for a nest deeper than MAX_SCANNED_XML_DEPTH.
std::optional<engine::xml_scan::XmlScanResult> scan_ui_xml_text(std::string_view text,
                                                                 const std::filesystem::path& path);

// The file read and scanned as UI XML; nothing when it cannot be read or nests too deep.
std::optional<engine::xml_scan::XmlScanResult> read_and_scan_xml_file(const std::filesystem::path& path);

// Every XML file below the clone's "Interface" folder (none without one), in walk order.
std::vector<std::filesystem::path> clone_xml_files(const std::filesystem::path& clone_root);

}  // namespace orvane::stub_gen
