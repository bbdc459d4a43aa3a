// The widget method scan over stub folders: which links yield a method and what its comment says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "stub_gen/wiki/widget_method_stubs.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Writes Lua text under a Widget path in a temporary folder, runs scan_widget_method_stubs over it
// and checks the WidgetMethodStub records that come back. A record ties a documentation link to
// the definition below it, with line numbers counted from zero and whatever the comment block
// already says. A link yields a record only when its block runs unbroken to a definition and is
// either unannotated or has a required parameter. The last test applies the same scan to the
// shared annotation set.
const std::string WIDGET_LINK = "---[Documentation](https://warcraft.wiki.gg/wiki/API_";

using ScannedParam = std::tuple<std::string, std::string, bool>;

// Turns the annotations into tuples, which EXPECT_EQ can compare and print without operators for
// ParamAnnotation.
std::vector<ScannedParam> scanned_params(const WidgetMethodStub& method) {
  std::vector<ScannedParam> params;
  for (const ParamAnnotation& param : method.params) params.emplace_back(param.name, param.type, param.optional);
  return params;
}

std::vector<WidgetMethodStub> scan_one_widget_file(const std::string& text) {
  TempDir dir;
  // The Widget folder in this path is what makes the scan look at the file. `dir` is gone once the
  // function returns, so a caller should treat the records' paths as text only.
  dir.write("Core/Widget/Frame.lua", text);
  return scan_widget_method_stubs({dir.path() / "Core"});
}

TEST(WidgetMethodStubScan, UnannotatedMethodAndItsLines) {
  const std::vector<WidgetMethodStub> methods =
      scan_one_widget_file("---@class Frame\nlocal Frame = {}\n\n" + WIDGET_LINK + "Frame_Hide)\nfunction Frame:Hide() end\n");
  ASSERT_EQ(methods.size(), 1u);
  const WidgetMethodStub& hide = methods[0];
  EXPECT_EQ(hide.page_name, "Frame_Hide");
  EXPECT_EQ(hide.doc_line, 3u);
  EXPECT_EQ(hide.function_line, 4u);
  EXPECT_TRUE(hide.param_names.empty());
  EXPECT_TRUE(hide.required_params.empty());
  EXPECT_TRUE(hide.params.empty());
  EXPECT_TRUE(hide.returns.empty());
  EXPECT_FALSE(hide.has_overload);
  EXPECT_EQ(hide.path.filename(), "Frame.lua");
}

TEST(WidgetMethodStubScan, RequiredAndOptionalParamsReturnsAndOverloads) {
  const std::vector<WidgetMethodStub> methods = scan_one_widget_file(
      WIDGET_LINK + "Frame_SetPoint)\n"
      "---@param point string\n"
      "---@param x? number\n"
      "---@param y number?\n"
      "---@param ... any\n"
      "---@return string? name\n"
      "---@overload fun(self)\n"
      "function Frame:SetPoint(point, x , y, ...) end\n");
  ASSERT_EQ(methods.size(), 1u);
  const WidgetMethodStub& method = methods[0];
  EXPECT_EQ(method.required_params, (std::vector<std::pair<std::size_t, std::string>>{{1, "point"}}));
  // A question mark after the name or after the type means the same thing: both x and y end up
  // optional with the bare type number.
  EXPECT_EQ(scanned_params(method), (std::vector<ScannedParam>{
                               {"point", "string", false}, {"x", "number", true}, {"y", "number", true}, {"...", "any", false}}));
  // A return keeps the question mark in its type, unlike a parameter, and its name is dropped.
  EXPECT_EQ(method.returns, std::vector<std::string>{"string?"});
  // Names come from the definition itself, with the blank after x trimmed and the vararg left out.
  EXPECT_EQ(method.param_names, (std::vector<std::string>{"point", "x", "y"}));
  EXPECT_TRUE(method.has_overload);
  EXPECT_EQ(method.function_line, 7u);
}

TEST(WidgetMethodStubScan, LinesAboveTheLinkComeNearestFirst) {
  const std::vector<WidgetMethodStub> methods = scan_one_widget_file(
      "---@param first string\n---@param second number\n" + WIDGET_LINK + "Frame_Set)\nfunction Frame:Set(first, second) end\n");
  ASSERT_EQ(methods.size(), 1u);
  EXPECT_EQ(scanned_params(methods[0]), (std::vector<ScannedParam>{{"second", "number", false}, {"first", "string", false}}));
  EXPECT_EQ(methods[0].required_params,
            (std::vector<std::pair<std::size_t, std::string>>{{1, "second"}, {0, "first"}}));
  EXPECT_EQ(methods[0].doc_line, 2u);
}

