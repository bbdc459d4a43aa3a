// GlobalStrings.lua, GlobalVariables.lua and GlobalColors.lua from the global names,
// the numeric constants and the game-data tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/sources/wago_global_csvs.hpp"

namespace orvane::stub_gen {

using NumericConstants = std::map<std::string, std::int64_t, std::less<>>;

struct GlobalStubTexts {
  std::string global_strings;
  std::string global_variables;
  std::string global_colors;
};

// `dedup_dirs`: the annotations folder, then the overrides folder.
GlobalStubTexts generate_global_stubs(const NameSet& global_names, const NumericConstants& numeric_constants,
                                      const std::filesystem::path& combined_dir,
                                      const std::vector<std::filesystem::path>& dedup_dirs, const GlobalCsvData& csv);

}  // namespace orvane::stub_gen
