// The computations of the data rows that need no converter: each is pure over its
// inputs, and the row that calls it does the logging and the recording.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/blizzard/constants_enums.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/globals_csv/global_stubs.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/sources/cvars_le.hpp"
#include "stub_gen/wiki/overload_insertion.hpp"
#include "stub_gen/wiki/wiki_overloads.hpp"

namespace orvane::stub_gen {

// The names that the existing-name harvests and the dedup skip in every folder.
inline const std::vector<std::string> VENDOR_GLOBAL_FILE_NAMES = {"GlobalStrings.lua", "GlobalVariables.lua",
                                                                  "GlobalColors.lua",  "Enum.lua",
                                                                  "CVar.lua",          "Wiki.lua"};
inline constexpr std::string_view CLASS_NAME_PATTERN = R"(---@class\s+(\w+))";
inline constexpr std::string_view KNOWN_CLASS_PATTERN = R"(---\s*@class\s+(?:\([^)]*\)\s*)?(\w+))";

// Appends "{label}: {count} (expected ≥{minimum})" when `count` is below `minimum`;
// a count equal to the minimum passes.
void record_if_below_minimum(std::vector<std::string>& failures, std::string_view label, std::size_t count,
                             std::size_t minimum);

// A constant's value text as a signed 64-bit integer: decimal digits with one optional
// sign, else "0x"/"0X" and hexadecimal digits under the same rule; nothing otherwise.
std::optional<std::int64_t> parse_numeric_constant(std::string_view text);

// The constants of kind "number" that parse, the UI code's first and the documentation's
// after them, so a name in both keeps the documentation's value.
NumericConstants numeric_constants_of(const ScannedConstants& framexml_constants, const ScannedConstants& doc_constants);

// Capture group 1 of `pattern` in every `.lua` file below `folder` not named in `skip`.
NameSet collect_declared_classes(const std::filesystem::path& folder, const std::vector<std::string>& skip,
                                 const platform::Regex& pattern);

// The class names of the template step: the "---@class" names of each folder, in order.
NameSet collect_known_classes(const std::vector<std::filesystem::path>& folders);

// The page names to export, each once, in the order they were first added.
struct WikiTitleSources {
  const std::vector<std::string>& apis_to_generate;
  const std::vector<std::string>& wiki_names;
  const std::vector<std::pair<std::string, std::string>>& alternate_version_pages;
  const std::vector<std::string>& widget_page_names;
  const std::vector<std::pair<std::string, std::string>>& widget_methods_to_generate;
  const NameSet& retail_api_names;
};
std::vector<std::string> wiki_title_list(const WikiTitleSources& sources);

// The retail API names that are not wiki names, in ascending byte order.
std::vector<std::string> wiki_name_supplement(const NameSet& retail_api_names,
                                              const std::vector<std::string>& wiki_names);

// Adds the branch's LE_ values whose name `values` does not hold yet: the first branch wins.
void merge_lua_enum_values(LeConstants& values, const LeConstants& branch);

// LuaEnum.lua's enumerations, the documentation's replacing whole entries, then the
// classic-only fields appended to entries that exist; `appended` counts those fields.
EnumTables merge_enum_tables(EnumTables lua_enum, EnumTables doc_enums, const EnumTables& classic_enums,
                             std::size_t& appended);

// `names` without those in `existing`, in their order.
std::vector<std::string> dedup_wiki_names(const std::vector<std::string>& names, const NameSet& existing);

// The overload phases. Phase 1 inserts into the two generated texts, WikiGlobals.lua's
// first; phase 2 into one vendor text, answering whether it changed; both add every
// name whose function a text defines to `handled`. Phase 3 inserts into BlizzardAPI.lua
// and answers, in byte order, the names that no text defines at all.
void insert_overloads_in_generated(const WikiOverloads& overloads, std::string& wiki_globals,
                                   std::string& classic_globals, NameSet& handled);
bool insert_overloads_in_vendor_text(const WikiOverloads& overloads, std::string& text, NameSet& handled);
std::vector<std::string> insert_overloads_in_blizzard_api(const WikiOverloads& overloads, std::string& text,
                                                          const NameSet& handled);

// The names of the "function {name}(" lines of a text (at its start or after a line feed).
NameSet defined_function_names(std::string_view text);

// Stable, in path order (component by component, so "a/b" sorts before "a-b/c").
void sort_vendor_files(std::vector<std::filesystem::path>& files);

}  // namespace orvane::stub_gen
