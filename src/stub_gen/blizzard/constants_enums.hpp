// The constant sub-tables and enumerations of LuaEnum.lua and their two stub writers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regex.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

// Enumeration name to its members (name, value) in list order.
using EnumTables = std::map<std::string, std::vector<std::pair<std::string, std::int64_t>>, std::less<>>;
// Constant sub-table name to its fields (name, "boolean" | "number" | "string") in read order.
using ConstantTables = std::map<std::string, std::vector<std::pair<std::string, std::string>>, std::less<>>;

template <class Value>
using LuaSubTables = std::map<std::string, std::vector<std::pair<std::string, Value>>, std::less<>>;

// Where the sub-table whose body starts at `body_start` closes (depth counted from one),
// or nothing when the text ends first.
std::optional<std::size_t> lua_table_closing_brace(std::string_view text, std::size_t body_start);

// The bodies of the tab-indented "name = {" tables of `text`, in text order.
struct LuaSubTableBody {
  std::string name;
  std::string_view body;
};
std::vector<LuaSubTableBody> lua_sub_table_bodies(std::string_view text);

// Each tab-indented sub-table's fields (group 1 of `field_pattern`, `rule` of group 2);
// a field the rule rejects is dropped, a table without fields is left out, and a later
// table of the same name replaces an earlier one.
template <class Value>
LuaSubTables<Value> parse_lua_sub_tables(std::string_view text, const platform::Regex& field_pattern,
                                         const std::function<std::optional<Value>(std::string_view)>& rule) {
  LuaSubTables<Value> tables;
  for (LuaSubTableBody& table : lua_sub_table_bodies(text)) {
    std::vector<std::pair<std::string, Value>> fields;
    for (const platform::RegexMatch& match : field_pattern.find_all(table.body)) {
      std::optional<Value> value = rule(match.group(2).value_or(""));
      if (value) fields.emplace_back(std::string(match.group(1).value_or("")), std::move(*value));
    }
    if (!fields.empty()) tables.insert_or_assign(std::move(table.name), std::move(fields));
  }
  return tables;
}

// An optional sign and decimal digits as a signed 64-bit value; nothing otherwise.
std::optional<std::int64_t> lua_integer_value(std::string_view text);
// "boolean", "string" (a leading double quote) or "number" for a constant's value text.
std::string lua_constant_type(std::string_view text);

ConstantTables parse_lua_enum_constants(std::string_view lua_enum_text);
std::string write_constants_stub(const ConstantTables& constants);
std::string write_blizzard_enums_stub(const EnumTables& enums, const NameSet& existing_names);

}  // namespace orvane::stub_gen
