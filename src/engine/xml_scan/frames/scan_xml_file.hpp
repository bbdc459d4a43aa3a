// The UI XML scanner: the frames, templates, mixins and fields one XML file declares.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/xml_scan/frames/xml_scan_state.hpp"
#include "engine/xml_scan/xml_reader.hpp"

namespace orvane::engine::xml_scan {

inline constexpr std::string_view XML_SCAN_LOG_TARGET = "orvane_analysis::xml_scan";

// Never fails: a parse error logs one warning and keeps the records of the frames closed before
// it. A text of 4 GiB or more gives the empty result (positions are 32 bits).
XmlScanResult scan_xml_file(std::string_view text, const std::filesystem::path& path);

// Non-empty, ASCII letters, digits and "_", not starting with a digit (keywords allowed).
bool is_lua_identifier(std::string_view name);

// The raw value of the first well-formed attribute of exactly that name.
std::optional<std::string_view> xml_attribute(std::string_view attributes, std::string_view name);

// One start tag (`empty` false) or empty-element tag at `position` (just past its '>').
void open_xml_element(XmlScanState& state, std::string_view attributes, std::string_view name,
                      syntax::TextSize position, bool empty, const std::filesystem::path& path);

// An end tag at `position`: pops the top entry, and for a frame merges an unnamed frame's
// fields into its parent and records it.
void close_xml_element(XmlScanState& state, syntax::TextSize position, const std::filesystem::path& path);

// The records of a closed frame entry.
void close_xml_frame(XmlScanState& state, const XmlElementEntry& entry, const std::filesystem::path& path);

// Kind, then the templates (repeats kept), then the mixins not already listed; one member alone
// stands for itself.
annotations::AnnotationType frame_annotation_type(std::string_view kind, const std::vector<std::string>& inherits,
                                                  const std::vector<std::string>& mixins);

// `type` & `extra`, flattening a `type` that already is an intersection.
annotations::AnnotationType intersect_annotation_types(const annotations::AnnotationType& type,
                                                       annotations::AnnotationType extra);

}  // namespace orvane::engine::xml_scan
