// The LuaEnum.lua constants and the enum and constant writers; not filled in yet, so each answers empty.
#include "stub_gen/blizzard/constants_enums.hpp"

namespace orvane::stub_gen {

ConstantTables parse_lua_enum_constants(std::string_view) { return {}; }
std::string write_constants_stub(const ConstantTables&) { return {}; }
std::string write_blizzard_enums_stub(const EnumTables&, const NameSet&) { return {}; }

}  // namespace orvane::stub_gen
