// Hand-made API pages transcluding TooltipData, and its structure page.
#include "stub_source_stand_ins/structure_wiki_pages.hpp"

namespace orvane::stand_ins {

// Returns a fixed list in which two API pages take their return value from one structure page.
// GetBagItem transcludes it under the prefix "Struct", below a term naming the value, while
// GetUnit uses "Structure" with no term. Only the second spelling equals a title in the list, so a
// reader that looks titles up literally finds the page from GetUnit alone.
std::vector<std::pair<std::string, std::string>> structure_wiki_pages() {
  // The structure table varies its type cells: a plain enum, an optional type, an optional and a
  // plain type with a secret marker, and an array.
  return {
      {"API C_TooltipInfo.GetBagItem",
       "{{wowapi|t=a|namespace=C_TooltipInfo}}\n"
       "Returns tooltip data for an item in a bag.\n"
       " data = C_TooltipInfo.GetBagItem(bagIndex, slotIndex)\n"
       "==Returns==\n"
       ";data\n"
       ":{{:Struct TooltipData}}\n"},
      {"API C_TooltipInfo.GetUnit",
       "{{wowapi|t=a|namespace=C_TooltipInfo}}\n"
       " data = C_TooltipInfo.GetUnit(unit [, hideStatus])\n"
       "==Returns==\n"
       "{{:Structure TooltipData}}\n"},
      {"Structure TooltipData",
       "Tooltip data as the C_TooltipInfo getters return it.\n"
       "{| class=\"sortable darktable zebra col1-center\"\n"
       "|+ {{apitype|TooltipData}}\n"
       "! Field !! Type !! Description\n"
       "|-\n"
       "| {{apiname|type}} || {{apitype|Enum.TooltipDataType}} ||\n"
       "|-\n"
       "| {{apiname|id}} || {{apitype|number?}} ||\n"
       "|-\n"
       "| {{apiname|guid}} || {{apitype|string?|secret=SecretValue}} || The unit's GUID, secret while restricted.\n"
       "|-\n"
       "| {{apiname|dataInstanceID}} || {{apitype|number|secret=NeverSecret}} ||\n"
       "|-\n"
       "| {{apiname|lines}} || {{apitype|TooltipDataLine[]}} ||\n"
       "|}\n"},
  };
}

}  // namespace orvane::stand_ins
