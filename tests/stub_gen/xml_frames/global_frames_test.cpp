// The global frames of UI XML files and their merge over a clone: widget types, own and
// inherited mixins, cycles, and the XML field types per class.
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "stub_gen/doc_patterns.hpp"
#include "stub_gen/xml_frames/global_frame_scan.hpp"
#include "stub_gen/xml_frames/global_frames.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

using test::TempDir;
using FrameNames = std::vector<std::string>;

// Checks how the global frames and class fields of UI XML are read, first from a single text and
// then from a folder tree. The early tests feed strings or hand-built name lists to the parsing,
// splitting and inheritance functions. The later ones write small XML trees into a temporary
// folder and run the whole collection over them. Name lists are compared as ordered vectors, so
// the order in which mixins are found is part of what is checked, not just their presence.
TEST(XmlGlobalFrames, ReadsOpeningTagsOfNamedWidgets) {
  const XmlTemplatePatterns patterns = compile_xml_template_patterns();
  const XmlGlobalFrames frames = xml_text_global_frames(R"(<Ui>
<!-- <Frame name="CommentedFrame"/>
     <Frame name="AlsoCommented"/> -->
<Frame name="VirtualMixed" virtual="true" mixin="AMixin, BMixin"/>
<Font name="VirtualFont" virtual="true"/>
<Frame name="$parentChild"/><Frame name="Some$ParentThing"/><Frame name="lowerCase"/>
<Frame name="Twice" mixin="M1 , M1"/>
<Button name="Twice" inherits=" T1,,T2 "/>
<Frame name="UpperVirtual" virtual="TRUE"/>
<Frame name="NotVirtual" virtual="false"/>
<Scripts name="NotAWidget"/>
<Frame
   name="TwoLines"/>
</Ui>)",
                                                        patterns);
  // A virtual Frame gets no type entry, yet its mixins are still recorded, because frames that
  // inherit from it need them.
  EXPECT_FALSE(frames.frame_types.contains("VirtualMixed"));
  EXPECT_EQ(frames.frame_mixins.at("VirtualMixed"), (FrameNames{"AMixin", "BMixin"}));
  // A virtual Font does get a type entry, unlike the virtual Frame above.
  EXPECT_EQ(frames.frame_types.at("VirtualFont"), "Font");
  // These names must be absent for different reasons: two sit inside a comment that spans lines,
  // two contain $parent in either case, one starts with a lower-case letter, one is virtual
  // through an upper-case TRUE, and one belongs to a tag that is no widget.
  for (const char* ignored : {"CommentedFrame", "AlsoCommented", "$parentChild", "Some$ParentThing", "lowerCase",
                              "UpperVirtual", "NotAWidget"}) {
    EXPECT_FALSE(frames.frame_types.contains(ignored)) << ignored;
  }
  // When a name is declared twice the first tag decides the type, but the lists are gathered from
  // both tags. The repeated M1 is kept once, and the empty piece between the commas of " T1,,T2 "
  // is dropped.
  EXPECT_EQ(frames.frame_types.at("Twice"), "Frame");
  EXPECT_EQ(frames.frame_mixins.at("Twice"), (FrameNames{"M1"}));
  EXPECT_EQ(frames.frame_inherits.at("Twice"), (FrameNames{"T1", "T2"}));
  EXPECT_EQ(frames.frame_types.at("NotVirtual"), "Frame");
  EXPECT_EQ(frames.frame_types.at("TwoLines"), "Frame");
  // The four are VirtualFont, Twice, NotVirtual and TwoLines.
  EXPECT_EQ(frames.frame_types.size(), 4u);
}

TEST(XmlGlobalFrames, SplitsNamesAtCommasAndUnicodeBlanks) {
  FrameNames names;
  // The no-break space U+00A0 separates names just as a comma does, the ideographic space U+3000
  // leaves no empty name at the end, and the second "one" is not added again.
  split_name_list(names, "one, \ttwo\u00a0three,one\u3000");
  EXPECT_EQ(names, (FrameNames{"one", "two", "three"}));
}

