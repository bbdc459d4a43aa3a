// The utility tables and mixins that the UI code defines functions on.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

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

// `folders`: UI-source checkouts, the reference (retail) checkout first when there is one.
UtilityTables scan_framexml_utilities(const std::vector<std::filesystem::path>& folders);

}  // namespace orvane::stub_gen
