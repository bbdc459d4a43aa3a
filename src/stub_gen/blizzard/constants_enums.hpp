// The constant sub-tables and enumerations of LuaEnum.lua and their two stub writers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// Enumeration name to its members (name, value) in list order.
using EnumTables = std::map<std::string, std::vector<std::pair<std::string, std::int64_t>>, std::less<>>;
// Constant sub-table name to its fields (name, "boolean" | "number" | "string") in read order.
using ConstantTables = std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>>;

ConstantTables parse_lua_enum_constants(std::string_view lua_enum_text);
std::string write_constants_stub(const ConstantTables& constants);
std::string write_blizzard_enums_stub(const EnumTables& enums, const NameSet& existing_names);

}  // namespace orvane::stub_gen
