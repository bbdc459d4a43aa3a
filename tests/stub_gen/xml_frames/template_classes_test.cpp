// The template classes: per-file template records with their links, the merge over branches,
// the rendered text with nested classes, and the runtime fields of OnLoad handlers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "stub_gen/xml_frames/template_class.hpp"
#include "stub_gen/xml_frames/template_scans.hpp"
#include "stub_gen/xml_frames/templates.hpp"
#include "stub_gen/xml_frames/xml_files.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
namespace ann = engine::annotations;
using test::TempDir;

// Follows template XML from single files to the annotation text made from them. The scan tests
// check the records, links and field types read from one file, and the Lua fields found in
// function bodies. The class tests run the whole generator over one or more branch folders and
// compare its text exactly, blank lines included. The rendering tests skip the files and pass
// hand-built annotation types to the pruning and emitting steps. The last test feeds very deep and
// broken XML, which must yield fewer results and not a failure.
constexpr std::string_view EXAMPLE_TEMPLATE_XML = R"(<Ui xmlns="http://www.blizzard.com/wow/ui/">
  <Frame name="ExampleTemplate" virtual="true" mixin="ExampleMixin" inherits="BackdropTemplate">
    <Frames>
      <Button parentKey="CloseButton"/>
    </Frames>
    <KeyValues>
      <KeyValue key="tabCount" value="3" type="number"/>
    </KeyValues>
    <Scripts>
      <OnLoad method="OnLoad"/>
    </Scripts>
  </Frame>
  <Frame name="ExampleGlobalFrame" inherits="ExampleTemplate"/>
</Ui>
)";

// The expected text when no class is emitted. Tests with classes add one more newline before the
// first source link.
std::string templates_file_header() {
  return "---@meta _\n-- FrameXML templates missing from the vendor annotations (auto-generated from wow-ui-source "
         "XML)\n";
}

TEST(TemplateScans, KeepsOnlyTemplatesAndLinksTheirLineWithEncodedPathComponents) {
  TempDir dir;
  const fs::path file = dir.write("Interface/AddOns/My Addon/Example.xml", EXAMPLE_TEMPLATE_XML);
  const std::vector<TemplateRecord> records = scan_template_file(file, dir.path(), "live");
  // ExampleGlobalFrame is not virtual, so it is left out although it inherits from a template.
  ASSERT_EQ(records.size(), 1u);
  // The link ends in L2 because the Ui tag takes the first line of the text and the template's
  // opening tag the second.
  EXPECT_EQ(records[0].declaration.name, "ExampleTemplate");
  EXPECT_EQ(records[0].source_link,
            "https://github.com/Gethe/wow-ui-source/blob/live/Interface/AddOns/My%20Addon/Example.xml#L2");
  // The order is fixed: the widget type first, then the inherited templates, then the mixins.
  EXPECT_EQ(records[0].declaration.parents,
            (std::vector<std::string>{"Frame", "BackdropTemplate", "ExampleMixin"}));
  // The method named by the OnLoad script lands in this list, which is what leads to the matching
  // Lua function.
  EXPECT_EQ(records[0].declaration.name_list_b.vector(), (std::vector<std::string>{"OnLoad"}));

  // A name that would end the comment line or start a new one stays inside the link.
  const fs::path odd = dir.write("Interface/a)b\nc.xml", EXAMPLE_TEMPLATE_XML);
  // The bracket becomes %29 and the line break %0A, while the slashes between path components stay
  // as they are.
  EXPECT_EQ(scan_template_file(odd, dir.path(), "live").at(0).source_link,
            "https://github.com/Gethe/wow-ui-source/blob/live/Interface/a%29b%0Ac.xml#L2");
  // A file that cannot be read gives no records and does not throw.
  EXPECT_TRUE(scan_template_file(dir.path() / "missing.xml", dir.path(), "live").empty());
}

