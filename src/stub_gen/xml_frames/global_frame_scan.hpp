// The frames one UI XML file creates under a global name, read from its opening tags.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stub_gen/doc_patterns.hpp"
#include "stub_gen/xml_frames/global_frames.hpp"

namespace orvane::stub_gen {

struct XmlGlobalFrames {
  // Name to widget type; virtual frames other than fonts get none.
  std::unordered_map<std::string, std::string> frame_types;
  NameLists frame_mixins;
  NameLists frame_inherits;
};

// Appends the names of an attribute value, split at commas and Unicode white space, each once.
void split_name_list(std::vector<std::string>& list, std::string_view value);

// The global frames of one file's text (comments removed first).
XmlGlobalFrames xml_text_global_frames(std::string_view text, const XmlTemplatePatterns& patterns);

// The same for a file; one that cannot be read as UTF-8 gives empty maps.
XmlGlobalFrames scan_xml_global_frames(const std::filesystem::path& path, const XmlTemplatePatterns& patterns);

}  // namespace orvane::stub_gen
