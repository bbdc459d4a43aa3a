// The thirteen hand-written classic stubs.
#include "stub_gen/classic/classic_stub_overrides.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>
#include <vector>

#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

namespace {

// Keeps a fixed table of function stubs and turns it into a map from function name to finished
// text. Each entry holds only the name and the lines below the link; the link line itself is put
// together from the name when the map is built. The views point at string literals, which live as
// long as the program, so a new entry must also use literals and not a temporary string.
struct HandWrittenClassicStub {
  std::string_view name;
  std::vector<std::string_view> lines;
};

// Lines after the documentation link, in the order the table is filled.
const std::vector<HandWrittenClassicStub>& hand_written_classic_stubs() {
  // Built once, on the first call, and shared afterwards. Since it is static, the reference
  // returned below stays valid after the function ends.
  static const std::vector<HandWrittenClassicStub> stubs = {
      {"GetSpellBookItemName",
       {"---@param index number|string",
        "---@param bookType? string",
        "---@return string spellName",
        "---@return string spellSubName",
        "---@return number spellID",
        "function GetSpellBookItemName(index, bookType) end"}},
      {"GetAuctionItemSubClasses",
       {"---@param classID number",
        "---@return ...number",
        "function GetAuctionItemSubClasses(classID) end"}},
      {"GetAuctionItemTimeLeft",
       {"---@param type string",
        "---@param index number",
        "---@return number timeleft",
        "function GetAuctionItemTimeLeft(type, index) end"}},
      {"GetAuctionSellItemInfo",
       {"---@return string name",
        "---@return string texture",
        "---@return number count",
        "---@return number quality",
        "---@return boolean canUse",
        "---@return number price",
        "---@return number pricePerUnit",
        "---@return number stackCount",
        "---@return number totalCount",
        "---@return number itemID",
        "function GetAuctionSellItemInfo() end"}},
      {"GetNumAuctionItems",
       {"---@param type string",
        "---@return number batch",
        "---@return number count",
        "function GetNumAuctionItems(type) end"}},
      {"PlaceAuctionBid",
       {"---@param type string",
        "---@param index number",
        "---@param bid number",
        "function PlaceAuctionBid(type, index, bid) end"}},
      {"SortAuctionSetSort",
       {"---@param type string",
        "---@param column string",
        "---@param reverse? boolean",
        "function SortAuctionSetSort(type, column, reverse) end"}},
      {"GetOwnerAuctionItems",
       {"---@param page? number",
        "function GetOwnerAuctionItems(page) end"}},
      {"GetCraftInfo",
       {"---@param index number",
        "---@return string craftName",
        "---@return string craftSubSpellName",
        "---@return string craftType",
        "---@return number numAvailable",
        "---@return boolean? isExpanded",
        "---@return number? trainingPointCost",
        "---@return number? requiredLevel",
        "function GetCraftInfo(index) end"}},
      {"GetCraftNumReagents",
       {"---@param index number",
        "---@return number numRequiredReagents",
        "function GetCraftNumReagents(index) end"}},
      {"GetCraftReagentInfo",
       {"---@param index number",
        "---@param n number",
        "---@return string name",
        "---@return string texturePath",
        "---@return number numRequired",
        "---@return number numHave",
        "function GetCraftReagentInfo(index, n) end"}},
      {"GetTradeSkillNumReagents",
       {"---@param tradeSkillRecipeId number",
        "---@return number numReagents",
        "function GetTradeSkillNumReagents(tradeSkillRecipeId) end"}},
      {"GetTradeSkillReagentInfo",
       {"---@param tradeSkillRecipeId number",
        "---@param reagentId number",
        "---@return string reagentName",
        "---@return string reagentTexture",
        "---@return number reagentCount",
        "---@return number playerReagentCount",
        "function GetTradeSkillReagentInfo(tradeSkillRecipeId, reagentId) end"}},
  };
  return stubs;
}

}  // namespace

// Builds a new map on every call and gives it to the caller, so a caller with many names to look
// up should keep the result. Keys are compared exactly, including letter case.
std::unordered_map<std::string, std::string> classic_stub_overrides() {
  std::unordered_map<std::string, std::string> overrides;
  for (const HandWrittenClassicStub& stub : hand_written_classic_stubs()) {
    // The name is used twice, in the link and as the map key, so it must match the name in the
    // function line of the same entry. For GetOwnerAuctionItems the text is three lines: the link,
    // one parameter line and the function line, with two line feeds between them.
    std::string text = fmt::format("---[Documentation]({}/wiki/API_{})", WIKI_LINK_BASE, stub.name);
    for (const std::string_view line : stub.lines) {
      // The line feed goes before each line, not after it, so the text ends with the function line
      // and the caller decides what follows.
      text.push_back('\n');
      text += line;
    }
    // The key is copied into a string the map owns. If a name stood in the table twice, emplace
    // would keep the first entry and drop the second.
    overrides.emplace(std::string(stub.name), std::move(text));
  }
  return overrides;
}

}  // namespace orvane::stub_gen
