// The documentation's constants and enumerations, the UI code's constants and global
// functions, and the Enum categories of LuaEnum.lua.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/regex.hpp"
#include "stub_gen/blizzard/constants_enums.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

struct ScannedConstant {
  std::string kind;
  std::string value;
};
// Constant name to (kind text, value text).
using ScannedConstants = std::map<std::string, ScannedConstant, std::less<>>;

struct DocEnumerations {
  ScannedConstants constants;
  EnumTables enums;
};

struct FrameXmlGlobals {
  ScannedConstants constants;
  NameSet functions;
};

DocEnumerations parse_doc_enumerations(const std::filesystem::path& checkout);
FrameXmlGlobals scan_framexml_global_functions(const std::filesystem::path& checkout);
EnumTables parse_lua_enum_categories(std::string_view lua_enum_text);

// Every whole match of `pattern` in the file's text; nothing for an unreadable file.
NameSet collect_pattern_matches(const platform::Regex& pattern, const std::filesystem::path& path);

// ItemQuality -> ITEM_QUALITY, UIParentFrame -> UI_PARENT_FRAME, Item2Slot -> ITEM2_SLOT.
std::string to_upper_snake_case(std::string_view name);

}  // namespace orvane::stub_gen