TEST(TemplateScans, CollectsLowerCaseXmlFilesOnly) {
  TempDir dir;
  // A.XML fails on letter case, and x.xml.txt ends in another extension. The bare .xml counts as a
  // name without an extension in std::filesystem. The folder dir.xml is not collected itself, but
  // the file inside it is.
  for (const char* name : {"b.xml", "A.XML", ".xml", "dir.xml/inner.xml", "a/c.xml", "x.xml.txt"}) dir.write(name, "");
  std::vector<fs::path> files;
  collect_xml_files(dir.path(), files);
  std::vector<std::string> names;
  for (const fs::path& file : files) names.push_back(file.lexically_relative(dir.path()).string());
  // The files are expected in sorted order, whatever order they were created in.
  EXPECT_EQ(names, (std::vector<std::string>{"a/c.xml", "b.xml", "dir.xml/inner.xml"}));
}

TEST(TemplateClasses, MergesBranchesSkipsKnownAndFontsAndSortsByteWise) {
  TempDir live;
  TempDir classic;
  // SharedTemplate inherits from itself and from a name with a hyphen; neither may appear among
  // its parents. The position of each tag matters too, since the expected links count lines from
  // the Ui tag.
  live.write("Interface/FrameXML/A.xml", R"(<Ui>
<Frame name="SharedTemplate" virtual="true" inherits="SharedTemplate, Bad-Name">
  <KeyValues><KeyValue key="count" value="1" type="number"/></KeyValues>
</Frame>
<Frame name="KnownTemplate" virtual="true"><Scripts><OnLoad>self.knownField = 1</OnLoad></Scripts></Frame>
<FontFamily name="ExampleFontTemplate" virtual="true"/>
<Frame name="aLowerTemplate" virtual="true"/>
<Frame name="Zeta" virtual="true"/>
<Frame name="ZetaTemplate" virtual="true"/>
</Ui>)");
  classic.write("Interface/FrameXML/B.xml", R"(<Ui>
<Button name="SharedTemplate" virtual="true" inherits="ExtraTemplate">
  <KeyValues><KeyValue key="count" value="x" type="string"/><KeyValue key="label" value="x" type="string"/></KeyValues>
</Button>
</Ui>)");
  // The order of the branches matters: live comes first, so its link and its type for a repeated
  // field win over those of classic.
  const FrameXmlTemplates result =
      generate_framexml_templates({{"live", live.path()}, {"classic", classic.path()}}, NameSet{"KnownTemplate"});
  // Found counts distinct names, so SharedTemplate counts once for its two branches. Of the six,
  // KnownTemplate and the font family are not emitted, which leaves four.
  EXPECT_EQ(result.found, 6u);
  EXPECT_EQ(result.emitted, 4u);
  // The parents of both branches are joined as Frame, Button, ExtraTemplate, and count stays a
  // number although classic calls it a string. Byte order puts upper case before lower case, so
  // aLowerTemplate comes last despite standing on an earlier line than Zeta.
  EXPECT_EQ(result.text,
            templates_file_header() + "\n" +
                "---[Source](https://github.com/Gethe/wow-ui-source/blob/live/Interface/FrameXML/A.xml#L2)\n"
                "---@class SharedTemplate : Frame, Button, ExtraTemplate\n"
                "---@field count number\n"
                "---@field label string\n"
                "\n"
                "---[Source](https://github.com/Gethe/wow-ui-source/blob/live/Interface/FrameXML/A.xml#L8)\n"
                "---@class Zeta : Frame\n"
                "\n"
                "---[Source](https://github.com/Gethe/wow-ui-source/blob/live/Interface/FrameXML/A.xml#L9)\n"
                "---@class ZetaTemplate : Frame\n"
                "\n"
                "---[Source](https://github.com/Gethe/wow-ui-source/blob/live/Interface/FrameXML/A.xml#L7)\n"
                "---@class aLowerTemplate : Frame\n");
  // The known template gets no class but its OnLoad script fields are still reported.
  EXPECT_EQ(result.runtime_fields.at("KnownTemplate"), (std::vector<std::string>{"knownField"}));
}

TEST(TemplateClasses, NoTemplatesGiveTheHeaderOnly) {
  TempDir empty;
  const FrameXmlTemplates result = generate_framexml_templates({{"live", empty.path()}}, {});
  EXPECT_EQ(result.text, templates_file_header());
  EXPECT_EQ(result.found, 0u);
  EXPECT_TRUE(result.runtime_fields.empty());
}

