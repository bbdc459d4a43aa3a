// Files named by Script and Include elements of UI XML texts.
#include "engine/xml_scan/xml_file_includes.hpp"

#include <gtest/gtest.h>

namespace orvane::engine::xml_scan {
namespace {

using Files = std::vector<std::string>;

TEST(XmlFileIncludes, CollectsFileAttributes) {
  struct Case {
    const char* text;
    Files files;
  };
  const Case cases[] = {
      {R"(<Ui xmlns="http://www.blizzard.com/wow/ui/">
            <Script file="a.lua"/>
            <Include file=" Sub\b.xml "/>
            <Frame name="F"><Scripts><OnLoad>self:Init()</OnLoad></Scripts></Frame>
            <Script file="a.lua"></Script>
            <ui:Script file="p.lua"/>
            <script file="lower.lua"/>
            <Script file="  "/>
            <Script>print("inline")</Script>
          </Ui>)",
       {"a.lua", "Sub\\b.xml", "a.lua", "p.lua"}},
      // The walk ends quietly at the first error, keeping what came before.
      {R"(<Ui><Script file="one.lua"/><Frame></Ui><Script file="two.lua"/>)", {"one.lua"}},
      {"", {}},
      {"not xml at all", {}},
      // Attribute values are raw: references stay as written.
      {"<Ui><Script file=\"&amp;.lua\"/></Ui>", {"&amp;.lua"}},
  };
  for (const auto& c : cases) EXPECT_EQ(xml_file_includes(c.text), c.files) << c.text;
}

TEST(XmlFileIncludes, DeepAndLargeInput) {
  std::string deep;
  for (int i = 0; i < 50000; ++i) deep += "<a>";
  deep += "<Script file=\"deep.lua\"/>";
  EXPECT_EQ(xml_file_includes(deep), Files{"deep.lua"});
  const std::string binary("\x00\xFF<\x01>", 5);
  EXPECT_TRUE(xml_file_includes(binary).empty());
}

}  // namespace
}  // namespace orvane::engine::xml_scan
