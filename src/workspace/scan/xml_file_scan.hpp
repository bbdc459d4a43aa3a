// What the workspace scans read of one UI XML file.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::workspace {

struct XmlScanResult {
  std::vector<engine::annotations::ClassDeclaration> classes;
  std::vector<engine::annotations::ExternalGlobal> globals;
  // Classes merged into a class of the same name.
  std::vector<engine::annotations::ClassDeclaration> extra_classes;
  // Mixin names the file's scripts attach to `self`.
  std::set<std::string> mixin_names;
};

// The frames and templates of one UI XML file; nothing when it does not parse. The XML
// declarations are not read yet, so every file gives nothing.
std::optional<XmlScanResult> scan_xml_file(std::string_view text, const std::filesystem::path& path);

}  // namespace orvane::workspace