TEST(TemplateClasses, RuntimeFieldsFollowOnLoadFunctionsAndMethodsIntoTheLua) {
  TempDir live;
  live.write("Interface/FrameXML/Example.xml", R"(<Ui>
<Frame name="ExampleTemplate" virtual="true" mixin="ExampleMixin">
  <Scripts><OnLoad method="OnLoad"/></Scripts>
</Frame>
<Frame name="OtherTemplate" virtual="true">
  <Scripts><OnLoad function="Other_OnLoad"/></Scripts>
</Frame>
</Ui>)");
  // The XML names the handlers but has no Script tag for this file; the Lua is found in the same
  // branch tree. The method is looked up on the template's mixin, the function by its global name.
  live.write("Interface/FrameXML/Example.lua", R"(
function ExampleMixin:OnLoad() self.items = {}; self.items = nil; local other = {}; other.y = 1 end
function Other_OnLoad(frame, ...) frame.count = 0; frame.sub.deep = 1; if true then frame.later = 2 end end
)");
  const FrameXmlTemplates result = generate_framexml_templates({{"live", live.path()}}, {});
  // The second assignment to items adds nothing, and other is a local table, so its y is no field
  // of the frame.
  EXPECT_EQ(result.runtime_fields.at("ExampleTemplate"), (std::vector<std::string>{"items"}));
  // The first parameter stands for the frame, whatever it is called. Assignments inside the if
  // block count, but frame.sub.deep sets a field of another table and is left out.
  EXPECT_EQ(result.runtime_fields.at("OtherTemplate"), (std::vector<std::string>{"count", "later"}));
}

TEST(TemplateScans, LuaFunctionFieldsOfWantedTopLevelDefinitionsOnly) {
  const platform::Regex function_def(LUA_FUNCTION_KEY_PATTERN);
  // Being wanted is not enough. Local is a local function, OnlyVararg has no named first
  // parameter, and A.B yields no entry either, so only T:M and Wanted of the five give fields.
  const std::set<std::string> wanted = {"Wanted", "Local", "OnlyVararg", "T:M", "A.B"};
  const std::string text = R"(-- function Wanted( in a comment
local s = "function Wanted("
local function Local(f) f.x = 1 end
function OnlyVararg(...) end
function A.B(f) f.z = 1 end
function A.B:C(f) f.z = 1 end
function T:M() self.x = 1; self.x = 2; local o = {}; o.y = 3; self.a.b = 4; self.f = function() self.g = 1 end end
function Wanted(frame) frame.w = 1 end
function Unwanted(frame) frame.u = 1 end
)";
  const FunctionFields fields = lua_text_function_fields(text, function_def, wanted);
  // The size is asserted first because the lines below index into the list.
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].first, "T:M");
  // x is listed once despite two assignments, o.y and self.a.b belong to other tables, and g
  // counts because self inside the nested function is still the method's self.
  EXPECT_EQ(fields[0].second, (std::vector<std::string>{"x", "f", "g"}));
  EXPECT_EQ(fields[1].first, "Wanted");
  EXPECT_EQ(fields[1].second, (std::vector<std::string>{"w"}));
  // The pre-check needs a wanted name among the definitions at a line start.
  EXPECT_TRUE(lua_text_function_fields("x = 1 function Wanted(f) f.w = 1 end", function_def, wanted).empty());
  // With no wanted names the result is empty, even for a text full of definitions.
  EXPECT_TRUE(lua_text_function_fields(text, function_def, {}).empty());
}

TEST(TemplateScans, FieldTypesPerClassKeepRepeats) {
  TempDir dir;
  const fs::path file = dir.write("x.xml", R"(<Ui>
<Frame name="TwiceTemplate" virtual="true"><KeyValues><KeyValue key="a" value="1" type="number"/></KeyValues></Frame>
<Frame name="TwiceTemplate" virtual="true"><KeyValues><KeyValue key="a" value="x" type="string"/></KeyValues></Frame>
<Frame name="EmptyTemplate" virtual="true"/>
</Ui>)");
  const ClassFieldTypes types = collect_template_field_types(file);
  // A template without key values gets no entry at all, not an empty one.
  EXPECT_FALSE(types.contains("EmptyTemplate"));
  // Unlike the collection over a whole clone, this per-file step keeps both types of the key a;
  // choosing one is left to the caller.
  EXPECT_EQ(types.at("TwiceTemplate"),
            (std::vector<std::pair<std::string, std::string>>{{"a", "number"}, {"a", "string"}}));
}