TEST(XmlGlobalFrames, InheritedMixinsResolveDepthFirstAndEndCycles) {
  // F has M1 and M2 of its own, gains M3 through T, and meets M1 again through U, where it is not
  // repeated. Self inherits from itself, and A and B inherit from each other.
  const NameLists mixins = {{"F", {"M1", "M2"}}, {"T", {"M3"}}, {"U", {"M1"}}, {"Self", {"S"}}, {"A", {"MA"}},
                            {"B", {"MB"}}};
  const NameLists inherits = {{"F", {"T"}}, {"T", {"U"}}, {"Self", {"Self"}}, {"A", {"B"}}, {"B", {"A"}},
                              {"Bare", {"Nothing"}}};
  auto resolve = [&](const std::string& name) {
    // Each query starts with a new visited set; a set kept between calls would make later names
    // look already resolved.
    std::unordered_set<std::string> visited;
    FrameNames out;
    collect_inherited_mixins(name, mixins, inherits, visited, out);
    return out;
  };
  EXPECT_EQ(resolve("F"), (FrameNames{"M1", "M2", "M3"}));
  EXPECT_EQ(resolve("Self"), (FrameNames{"S"}));
  // The cycle stops on return to the starting name, so each side lists its own mixin first and the
  // other's second.
  EXPECT_EQ(resolve("A"), (FrameNames{"MA", "MB"}));
  EXPECT_EQ(resolve("B"), (FrameNames{"MB", "MA"}));
  EXPECT_TRUE(resolve("Bare").empty());
}

TEST(XmlGlobalFrames, CloneScanFirstFileWinsAndMixinsIncludeInherited) {
  TempDir clone;
  clone.write("Interface/A/first.xml", R"(<Ui><Frame name="Shared"/><Frame name="Base" virtual="true" mixin="BaseMixin"/>
<Frame name="Loop" virtual="true" inherits="Loop"/><Frame name="Orphan" inherits="NoMixins"/></Ui>)");
  clone.write("Interface/B/second.xml", R"(<Ui><Button name="Shared" inherits="Base" mixin="OwnMixin"/></Ui>)");
  // The byte E9 followed by a quote is not valid UTF-8. Hidden is plain ASCII and stands in the
  // same file, so its absence shows that the whole file is skipped.
  clone.write("Interface/B/latin1.xml", "<Ui><Frame name=\"Latin\xe9\"/><Frame name=\"Hidden\"/></Ui>");
  const XmlGlobalFrameScan scan = collect_xml_global_frames(clone.path());
  EXPECT_EQ(scan.frame_types.at("Shared"), "Frame");
  EXPECT_FALSE(scan.frame_types.contains("Hidden"));  // the file is not UTF-8
  // The type came from first.xml, but the mixin and the inherits of second.xml still count:
  // OwnMixin is the frame's own, and BaseMixin arrives through Base in the other file.
  EXPECT_EQ(scan.mixins.at("Shared"), (FrameNames{"OwnMixin", "BaseMixin"}));
  EXPECT_EQ(scan.mixins.at("Base"), (FrameNames{"BaseMixin"}));
  // A name whose resolved list is empty gets no entry: Loop only leads back to itself, and the
  // parent of Orphan is not declared.
  EXPECT_FALSE(scan.mixins.contains("Loop"));
  EXPECT_FALSE(scan.mixins.contains("Orphan"));

  // A folder without any Interface tree gives empty results rather than an error.
  TempDir bare;
  EXPECT_TRUE(collect_xml_global_frames(bare.path()).frame_types.empty());
  EXPECT_TRUE(collect_xml_class_fields(bare.path()).empty());
}

TEST(XmlGlobalFrames, ClassFieldsKeepTheEarlierFilesType) {
  TempDir clone;
  clone.write("Interface/a.xml",
              R"(<Ui><Frame name="Box" virtual="true"><KeyValues><KeyValue key="n" value="1" type="number"/>
<KeyValue key="n" value="x" type="string"/></KeyValues></Frame></Ui>)");
  clone.write("Interface/b.xml",
              R"(<Ui><Frame name="Box" virtual="true"><KeyValues><KeyValue key="n" value="x" type="string"/>
<KeyValue key="m" value="x" type="string"/></KeyValues></Frame></Ui>)");
  const ClassFieldTypes fields = collect_xml_class_fields(clone.path());
  // Both the repeat inside a.xml and the one in b.xml lose to the first "number", while the new
  // key m is appended after n.
  EXPECT_EQ(fields.at("Box"), (std::vector<std::pair<std::string, std::string>>{{"n", "number"}, {"m", "string"}}));
}

TEST(XmlGlobalFrames, MergeNameListsAppendsOnlyNewNames) {
  NameLists target = {{"A", {"x", "y"}}};
  // The y already present and the second z are both skipped, and a key missing from the target is
  // created.
  merge_name_lists(target, NameLists{{"A", {"y", "z", "z"}}, {"B", {"w"}}});
  EXPECT_EQ(target.at("A"), (FrameNames{"x", "y", "z"}));
  EXPECT_EQ(target.at("B"), (FrameNames{"w"}));
}

}  // namespace
}  // namespace orvane::stub_gen
