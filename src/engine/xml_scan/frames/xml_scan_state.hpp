// The working state of one UI XML scan: the stack of open elements and the records so far.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/annotation_block.hpp"
#include "engine/annotations/member_range_map.hpp"
#include "engine/xml_scan/frames/xml_scan_result.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::xml_scan {

// A KeyValue of type "global": the frame's field `key` refers to the dotted `path`.
struct XmlGlobalValue {
  std::string key;
  std::vector<std::string> path;
  syntax::TextSize position = 0;
};

// One open element. Plain elements (no widget) have no `kind`; frames have one.
struct XmlElementEntry {
  std::optional<std::string> name;  // resolved ($parent substituted); none when unnamed
  std::optional<std::string> kind;
  std::vector<std::string> inherits;
  std::vector<std::string> mixins;
  std::vector<annotations::FieldDoc> fields;
  std::vector<XmlGlobalValue> global_values;
  std::vector<std::string> onload_functions;
  std::vector<std::string> onload_methods;
  std::vector<std::string> onload_fields;
  std::optional<std::string> parent_key;
  std::optional<std::string> parent_array;
  annotations::MemberRangeMap field_ranges;  // empty ranges at the declaring tag's end
  syntax::TextSize start = 0;
  syntax::TextSize end = 0;
  bool is_virtual = false;
  bool is_frame = false;
  bool is_onload = false;

  bool has_field(std::string_view field) const;
  annotations::FieldDoc* find_field(std::string_view field);
};

// Open elements the scan tracks. Each level's field type holds the levels below it, so an
// unbounded nest costs the square of its depth; UI files nest a few dozen levels.
inline constexpr std::size_t MAX_XML_SCAN_DEPTH = 1000;

struct XmlScanState {
  std::vector<XmlElementEntry> stack;
  // Elements opened below MAX_XML_SCAN_DEPTH and not closed yet: passed over, records and all.
  std::size_t passed_over_depth = 0;
  XmlScanResult result;
  // Names of intrinsic frames seen earlier in this file, to their kind.
  std::unordered_map<std::string, std::string> intrinsic_elements;
};

// The nearest frame entry from the top, after passing over `skip` frame entries; or null.
XmlElementEntry* nearest_xml_frame(std::vector<XmlElementEntry>& stack, std::size_t skip = 0);

}  // namespace orvane::engine::xml_scan
