// The script-object class table and the vendor stubs' method definitions.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "stub_gen/blizzard/script_objects.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

// Checks the two steps that decide whether a documented script-object method needs a stub: the
// lookup from API name to widget name, and the harvest of methods that Lua files already define.
// The harvest result is a set of widget and method pairs, which is_new_widget_method then
// consults.
ApiFunction method_named(const char* name) {
  ApiFunction method;
  method.Name = name;
  return method;
}

TEST(ScriptObjectClasses, TableRowsAndLookup) {
  ASSERT_EQ(SCRIPT_OBJECT_CLASSES.size(), 74u);
  std::set<std::string_view> api_names;
  for (const ScriptObjectClass& row : SCRIPT_OBJECT_CLASSES) api_names.insert(row.api_name);
  // A set drops duplicates, so 74 distinct names from 74 rows means that no API name is listed
  // twice.
  EXPECT_EQ(api_names.size(), 74u);

  const std::pair<const char*, const char*> named[] = {
      {"SimpleCheckboxAPI", "CheckButton"}, {"FrameAPITooltip", "GameTooltip"}, {"MinimapFrameAPI", "Minimap"}};
  for (const auto& [api, widget] : named) {
    ApiScriptObject object{api, {}};
    object.methods.push_back(method_named("A"));
    // The same method is added twice because the lookup must hand on the list as it is, without
    // removing repeats.
    object.methods.push_back(method_named("A"));
    auto found = script_object_widget_methods(object);
    ASSERT_TRUE(found) << api;
    EXPECT_EQ(found->first, widget);
    EXPECT_EQ(found->second, (std::vector<std::string_view>{"A", "A"}));
  }
  // A known class without methods still gives a result, with an empty list; an unknown name gives
  // no result.
  auto empty = script_object_widget_methods(ApiScriptObject{"SimpleFrameAPI", {}});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->second.empty());
  // The lookup is case-sensitive.
  EXPECT_FALSE(script_object_widget_methods(ApiScriptObject{"simpleframeapi", {}}));
}

TEST(MethodDefinitions, ColonDefinitionsAtTheLineStartOnly) {
  test::TempDir dir;
  // The first and last lines alone count: a carriage return or a missing final line end does no
  // harm, but a tab, a second blank or a dotted owner does.
  dir.write("Annotations/Core/Frame.lua",
            "function Frame:SetPoint(point) end\r\n"
            "\tfunction Frame:Indented() end\n"
            "function Frame.Dotted() end\n"
            "function  Frame:TwoSpaces() end\n"
            "function A.B:Dotted() end\n"
            "function Region:GetSize() end");
  dir.write("Annotations/Core/nested/Tex.lua", "function Texture:SetTexture() end\n");
  // The FrameXML folder was never created and simply adds nothing.
  MethodDefinitions methods =
      harvest_method_definitions({dir.path() / "Annotations/Core", dir.path() / "Annotations/FrameXML"});
  EXPECT_EQ(methods, (MethodDefinitions{{"Frame", "SetPoint"}, {"Region", "GetSize"}, {"Texture", "SetTexture"}}));
  EXPECT_FALSE(is_new_widget_method(methods, "Frame", method_named("SetPoint")));
  // The pair is the key: Frame's SetPoint does not make Button's a known method.
  EXPECT_TRUE(is_new_widget_method(methods, "Button", method_named("SetPoint")));
}

}  // namespace
}  // namespace orvane::stub_gen
