// The utility tables and mixins that the UI code defines functions on.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regex.hpp"

namespace orvane::stub_gen {

struct UtilityMethod {
  std::string name;
  std::vector<std::string> params;
  bool is_colon = false;
};

struct UtilityFactory {
  std::string field;
  std::string mixin;
};

struct UtilityTable {
  std::vector<UtilityMethod> methods;
  std::vector<UtilityFactory> factories;
  std::vector<std::string> bases;
  bool has_colon_methods = false;
};

using UtilityTables = std::map<std::string, UtilityTable, std::less<>>;

struct MixinDeclaration {
  std::string name;
  std::vector<std::string> parents;
};

// What one Lua file defines; `bases` stay empty here.
struct UtilityFileScan {
  UtilityTables tables;
  std::vector<MixinDeclaration> mixins;
};

// The four line patterns of the scan, compiled once per call and shared by its files.
struct UtilityPatterns {
  platform::Regex dot_function;
  platform::Regex colon_function;
  platform::Regex factory;
  platform::Regex mixin;
};

UtilityPatterns compile_utility_patterns();

// One file's tables and mixin declarations; nothing when it cannot be read or is not UTF-8.
UtilityFileScan scan_utility_file(const std::filesystem::path& path, const UtilityPatterns& patterns);
// The same on a text already read.
UtilityFileScan scan_utility_text(std::string_view text, const UtilityPatterns& patterns);

// `folders`: UI-source checkouts, the reference (retail) checkout first when there is one.
UtilityTables scan_framexml_utilities(const std::vector<std::filesystem::path>& folders);

}  // namespace orvane::stub_gen
