// The hand-written classic stubs.
#include <gtest/gtest.h>

#include <string>

#include "stub_gen/classic/classic_stub_overrides.hpp"

namespace orvane::stub_gen {
namespace {

// Checks one full entry of the hand-written table word for word, then holds all thirteen to one
// shape: the documentation link first, then a function line with the key's own name, and no line
// break at the end. Keys are case-sensitive, so a lower-case spelling is not found.
TEST(ClassicStubOverrides, ThirteenExactKeysEachOpenedByItsLink) {
  const auto overrides = classic_stub_overrides();
  EXPECT_EQ(overrides.size(), 13u);
  EXPECT_EQ(overrides.at("GetOwnerAuctionItems"),
            "---[Documentation](https://warcraft.wiki.gg/wiki/API_GetOwnerAuctionItems)\n"
            "---@param page? number\n"
            "function GetOwnerAuctionItems(page) end");
  EXPECT_FALSE(overrides.contains("getcraftinfo"));
  EXPECT_NE(overrides.at("GetAuctionItemSubClasses").find("\n---@return ...number\n"), std::string::npos);
  for (const auto& [name, text] : overrides) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("---[Documentation](https://warcraft.wiki.gg/wiki/API_" + name + ")\n", 0), 0u) << name;
    EXPECT_NE(text.find("\nfunction " + name + "("), std::string::npos) << name;
    EXPECT_NE(text.back(), '\n') << name;
  }
}

}  // namespace
}  // namespace orvane::stub_gen
