// FrameXMLUtilities.lua: the utility tables that no other stub defines.
#pragma once

#include <string>

#include "stub_gen/framexml/utility_tables.hpp"
#include "stub_gen/lua_file_walk.hpp"

namespace orvane::stub_gen {

struct FrameXmlUtilitiesStub {
  std::string text;
  // The table names the text declares.
  NameSet declared_names;
};

FrameXmlUtilitiesStub write_framexml_utilities(const UtilityTables& utilities, const NameSet& defined_names);

}  // namespace orvane::stub_gen