ann::AnnotationType tmpl_simple(const char* name) { return ann::AnnotationType::simple(name); }
ann::AnnotationType tmpl_shape(std::vector<ann::TableEntry> entries) { return ann::ty::TableLiteral{std::move(entries)}; }

TEST(TemplateClassRendering, PrunesToIdentifiersAndShapes) {
  struct Case {
    const char* label;
    ann::AnnotationType type;
    // An empty value means that nothing of the type survives the pruning.
    std::optional<std::string> expected;
  };
  // An intersection loses its bad members and, when one is left, collapses to that member. A shape
  // or an array with nothing valid inside disappears as a whole. A union passes through unchanged
  // even though a.b is no identifier, and its nil is printed as the question mark.
  const std::vector<Case> cases = {
      {"identifier", tmpl_simple("Frame"), "Frame"},
      {"not an identifier", tmpl_simple("$parentThing"), std::nullopt},
      {"intersection keeps one", ann::AnnotationType::intersection({tmpl_simple("$parent"), tmpl_simple("Frame")}), "Frame"},
      {"shape with a hyphen key", tmpl_shape({{"bad-key", tmpl_simple("Frame")}}), std::nullopt},
      {"array of nothing", ann::AnnotationType::array(tmpl_simple("a.b")), std::nullopt},
      {"union untouched", ann::AnnotationType::union_of({tmpl_simple("a.b"), tmpl_simple("nil")}), "a.b?"},
  };
  for (const Case& c : cases) {
    const std::optional<ann::AnnotationType> pruned = prune_annotation_type(c.type);
    // This has to stop the test on a mismatch, because the expected text is read below whenever a
    // pruned type exists.
    ASSERT_EQ(pruned.has_value(), c.expected.has_value()) << c.label;
    if (pruned) {
      EXPECT_EQ(pruned->to_text(), *c.expected) << c.label;
    }
  }
}

// Renders the class T without parents, which is why the expected texts have nothing after the
// colon. Each emitted line gets its own newline, so an empty line shows up as a blank line between
// classes.
std::string rendered_template_class(const TemplateFields& fields, NameSet reserved = {}) {
  std::vector<std::string> lines;
  emit_template_class(lines, "T", {}, fields, reserved);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(TemplateClassRendering, IntersectionFieldsBecomeNestedClassesDepthFirst) {
  const ann::AnnotationType box =
      ann::AnnotationType::intersection({tmpl_simple("Frame"), tmpl_shape({{"Text", tmpl_simple("FontString")}})});
  // The named member becomes the parent of the nested class and the shape supplies its fields. The
  // class name joins the owner and the field: T and Box give T_Box.
  EXPECT_EQ(rendered_template_class({{"Box", box}}),
            "---@class T : \n---@field Box T_Box\n\n---@class T_Box : Frame\n---@field Text FontString\n\n");
  // When the name T_Box is already reserved, no nested class is made and the field keeps the type
  // written inline.
  EXPECT_EQ(rendered_template_class({{"Box", box}}, NameSet{"T_Box"}), "---@class T : \n---@field Box " + box.to_text() + "\n\n");
  const ann::AnnotationType shapes_only = ann::AnnotationType::intersection({tmpl_shape({{"a", tmpl_simple("x")}})});
  // A shape without a named type beside it gives the nested class no parent, so it stays inline
  // too.
  EXPECT_EQ(rendered_template_class({{"S", shapes_only}}), "---@class T : \n---@field S " + shapes_only.to_text() + "\n\n");
  // The array keeps its brackets on the field, while the element type becomes the class.
  EXPECT_EQ(rendered_template_class({{"Box", ann::AnnotationType::array(box)}}),
            "---@class T : \n---@field Box T_Box[]\n\n---@class T_Box : Frame\n---@field Text FontString\n\n");
  const ann::AnnotationType inner =
      ann::AnnotationType::intersection({tmpl_simple("Button"), tmpl_shape({{"Icon", tmpl_simple("Texture")}})});
  const ann::AnnotationType outer = ann::AnnotationType::intersection({tmpl_simple("Frame"), tmpl_shape({{"G", inner}})});
  // The fields of one class are finished before its nested classes follow, so Plain still belongs
  // to T. Names grow along the path: G inside T_Box becomes T_Box_G.
  EXPECT_EQ(rendered_template_class({{"Box", outer}, {"Plain", tmpl_simple("Texture")}}),
            "---@class T : \n---@field Box T_Box\n---@field Plain Texture\n\n"
            "---@class T_Box : Frame\n---@field G T_Box_G\n\n"
            "---@class T_Box_G : Button\n---@field Icon Texture\n\n");
}

}  // namespace
}  // namespace orvane::stub_gen

