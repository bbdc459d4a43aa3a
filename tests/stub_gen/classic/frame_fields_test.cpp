// Fields and methods that FrameXML Lua gives the named frames, directly and through mixins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/classic/frame_fields.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

using FieldPairs = std::vector<std::pair<std::string, std::string>>;

// Infers the fields of named frames from Lua lines that assign to them or define functions on
// them, either on the frame itself or on a mixin it uses. The type is guessed from the start of
// the assigned text, and the first type recorded for a field stays. Roots are read in the order
// given, and only frames in the known set receive anything.
TEST(FrameFields, AssignedValueTypesIndentedDefinitionsAndTabs) {
  test::TempDir dir;
  // The guess looks at prefixes for functions but at whole words for booleans: functionTable
  // counts as a function, func does not, and truer is not a boolean. The later method count does
  // not replace the number assigned first. Definitions may be indented, but a local line or a
  // differently cased name is ignored.
  dir.write("a/Interface/FrameXML/Frame.lua",
            "MyFrame.count = 5 -- default\n"
            "MyFrame.neg = -x\n"
            "MyFrame.negnum = -3\n"
            "MyFrame.label = \"Hi\" -- x\n"
            "MyFrame.long = [[text]]\n"
            "MyFrame.data = {}\n"
            "MyFrame.cb = nil\n"
            "MyFrame.empty = -- nothing\n"
            "MyFrame.handler = functionTable\n"
            "MyFrame.short = func\n"
            "MyFrame.exact = function\n"
            "MyFrame.enabled = true\t\r\n"
            "MyFrame.other = truer\n"
            "  function MyFrame:OnShow() end\n"
            "\tfunction MyFrame.Helper (x) end\n"
            "function MyFrame:count() end\n"
            "local MyFrame.ignored = 1\n"
            "myFrame.lower = 1\n"
            "Unknown.x = 1\n"
            "PanelTemplates_SetNumTabs(MyFrame, 3)\n"
            "PanelTemplates_SetNumTabs(MyMixin, 2)\n");
  // Names are in byte order, capitals first. numTabs and selectedTab are never assigned in the
  // text; they come from the PanelTemplates_SetNumTabs call.
  const FieldPairs expected = {{"Helper", "function"}, {"OnShow", "function"},   {"cb", "any"},
                               {"count", "number"},    {"data", "table"},        {"empty", "any"},
                               {"enabled", "boolean"}, {"exact", "function"}, {"handler", "function"},  {"label", "string"},
                               {"long", "string"},     {"neg", "any"},           {"negnum", "number"},
                               {"numTabs", "number"},  {"other", "any"},         {"selectedTab", "number"},
                               {"short", "any"}};
  const FrameFieldLists fields = infer_frame_global_fields({dir.path() / "a"}, {"MyFrame"}, {{"MyMixin", {"MyFrame"}}});
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields.at("MyFrame"), expected);
  // A mixin alone is not enough: with no known frames, there is nobody to receive its fields.
  EXPECT_TRUE(infer_frame_global_fields({dir.path() / "a"}, {}, {{"MyMixin", {"MyFrame"}}}).empty());
}

// MyFrame.x is a number in the first root and a string in the second, so it stays a number, while
// y is still added. FrameB uses the mixin but is not known, so only FrameA gets OnLoad.
TEST(FrameFields, MixinsPassFieldsToListedKnownFramesAndTheFirstFileWins) {
  test::TempDir dir;
  dir.write("first/Interface/A.lua", "function MyMixin:OnLoad() end\nMyFrame.x = 1\n");
  dir.write("second/Interface/B.lua", "MyFrame.x = \"a\"\nMyFrame.y = {}\n");
  // One invalid UTF-8 byte drops the whole file, so the z on the line before it is lost as well.
  dir.write("second/Interface/Bad.lua", std::string("MyFrame.z = 1\n\xFF\n"));
  // Only the Interface folder of a root is scanned, so w is not found. The fourth root does not
  // exist and is passed over.
  dir.write("third/NoInterface.lua", "MyFrame.w = 1\n");
  const FrameFieldLists fields =
      infer_frame_global_fields({dir.path() / "first", dir.path() / "second", dir.path() / "third", dir.path() / "gone"},
                                {"FrameA", "MyFrame"}, {{"MyMixin", {"FrameA", "FrameB"}}});
  EXPECT_EQ(fields, (FrameFieldLists{{"FrameA", {{"OnLoad", "function"}}},
                                     {"MyFrame", {{"x", "number"}, {"y", "table"}}}}));
}

// Known is both a frame and a mixin that Derived uses, so f lands on both. Base is not a known
// frame itself and only hands g on to Derived. The second call offers string for f, and number
// stays.
TEST(FrameFields, RecordKeepsTheFirstTypeAndOnlyKnownNames) {
  FrameFieldMap out;
  const NameSet known = {"Known", "Derived"};
  const MixinUsers users = {{"Base", {"Derived", "Other"}}, {"Known", {"Derived"}}};
  record_frame_field(out, "Known", "f", "number", known, users);
  record_frame_field(out, "Known", "f", "string", known, users);
  record_frame_field(out, "Base", "g", "table", known, users);
  record_frame_field(out, "Stranger", "h", "any", known, users);
  EXPECT_EQ(out, (FrameFieldMap{{"Derived", {{"f", "number"}, {"g", "table"}}}, {"Known", {{"f", "number"}}}}));
  FrameFieldMap none;
  record_frame_field(none, "Known", "f", "number", {}, users);
  EXPECT_TRUE(none.empty());
}

// Constants need upper-case names, so lowercase is left out, and a missing checkout gives an empty
// map.
TEST(FrameFields, ConstantsOfACheckout) {
  test::TempDir dir;
  dir.write("Interface/FrameXML/C.lua", "MAX_THINGS = 5\nlowercase = 1\n");
  const ScannedConstants constants = scan_framexml_constants(dir.path());
  ASSERT_EQ(constants.size(), 1u);
  EXPECT_EQ(constants.at("MAX_THINGS").kind, "number");
  EXPECT_TRUE(scan_framexml_constants(dir.path() / "missing").empty());
}

}  // namespace
}  // namespace orvane::stub_gen
