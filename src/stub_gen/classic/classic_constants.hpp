// The classic-only constants, enumerations and legacy LE_ constants of ClassicGlobals.lua.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "stub_gen/blizzard/constants_enums.hpp"
#include "stub_gen/classic/doc_constants.hpp"
#include "stub_gen/lua_file_walk.hpp"
#include "stub_gen/sources/cvars_le.hpp"

namespace orvane::stub_gen {

// The text after " = " for a constant: its value when that is a Lua number, keyword,
// one-line quoted string or dotted name, else "nil" (always "nil" for a table).
std::string classic_constant_value(std::string_view type, std::string_view value);

// Appends the constants and the enumerations that the classic branches have and
// retail lacks; returns every classic enumeration, members sorted by name.
EnumTables append_classic_constant_sections(std::vector<std::string>& lines,
                                            const std::vector<std::filesystem::path>& classic_roots,
                                            const DocEnumerations& retail_docs,
                                            const ScannedConstants& retail_framexml_constants);

// Appends the LE_ names of LuaEnum.lua and of every root's Interface Lua that no
// stub defines, with their values where LuaEnum.lua gives one.
void append_le_constant_section(std::vector<std::string>& lines, const LeConstants& le_values,
                                const std::vector<std::filesystem::path>& all_roots, const NameSet& defined_names);

}  // namespace orvane::stub_gen