namespace orvane::stub_gen {
namespace {

// Hostile input: a 50,000-deep nest of keyed frames, broken tags and a file that is not UTF-8.
TEST(TemplateClasses, HostileXmlGivesWeakerResultsWithoutFailing) {
  TempDir live;
  // Each round adds two elements, so the nest is about 100,000 tags deep. It is well formed; only
  // its depth makes the scan pass over it.
  std::string deep = "<Ui><Frame name=\"DeepTemplate\" virtual=\"true\">";
  for (int i = 0; i < 50000; ++i) deep += "<Frames><Frame parentKey=\"k\">";
  for (int i = 0; i < 50000; ++i) deep += "</Frame></Frames>";
  deep += "</Frame></Ui>";
  live.write("Interface/deep.xml", deep);
  // The text breaks off in the middle of a closing tag, with the frame still open.
  live.write("Interface/broken.xml", "<Ui><Frame name=\"BrokenTemplate\" virtual=\"true\"><Frames></Ui");
  live.write("Interface/latin1.xml", "<Ui><Frame name=\"Latin\xe9Template\" virtual=\"true\"/></Ui>");
  const FrameXmlTemplates result = generate_framexml_templates({{"live", live.path()}}, {});
  EXPECT_EQ(result.text, templates_file_header());
  EXPECT_EQ(result.found, 0u);
  // The field scan reads the file on its own path and must turn the deep nest down as well.
  EXPECT_TRUE(collect_template_field_types(live.path() / "Interface" / "deep.xml").empty());

  std::string nested = "<Ui><Frame name=\"NestedTemplate\" virtual=\"true\">";
  // Ui and the outer frame make two levels and the 200 rounds add two each, 402 in all. The tag
  // inside the comment and the empty element b must not add to that.
  for (int i = 0; i < 200; ++i) nested += "<Frames><Frame parentKey=\"k\"><!-- <a> --><b/>";
  for (int i = 0; i < 200; ++i) nested += "</Frame></Frames>";
  nested += "</Frame></Ui>";
  // The limit itself is still allowed: 402 levels do not exceed 402, but they do exceed 401.
  EXPECT_FALSE(xml_nests_deeper_than(nested, 402));
  EXPECT_TRUE(xml_nests_deeper_than(nested, 401));
  // A ">" inside a quoted value does not end the tag, so such empty elements add no depth.
  std::string quoted = "<Ui>";
  // All these elements are siblings directly below Ui, so the open depth stays at one however many
  // there are.
  for (int i = 0; i < 2000; ++i) quoted += "<KeyValue key=\"k\" value=\"a>b\" note='c>d'/>";
  EXPECT_FALSE(xml_nests_deeper_than(quoted + "</Ui>", 1));
  live.write("Interface/nested.xml", nested);
  // The deep, broken and Latin-1 files are still in the folder, so finding one template also shows
  // that they do not keep the scan from reading the good file.
  EXPECT_EQ(generate_framexml_templates({{"live", live.path()}}, {}).found, 1u);
}

}  // namespace
}  // namespace orvane::stub_gen
