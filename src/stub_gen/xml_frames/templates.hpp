// FrameXMLTemplates.lua: a class per XML template of the UI source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

struct FrameXmlTemplates {
  std::string text;
  std::uint64_t found = 0;
  std::uint64_t emitted = 0;
  // Template class name to the fields its OnLoad handlers assign.
  std::map<std::string, std::vector<std::string>, std::less<>> runtime_fields;
};

// `branches`: (branch name, checkout folder) in order.
FrameXmlTemplates generate_framexml_templates(
    const std::vector<std::pair<std::string, std::filesystem::path>>& branches, const NameSet& known_classes);

}  // namespace orvane::stub_gen
