// Writes the stand-in tooltip handler file and documents its generated getters.
#include "stub_source_stand_ins/tooltip_handler_bulk.hpp"

#include <fstream>
#include <string>
#include <string_view>

#include "support/splitmix_rng.hpp"

namespace orvane::stand_ins {

namespace fs = std::filesystem;

namespace {

// Getters of the hand-made documentation file, a setter that is listed twice, one whose
// getter is not documented, and a line that is no pair.
constexpr std::string_view HAND_MADE_HANDLER_HEAD =
    "-- Stand-in of the tooltip data handler: each setter forwards to C_TooltipInfo's getter.\n"
    "TooltipDataHandlerMixin = {};\n"
    "\n"
    "local TOOLTIP_DATA_ACCESSORS = {\n"
    "\tSetBagItem = \"GetBagItem\",\n"
    "\tSetHyperlink = \"GetHyperlink\",\n"
    "\tSetInventoryItem = \"GetInventoryItem\",\n"
    "\tSetItemByID = \"GetItemByID\";\n"
    "\tSetItemLocationStandIn = \"GetItemLocationStandIn\",\n"
    "\tSetUnit = \"GetUnit\",\n"
    "\tSetWorldCursor = \"GetWorldCursor\",\n"
    "\tSetUnit = \"GetBagItem\",\n"
    "\tSetUndocumentedStandIn = \"GetUndocumentedStandIn\",\n"
    "\t-- SetCommentedOut = \"GetUnit\",\n";

// A word may be drawn for several pairs; the number appended to it keeps the names distinct.
constexpr std::string_view TOOLTIP_BULK_WORDS[] = {"Relic", "Talent", "Currency", "Mount", "Toy", "Quest",
                                                   "Recipe", "Totem", "Reward", "Essence", "Conduit", "Slot"};
constexpr std::string_view TOOLTIP_BULK_ARG_NAMES[] = {"index", "slot", "id", "rank", "level", "unit", "link"};
constexpr std::string_view TOOLTIP_BULK_ARG_TYPES[] = {"number", "luaIndex", "bool", "cstring", "UnitToken",
                                                       "string"};

// Binary mode keeps the line ends as written on every platform.
void write_tooltip_bulk_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

// Builds two Lua files side by side in memory and writes them at the end. Each pass of the loop
// adds one setter line to the handler and one documentation entry for its getter, both from the
// same suffix, so every generated pair has a documented getter. The hand-made pairs get no entry
// here.
void add_tooltip_handler_bulk(const fs::path& tree) {
  test::Rng rng(0x70017178);
  // The hand-made head ends inside the open accessor table, so generated lines can be appended
  // directly; the table is closed after the loop.
  std::string handler(HAND_MADE_HANDLER_HEAD);
  std::string documentation =
      "local TooltipInfoStandIn =\n{\n\tName = \"TooltipInfoStandIn\",\n\tType = \"System\",\n"
      "\tNamespace = \"C_TooltipInfo\",\n\n\tFunctions =\n\t{\n";
  for (std::size_t i = 0; i < STAND_IN_GENERATED_TOOLTIP_PAIRS; ++i) {
    // Numbers below 10 are padded, so index 7 with the word Relic gives Relic07, the setter
    // SetStandInRelic07 and the getter GetStandInRelic07.
    const std::string suffix = std::string(rng.pick(TOOLTIP_BULK_WORDS)) + (i < 10 ? "0" : "") + std::to_string(i);
    handler += "\tSetStandIn" + suffix + " = \"GetStandIn" + suffix + "\",\n";
    documentation += "\t\t{\n\t\t\tName = \"GetStandIn" + suffix + "\",\n\t\t\tType = \"Function\",\n\n";
    const int arguments = rng.between(0, 3);
    // A getter that draws 0 arguments has no Arguments block at all, so readers of the
    // documentation meet both shapes.
    if (arguments > 0) {
      documentation += "\t\t\tArguments =\n\t\t\t{\n";
      // The first argument is never nilable, because the position test comes first and skips the
      // draw; later ones are nilable about 40 times in 100.
      for (int a = 0; a < arguments; ++a) {
        // The position keeps the names of one getter apart.
        documentation += "\t\t\t\t{ Name = \"" + std::string(rng.pick(TOOLTIP_BULK_ARG_NAMES)) + std::to_string(a + 1) +
                         "\", Type = \"" + std::string(rng.pick(TOOLTIP_BULK_ARG_TYPES)) + "\", Nilable = " +
                         (a > 0 && rng.percent(40) ? "true" : "false") + " },\n";
      }
      documentation += "\t\t\t},\n\n";
    }
    // Every generated getter returns the same single, non-nilable TooltipData value.
    documentation +=
        "\t\t\tReturns =\n\t\t\t{\n\t\t\t\t{ Name = \"data\", Type = \"TooltipData\", Nilable = false },\n"
        "\t\t\t},\n\t\t},\n";
  }
  // Closes the accessor table opened in the head and returns it from a method, which gives the
  // local table a reader within the file.
  handler += "};\n\nfunction TooltipDataHandlerMixin:GetAccessors()\n\treturn TOOLTIP_DATA_ACCESSORS;\nend\n";
  documentation +=
      "\t},\n\n\tEvents =\n\t{\n\t},\n\n\tTables =\n\t{\n\t},\n};\n\n"
      "APIDocumentation:AddDocumentationTable(TooltipInfoStandIn);\n";
  // The pairs and their documentation land in separate addon folders, so a reader has to join them
  // by getter name.
  write_tooltip_bulk_file(tree / "Interface" / "AddOns" / "Blizzard_SharedXMLGame" / "Tooltip" / "TooltipDataHandler.lua",
                  handler);
  write_tooltip_bulk_file(tree / "Interface" / "AddOns" / "Blizzard_APIDocumentationGenerated" /
                      "TooltipInfoStandInDocumentation.lua",
                  documentation);
}

}  // namespace orvane::stand_ins
