// GlobalStrings.lua, GlobalVariables.lua and GlobalColors.lua from the global names,
// the numeric constants and the game-data tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/sources/wago_global_csvs.hpp"

namespace orvane::stub_gen {

inline constexpr std::string_view STUB_GEN_GLOBALS_CSV_LOG_TARGET = "orvane_stub_gen::stub_gen::globals_csv";
// The headers name the service, never the address a run fetched from.
inline constexpr std::string_view GAME_DATA_SERVICE_NAME = "wago.tools";

using NumericConstants = std::map<std::string, std::int64_t, std::less<>>;

struct GlobalStubTexts {
  std::string global_strings;
  std::string global_variables;
  std::string global_colors;
};

// `dedup_dirs`: the annotations folder, then the overrides folder. A table whose
// header lacks a required column fails (the GlobalStrings checks first) and no
// text is made.
platform::Result<GlobalStubTexts> generate_global_stubs(const NameSet& global_names,
                                                        const NumericConstants& numeric_constants,
                                                        const std::filesystem::path& combined_dir,
                                                        const std::vector<std::filesystem::path>& dedup_dirs,
                                                        const GlobalCsvData& csv);

// `text` fit to stand between the double quotes of a Lua string: TAB, LF, CR and
// quotes escaped, escapes already present (\\ \" \n \r \t) kept, a lone backslash doubled.
std::string escape_lua_string(std::string_view text);

}  // namespace orvane::stub_gen