TEST(WidgetMethodStubScan, LinksThatYieldNothing) {
  // The first three never reach a definition; a blank line breaks the block, and even a required
  // parameter does not help when the file ends. The next three are annotated without any required
  // parameter, so there is nothing to add or mark. The last three have a link that differs from
  // the expected one in host or page prefix, with its dots matched literally.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"an empty line before the definition", WIDGET_LINK + "Frame_Hide)\n\nfunction Frame:Hide() end\n"},
      {"no definition line", WIDGET_LINK + "Frame_Hide)\nlocal x = 1\n"},
      {"the file ends first", WIDGET_LINK + "Frame_Hide)\n---@param x number"},
      {"returns only", WIDGET_LINK + "Frame_IsShown)\n---@return boolean\nfunction Frame:IsShown() end\n"},
      {"optional params only", WIDGET_LINK + "Frame_SetX)\n---@param x? number\nfunction Frame:SetX(x) end\n"},
      {"an overload only", WIDGET_LINK + "Frame_SetX)\n---@overload fun(self)\nfunction Frame:SetX(x) end\n"},
      {"another host", "---[Documentation](https://wowpedia.fandom.com/wiki/API_Frame_Hide)\nfunction Frame:Hide() end\n"},
      {"the host's dots are dots", "---[Documentation](https://warcraftXwikiXgg/wiki/API_Frame_Hide)\nfunction Frame:Hide() end\n"},
      {"not an API page", "---[Documentation](https://warcraft.wiki.gg/wiki/UIOBJECT_Frame)\nfunction Frame:Hide() end\n"},
  };
  for (const auto& [label, text] : cases) EXPECT_TRUE(scan_one_widget_file(text).empty()) << label;
}

TEST(WidgetMethodStubScan, DefinitionFormsAndTwoLinks) {
  const std::vector<WidgetMethodStub> methods = scan_one_widget_file(
      WIDGET_LINK + "Frame_SetPoint)\r\n"
      "function Frame:SetPoint(point, ...)\r\nend\r\n"
      "---first\r\n" + WIDGET_LINK + "Frame_A)\r\n" + WIDGET_LINK + "Frame_B)\r\n"
      "function Frame:A(a) end\r\n");
  ASSERT_EQ(methods.size(), 3u);
  // The method is still found when its end keyword stands on the next line, but its parameter list
  // stays empty, so `point` is missing here.
  EXPECT_TRUE(methods[0].param_names.empty()) << "a definition not ending in end on its line";
  EXPECT_EQ(methods[1].page_name, "Frame_A");
  EXPECT_EQ(methods[2].page_name, "Frame_B");
  EXPECT_EQ(methods[1].function_line, 6u);
  EXPECT_EQ(methods[2].function_line, 6u);
  EXPECT_EQ(methods[1].param_names, std::vector<std::string>{"a"});
}

TEST(WidgetMethodStubScan, OnlyWidgetPathsAndReadableFilesInFolderOrder) {
  TempDir dir;
  const std::string method = WIDGET_LINK + "Frame_Hide)\nfunction Frame:Hide() end\n";
  dir.write("Core/Other/Frame.lua", method);
  // The first two bytes are not valid UTF-8, so the file is skipped although its path qualifies.
  dir.write("Core/Widget/Bad.lua", "\xff\xfe" + method);
  dir.write("Core/Widget/Frame.lua", method);
  // The match on the path is case-sensitive, so a lower-case folder does not qualify. The next
  // file does, because Widget may appear anywhere in the path, even within a file name.
  dir.write("Core/widget/Lower.lua", method);
  dir.write("FrameXML/MyWidgetThing.lua", method);
  const std::vector<WidgetMethodStub> methods =
      scan_widget_method_stubs({dir.path() / "FrameXML", dir.path() / "Missing", dir.path() / "Core"});
  ASSERT_EQ(methods.size(), 2u);
  // Results follow the order of the folders given, so FrameXML comes before Core here.
  EXPECT_EQ(methods[0].path, dir.path() / "FrameXML" / "MyWidgetThing.lua");
  EXPECT_EQ(methods[1].path, dir.path() / "Core" / "Widget" / "Frame.lua");
}

// The vendor stubs link to the same wiki host the scan looks for.
TEST(WidgetMethodStubScan, FindsTheWidgetMethodsOfTheSharedAnnotationSet) {
  const fs::path annotations = fs::path(ORVANE_SOURCE_DIR) / "../shared/data/annotations/Annotations";
  ASSERT_TRUE(fs::is_directory(annotations / "Core" / "Widget"))
      << "the shared annotation set is missing: expected ../shared/data/annotations/ beside the project root";
  const std::vector<WidgetMethodStub> methods =
      scan_widget_method_stubs({annotations / "Core", annotations / "FrameXML"});
  // A lower bound instead of an exact count lets the shared set gain or lose methods without
  // failing the test.
  EXPECT_GT(methods.size(), 500u);
  const auto set_origin = std::find_if(methods.begin(), methods.end(),
                                       [](const WidgetMethodStub& m) { return m.page_name == "Rotation_SetOrigin"; });
  // Must stop the test here, as the next lines dereference the iterator.
  ASSERT_NE(set_origin, methods.end());
  EXPECT_EQ(set_origin->param_names, (std::vector<std::string>{"point", "originX", "originY"}));
  EXPECT_EQ(set_origin->required_params.size(), 3u);
  for (const WidgetMethodStub& method : methods) {
    ASSERT_NE(method.path.string().find("Widget"), std::string::npos) << method.path;
  }
}

}  // namespace
}  // namespace orvane::stub_gen
