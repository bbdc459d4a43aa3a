// Runtime-field discovery: the class index built from the store, the thresholds and
// tie rule of class matching (index and plain walk alike), receivers that contribute
// nothing, field-assignment lines, and the driver's union over files.
#include "stub_gen/framexml/runtime_fields.hpp"

#include <gtest/gtest.h>

#include <random>

#include "pass_one_store.hpp"

namespace orvane::stub_gen {
namespace {

// Numbers run from 1 to count inclusive, so ("b", 51) gives b1 to b51.
std::string numbered_fields(const char* prefix, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += std::string("---@field ") + prefix + std::to_string(i) + " number\n";
  return out;
}

// Each class stands for one rule. SmallFrame has three typed fields plus an untyped value and an
// untyped function. TwoFields is one short of a candidate. TieB and TieA have the same fields and
// are declared in reverse name order, so declaration order can't explain a win for TieA. BigFrame
// has 51 fields, and Child inherits through two levels.
std::string runtime_stubs() {
  return "---@meta _\n"
         "---@class SmallFrame\n---@field a1 number\n---@field a2 number\n---@field a3 string\n"
         "SmallFrame = {}\n"
         "SmallFrame.loose = 1\n"
         "function SmallFrame.handler() end\n"
         "---@class TwoFields\n---@field p1 number\n---@field p2 number\nTwoFields = {}\n"
         "---@class TieB\n---@field t1 number\n---@field t2 number\n---@field t3 number\nTieB = {}\n"
         "---@class TieA\n---@field t1 number\n---@field t2 number\n---@field t3 number\nTieA = {}\n"
         "---@class BigFrame\n" + numbered_fields("b", 51) + "BigFrame = {}\n"
         "---@class GrandBase\n---@field grand number\nGrandBase = {}\n"
         "---@class Base : GrandBase\n---@field inherited number\nBase = {}\n"
         "---@class Child : Base\n---@field c1 number\n---@field c2 number\n---@field c3 number\nChild = {}\n";
}

// Built on first use and then shared read-only by the tests that need the standard classes.
const RuntimeFieldContext& runtime_context() {
  static const RuntimeFieldContext context =
      build_runtime_field_context(framexml_test::pass_one_store({{"Runtime.lua", runtime_stubs()}}));
  return context;
}

// A class with an empty field set would still print its name and a colon, so the expected texts
// also show that no such entry is left behind.
std::string describe(const ClassFieldSets& sets) {
  std::string out;
  for (const auto& [name, fields] : sets) {
    out += name + ":";
    for (const auto& f : fields) out += " " + f;
    out += "\n";
  }
  return out;
}

// Copies the names into a NameSet so that they can be compared with a literal set, whatever
// container the context uses.
NameSet owned(const StoreFieldNames& names) { return NameSet(names.begin(), names.end()); }

TEST(RuntimeFieldContext, KnownTypedAndUntypedFieldsAndTheCandidates) {
  const RuntimeFieldContext& c = runtime_context();
  // Known fields are the typed ones together with loose and handler, while the typed set leaves
  // those two out.
  EXPECT_EQ(owned(c.known_fields.at("SmallFrame")), (NameSet{"a1", "a2", "a3", "handler", "loose"}));
  EXPECT_EQ(owned(c.typed_fields.at("SmallFrame")), (NameSet{"a1", "a2", "a3"}));
  // Unlike the two maps above, this set is not split by class: it gathers the untyped names of the
  // whole store.
  EXPECT_EQ(owned(c.untyped_fields), (NameSet{"handler", "loose"}));
  EXPECT_EQ(owned(c.untyped_functions), NameSet{"handler"});
  EXPECT_TRUE(c.known_fields.at("Child").contains("inherited"));
  // Two typed fields make no candidate, three do.
  std::vector<std::string> candidates;
  for (const RuntimeFieldCandidate& candidate : c.candidates) candidates.push_back(candidate.class_name);
  // The candidates are in name order, not in the order of the stubs. BigFrame is still among them,
  // though its fields are kept out of the index.
  EXPECT_EQ(candidates, (std::vector<std::string>{"BigFrame", "Child", "SmallFrame", "TieA", "TieB"}));
  // The class over the field limit is not in the index.
  EXPECT_FALSE(c.candidates_by_field.contains("b1"));
}

TEST(RuntimeFieldMatching, ThresholdsGrowWithTheNamesUsed) {
  // The values fit a quarter of the names used, rounded down, with a floor of 3: 15 names stay at
  // 3, 16 give 4, 39 give 9 and 40 give 10.
  const std::pair<std::size_t, std::size_t> cases[] = {{3, 3}, {15, 3}, {16, 4}, {39, 9}, {40, 10}};
  for (const auto& [used, threshold] : cases) EXPECT_EQ(class_match_threshold(used), threshold) << used;
}

TEST(RuntimeFieldMatching, LargestOverlapWinsTiesGoToTheSmallerNameAndBigClassesNever) {
  const RuntimeFieldContext& c = runtime_context();
  // Asks the index and the plain walk the same question and requires the same answer. A dash
  // stands for no match.
  const auto both = [&](const NameSet& used) -> std::string {
    const auto indexed = best_matching_class(c, used);
    const auto walked = best_matching_class_by_walk(c, used);
    EXPECT_EQ(indexed, walked);
    return indexed ? std::string(*indexed) : "-";
  };
  EXPECT_EQ(both({"a1", "a2", "x"}), "-");
  EXPECT_EQ(both({"a1", "a2", "a3", "x"}), "SmallFrame");
  EXPECT_EQ(both({"t1", "t2", "t3"}), "TieA");
  // Ten names need three shared ones. TieA and SmallFrame share three each, but Child shares four,
  // because the inherited field counts towards the overlap.
  EXPECT_EQ(both({"t1", "t2", "t3", "a1", "a2", "a3", "c1", "c2", "c3", "inherited"}), "Child");
  NameSet big;
  // Every field of BigFrame is used, so the overlap is as large as it can be, and the class is
  // still refused for its size.
  for (int i = 1; i <= 51; ++i) big.insert("b" + std::to_string(i));
  EXPECT_EQ(both(big), "-");
  // 16 names need 4 shared ones: 3 are not enough.
  NameSet sixteen{"a1", "a2", "a3"};
  for (int i = 0; i < 13; ++i) sixteen.insert("other" + std::to_string(i));
  EXPECT_EQ(both(sixteen), "-");
  NameSet fifteen{"a1", "a2", "a3"};
  // Three names plus twelve make fifteen, where the threshold is still 3, so the same overlap is
  // now enough.
  for (int i = 0; i < 12; ++i) fifteen.insert("other" + std::to_string(i));
  EXPECT_EQ(both(fifteen), "SmallFrame");
}

// The index of field names to candidates must pick what walking every candidate picks.
TEST(RuntimeFieldMatching, IndexAgreesWithThePlainWalkOnAGeneratedWorkspace) {
  // A fixed seed and plain remainders, without library distributions, give the same workspace on
  // every platform, so a failing trial can be repeated.
  std::mt19937 random(125);
  std::string stubs = "---@meta _\n";
  for (int k = 0; k < 60; ++k) {
    stubs += "---@class Gen" + std::to_string(k) + "\n";
    // Between 3 and 57 field lines per class, drawn from 90 names. A name may be drawn twice, so
    // the number of distinct fields can be lower.
    const int fields = 3 + static_cast<int>(random() % 55);
    for (int f = 0; f < fields; ++f) stubs += "---@field f" + std::to_string(random() % 90) + " number\n";
    stubs += "Gen" + std::to_string(k) + " = {}\n";
  }
  const RuntimeFieldContext context = build_runtime_field_context(framexml_test::pass_one_store({{"Gen.lua", stubs}}));
  // Guards the comparison below against a workspace that produced too few candidates to mean
  // anything.
  ASSERT_GT(context.candidates.size(), 50u);
  std::size_t matched = 0;
  for (int trial = 0; trial < 400; ++trial) {
    NameSet used;
    const int count = 1 + static_cast<int>(random() % 45);
    // Drawn from 120 names while the classes use 90, so some used names belong to no class and
    // raise the threshold without adding overlap.
    for (int i = 0; i < count; ++i) used.insert("f" + std::to_string(random() % 120));
    const auto indexed = best_matching_class(context, used);
    EXPECT_EQ(indexed, best_matching_class_by_walk(context, used)) << trial;
    matched += indexed ? 1 : 0;
  }
  // Index and walk would also agree if neither ever found a class, so a fair share of the trials
  // must end in a match.
  EXPECT_GT(matched, 50u);
}

// The analysis records field reads as accesses; `frame.x = 1` on an unknown receiver
// makes none, so the cases read the fields.
TEST(RuntimeFieldDiscovery, ReceiversOfUnknownTypeGainTheNamesTheClassLacks) {
  // The name frame collects six fields over both functions: a1, a2, a3, extraOne, loose and
  // extraTwo. Six need three shared ones, which SmallFrame has. The two fields of pair are too
  // few. Typed has a declared type, h.inner is itself a field access and TieB is a known global,
  // so none of the three contributes, although each uses t1 to t3.
  EXPECT_EQ(describe(discover_text_runtime_fields(runtime_context(), R"(
local function Setup(frame)
  print(frame.a1, frame.a2, frame.a3, frame.extraOne, frame.loose)
end
local function Other(frame) print(frame.extraTwo) end
local function TwoNames(pair) print(pair.t1, pair.t2) end
---@param typed TieA
local function Typed(typed) print(typed.t1, typed.t2, typed.t3, typed.unseen) end
local holder = { inner = {} }
local function Nested(h) print(h.inner.t1, h.inner.t2, h.inner.t3, h.inner.extra) end
local function Store() print(TieB.t1, TieB.t2, TieB.t3, TieB.fromGlobal) end
)")),
            // One set per name: both `frame`s share it. `loose` is an untyped field of a class.
            "SmallFrame: extraOne extraTwo\n");
}

TEST(RuntimeFieldDiscovery, FieldAssignmentLinesOfKnownClasses) {
  // Indentation is accepted, but a comparison and an assignment without a value are not. Names the
  // class knows already are dropped, including grand, which Child inherits from two levels up.
  // TieA keeps loose but not handler, because handler is an untyped function elsewhere in the
  // store. BigFrame gains its field, since the size limit concerns matching and not assignments by
  // class name.
  EXPECT_EQ(describe(discover_text_runtime_fields(runtime_context(), R"(
SmallFrame.assigned = 5
  SmallFrame.indented = {}
TieA.loose = 2
TieA.handler = 3
SmallFrame.a1 = 3
SmallFrame.compared == 3
SmallFrame.dangling =
Unknown.field = 1
BigFrame.fromAssignment = 1
Child.grand = 1
)")),
            "BigFrame: fromAssignment\n"
            "SmallFrame: assigned indented\n"
            "TieA: loose\n");
}

TEST(RuntimeFieldDriver, FilesJoinClassByClass) {
  test::TempDir dir;
  dir.write("ui/Interface/A.lua", "SmallFrame.first = 1\n");
  dir.write("ui/Interface/Sub/B.lua", "SmallFrame.second = 1\nTieA.third = 1\n");
  // The second line does not parse, yet the assignment above it must still count.
  dir.write("ui/Interface/Broken.lua", "SmallFrame.fourth = 1\nlocal = = end (\n");
  const auto store = framexml_test::pass_one_store({{"Runtime.lua", runtime_stubs()}});
  // The three files each add one field to SmallFrame, so the sets are joined per class and a later
  // file does not replace an earlier one.
  EXPECT_EQ(describe(collect_framexml_runtime_fields(dir.path() / "ui", store)),
            "SmallFrame: first fourth second\n"
            "TieA: third\n");
  // A missing folder gives an empty result and no error.
  EXPECT_TRUE(collect_framexml_runtime_fields(dir.path() / "nothing", store).empty());
}

}  // namespace
}  // namespace orvane::stub_gen
