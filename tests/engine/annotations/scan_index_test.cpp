// The stub scan index: building it from scanned globals and classes, and its lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/index_scan_steps.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/annotations/scan_index_build.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {
namespace {

// Builds stub scan indexes from hand-made globals and class declarations, then reads them back.
// The two builders here give the input; build_stub_scan_index, build_referrers and
// build_stub_classes turn it into a sorted name table, rows of edges and path positions, and
// lookup, function_returns and from_stub_index answer from those. Some cases fill in or damage
// index fields directly and expect InvariantError, so these readers must check the data they use
// themselves, without a call to validate first. Each test makes its own index, so they can run in
// any order.
ExternalGlobal global_named(std::string name, std::vector<AnnotationType> types = {}) {
  ExternalGlobal g;
  g.name = std::move(name);
  g.edit_rare().types = std::move(types);
  return g;
}

// The path and the line range are separate options, so a test can make a class that has one
// without the other.
ClassDeclaration class_named(std::string name, std::vector<std::string> parents = {},
                             std::optional<std::string> path = std::nullopt,
                             std::optional<syntax::TextRange> site = std::nullopt) {
  ClassDeclaration d;
  d.name = std::move(name);
  d.parents = std::move(parents);
  if (path) d.origin = std::filesystem::path(*path);
  d.class_line = site;
  return d;
}

// The names that refer to `name`, as texts.
std::vector<std::string> referrers_of(const Referrers& graph, std::string_view name) {
  std::vector<std::string> out;
  // lookup yields positions in graph.names, not texts; at() throws on a position past the table
  // instead of reading beyond it.
  for (std::uint32_t i : graph.lookup(name)) out.push_back(graph.names.at(i));
  return out;
}

TEST(StubScanIndexBuild, EmptyInputsGiveTheEmptyIndex) {
  const StubScanIndex index = build_stub_scan_index({}, {});
  EXPECT_EQ(index, StubScanIndex{});
  // Row i of the graph runs from offsets[i] to offsets[i + 1], so n names need n + 1 offsets and
  // an empty graph still holds the single 0.
  EXPECT_EQ(index.referrers.offsets, std::vector<std::uint32_t>{0});
  EXPECT_TRUE(index.validate().ok());
}

TEST(StubScanIndexBuild, NameGraph) {
  // The class Self mentions itself and Base; the global Self takes a Self and a T.
  ClassDeclaration self_class = class_named("Self", {"Base", "Self"});
  // A field's type counts as a reference, so the class refers to T through peer just as it refers
  // to Base as a parent.
  self_class.members = {FieldDoc{"peer", AnnotationType::simple("T"), VISIBILITY_PUBLIC}};
  ExternalGlobal self_global = global_named("Self", {AnnotationType::simple("Self")});
  self_global.params = {ParamInfo{"t", AnnotationType::simple("T"), false, {}}};
  // A member global refers by its root name; its field builder type counts.
  ExternalGlobal member = global_named("Lib");
  member.kind = global_kind::Method{{"sub"}, "Make", false};
  member.edit_rare().builds_field = std::make_pair(ArgPosition{1}, AnnotationType::simple("Widget"));
  const std::vector<ClassDeclaration> classes = {self_class};
  const std::vector<ExternalGlobal> globals = {self_global, member};
  const StubScanIndex index = build_stub_scan_index(globals, classes);
  const Referrers& graph = index.referrers;
  // The table is sorted and holds each text once, though Self comes in as a class, a parent, a
  // global and a type. The path parts "sub" and "Make" get no entry.
  EXPECT_EQ(graph.names, (std::vector<std::string>{"Base", "Lib", "Self", "T", "Widget"}));
  EXPECT_EQ(referrers_of(graph, "Base"), std::vector<std::string>{"Self"});
  // Shared by the class and the global of one name: one entry.
  EXPECT_EQ(referrers_of(graph, "T"), std::vector<std::string>{"Self"});
  EXPECT_EQ(referrers_of(graph, "Widget"), std::vector<std::string>{"Lib"});
  // No self edges; only-referrers and unknown names give nothing.
  EXPECT_TRUE(referrers_of(graph, "Self").empty());
  EXPECT_TRUE(referrers_of(graph, "Lib").empty());
  EXPECT_TRUE(referrers_of(graph, "Unknown").empty());
  EXPECT_TRUE(index.validate().ok());
}

TEST(StubScanIndexBuild, GroupsAreAscendingWhateverTheSetOrder) {
  ReferencedBy by;
  // Insertion runs by number, while in text order R10 comes before R2, so rows that kept insertion
  // order would not ascend in a sorted name table.
  for (int i = 0; i < 40; ++i) by["T"].insert("R" + std::to_string(i));
  const Referrers graph = build_referrers(by);
  const auto row = graph.lookup("T");
  ASSERT_EQ(row.size(), 40u);
  EXPECT_TRUE(std::is_sorted(row.begin(), row.end()));
  StubScanIndex index;
  index.referrers = graph;
  EXPECT_TRUE(index.validate().ok());
}

TEST(StubScanIndexBuild, Returns) {
  auto typed = [](ExternalGlobal g) {
    g.edit_rare().types = {AnnotationType::simple("R")};
    return g;
  };
  // A global gets a returns entry when it has types and is not a table. Five go in and three come
  // out in input order: table_kind and untyped are dropped.
  ExternalGlobal member = typed(global_named("A"));
  member.kind = global_kind::Method{{"b"}, "c", true};
  ExternalGlobal plain_dotted = typed(global_named("A.b"));
  ExternalGlobal table_kind = typed(global_named("T"));
  table_kind.kind = global_kind::Table{};
  ExternalGlobal built = typed(global_named("Make"));
  built.edit_rare().built_name = 1;
  const ExternalGlobal untyped = global_named("Untyped");
  const std::vector<ExternalGlobal> globals = {member, plain_dotted, table_kind, built, untyped};
  const StubScanIndex index = build_stub_scan_index(globals, {});
  ASSERT_EQ(index.returns.size(), 3u);
  // The path joins root, table path and name with dots. In "A.b.c" the leaf "c" starts at byte 4,
  // after the four bytes of "A.b.".
  EXPECT_EQ(index.returns[0], (StubFunctionReturns{"A.b.c", 4, {AnnotationType::simple("R")}, false}));
  EXPECT_EQ(index.returns[1].path, "A.b");
  // A plain global with a dot in its name has a leaf too: "b" starts at byte 2 of "A.b", while
  // "Make" has no dot and starts at 0.
  EXPECT_EQ(index.returns[1].leaf_start, 2u);
  EXPECT_EQ(index.returns[2].leaf_start, 0u);
  EXPECT_TRUE(index.returns[2].built_name);
  // Only the built-name global is relevant to the index.
  ASSERT_EQ(index.annotated.size(), 1u);
  EXPECT_EQ(index.annotated[0].name, "Make");
}

TEST(StubScanIndexBuild, ClassesAndSiteFiles) {
  const std::vector<ClassDeclaration> classes = {
      class_named("A", {}, "one.lua", syntax::TextRange{1, 2}),
      class_named("B", {}, "two.lua", syntax::TextRange{3, 3}),
      class_named("A", {}, "one.lua", syntax::TextRange{5, 9}),
      class_named("NoRange", {}, "three.lua"),
      class_named("NoPath", {}, std::nullopt, syntax::TextRange{1, 1}),
  };
  ClassDeclaration with_members = class_named("C", {"A"}, "one.lua", syntax::TextRange{0, 1});
  with_members.members = {FieldDoc{"f", AnnotationType::simple("number"), VISIBILITY_PRIVATE}};
  with_members.constructor_names = {"New"};
  with_members.name_set = {"C.New", "C.Create"};
  std::vector<ClassDeclaration> all = classes;
  all.push_back(with_members);
  // Each path is stored once, in order of first use, and a site holds its position: the second "A"
  // reuses 0 for one.lua. three.lua is not listed, because its class has no line range and so no
  // site.
  const auto [stub_classes, paths] = build_stub_classes(all);
  EXPECT_EQ(paths, (std::vector<std::filesystem::path>{"one.lua", "two.lua"}));
  ASSERT_EQ(stub_classes.size(), 6u);
  EXPECT_EQ(stub_classes[0].site, (StubClassSite{0, 1, 2}));
  EXPECT_EQ(stub_classes[1].site, (StubClassSite{1, 3, 3}));
  EXPECT_EQ(stub_classes[2].site, (StubClassSite{0, 5, 9}));
  // A site needs both halves. NoRange has a file without lines and NoPath has lines without a
  // file, so both stay empty.
  EXPECT_FALSE(stub_classes[3].site);
  EXPECT_FALSE(stub_classes[4].site);
  EXPECT_EQ(stub_classes[5].parents, std::vector<std::string>{"A"});
  EXPECT_EQ(stub_classes[5].fields, with_members.members);
  EXPECT_EQ(stub_classes[5].constructor_methods, std::vector<std::string>{"New"});
  EXPECT_EQ(stub_classes[5].ctor_function_entries, (std::set<std::string>{"C.Create", "C.New"}));

  // The class-site map: the first class of a name wins.
  StubScanIndex index;
  index.classes = stub_classes;
  index.class_paths = paths;
  const ScanIndex sites = ScanIndex::from_stub_index(index);
  // Of the six classes two have no site and "A" occurs twice, which leaves A, B and C.
  EXPECT_EQ(sites.class_sites.size(), 3u);
  const StubClassLocation& a = sites.class_sites.at("A");
  EXPECT_EQ(*a.path, "one.lua");
  EXPECT_EQ(a.start, 1u);
  EXPECT_EQ(a.end, 2u);
  EXPECT_FALSE(sites.class_sites.contains("NoRange"));
  // An out-of-range site stops even when the name is already mapped.
  index.classes.push_back(stub_classes[0]);
  // class_paths has positions 0 and 1, so 2 is the first bad one. The copy is named "A", already
  // in the map, so code that skipped known names before checking the position would miss the
  // damage.
  index.classes.back().site->path_index = 2;
  EXPECT_THROW(ScanIndex::from_stub_index(index), platform::InvariantError);
}

TEST(StubScanIndexLookups, RelevantGlobals) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so each row can carry its
    // own edit.
    void (*set)(ExternalGlobal&);
    bool relevant;
  };
  const Case cases[] = {
      {"nothing", [](ExternalGlobal&) {}, false},
      {"defclass", [](ExternalGlobal& g) { g.edit_rare().defclass = "T"; }, true},
      {"built name", [](ExternalGlobal& g) { g.edit_rare().built_name = 0; }, true},
      {"field builder", [](ExternalGlobal& g) { g.edit_rare().builds_field = std::make_pair(ArgPosition{1}, AnnotationType{}); },
       true},
      {"event generator", [](ExternalGlobal& g) { g.edit_rare().generates_events = GeneratedEvents{1, "Event"}; }, true},
      {"callback event", [](ExternalGlobal& g) { g.edit_rare().callback_event_arg = 1; }, true},
      {"creates global", [](ExternalGlobal& g) { g.edit_rare().creates_global = 1; }, true},
      {"returns enum", [](ExternalGlobal& g) { g.returns_enum = true; }, true},
      {"built: with nothing after it", [](ExternalGlobal& g) { g.edit_rare().types = {AnnotationType::simple("built:")}; }, true},
      {"built:Frame second", [](ExternalGlobal& g) {
         // The match stands second, so looking at the first type alone is not enough.
         g.edit_rare().types = {AnnotationType::simple("x"), AnnotationType::simple("built:Frame")};
       }, true},
      {"built alone", [](ExternalGlobal& g) { g.edit_rare().types = {AnnotationType::simple("built")}; }, false},
      {"built: inside a union", [](ExternalGlobal& g) {
         // The union is not opened: its "built:X" member does not count, since the prefix has to
         // be on a type of the list itself.
         g.edit_rare().types = {AnnotationType::union_of({AnnotationType::simple("built:X"), AnnotationType::simple("nil")})};
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExternalGlobal g;
    c.set(g);
    EXPECT_EQ(g.is_relevant_to_index(), c.relevant);
  }
}

TEST(StubScanIndexLookups, FunctionReturns) {
  StubScanIndex index;
  // leaf_start counts bytes: "C_Timer." takes 8, so "After" begins at 8.
  index.returns = {{"C_Timer.After", 8, {AnnotationType::simple("nil")}, false},
                   {"Lib.Build", 4, {AnnotationType::simple("built")}, true},
                   {"GetTime", 0, {AnnotationType::simple("number")}, false}};
  const auto views = index.function_returns();
  // The entry marked as a built name is left out, so GetTime moves from position 2 to position 1.
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(views[0].path, "C_Timer.After");
  EXPECT_EQ(views[0].leaf, "After");
  // The view points at the entry's own type list, so it must not be used after index.returns is
  // changed.
  EXPECT_EQ(views[0].returns, &index.returns[0].returns);
  EXPECT_EQ(views[1].leaf, "GetTime");
  // "C_Timer.After" is 13 bytes long, so 14 lies beyond its end; the second value is the largest a
  // 32-bit offset can hold.
  for (std::uint32_t bad : {14u, 0xFFFFFFFFu}) {
    index.returns[0].leaf_start = bad;
    EXPECT_THROW((void)index.function_returns(), platform::InvariantError);
  }
  // The last character takes bytes 2 and 3 in UTF-8, so a leaf at 3 would start in its middle. The
  // offset is within the 4-byte path, so a length check alone would let it through.
  index.returns[0] = {"A.\xc3\xa9", 3, {}, false};
  EXPECT_THROW((void)index.function_returns(), platform::InvariantError);
}

TEST(StubScanIndexLookups, LookupGuardsDamagedOffsets) {
  Referrers graph;
  graph.names = {"A", "B"};
  // Row B would run from 2 back to 1, an end before its start.
  graph.offsets = {0, 2, 1};
  graph.edges = {1, 0};
  EXPECT_THROW((void)graph.lookup("B"), platform::InvariantError);
  // Row A would end at 9 although there are only two edges.
  graph.offsets = {0, 9, 9};
  EXPECT_THROW((void)graph.lookup("A"), platform::InvariantError);
  // Two names need three offsets; with one, row A has a start but no end.
  graph.offsets = {0};
  EXPECT_THROW((void)graph.lookup("A"), platform::InvariantError);
  EXPECT_TRUE(Referrers{}.lookup("A").empty());
}

TEST(IndexScanSteps, GenericTypeTexts) {
  struct Case {
    const char* constraint;
    std::optional<GenericTypeText> split;
    // The text before the first "<", or the whole text when there is none. It is given even where
    // the split fails: "A>B<" has no split but the base "A>B".
    std::optional<std::string> base;
  };
  // Arguments are cut at outer commas, trimmed, and dropped when empty: "Pool< Frame ,, Button >"
  // gives Frame and Button, while "Map<K, List<V>>" keeps "List<V>" whole. There is no split
  // without an argument or without a ">" after the first "<".
  const Case cases[] = {
      {"Pool<Frame, Button>", GenericTypeText{"Pool", {"Frame", "Button"}}, "Pool"},
      {"Pool< Frame ,, Button >", GenericTypeText{"Pool", {"Frame", "Button"}}, "Pool"},
      {"Pool", std::nullopt, "Pool"},
      {"Pool<>", std::nullopt, "Pool"},
      {"A>B<", std::nullopt, "A>B"},
      {"a>b<c", std::nullopt, "a>b"},
      {"Map<K, List<V>>", GenericTypeText{"Map", {"K", "List<V>"}}, "Map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.constraint);
    const GenericDoc entry{"T", c.constraint};
    EXPECT_EQ(split_generic_type_text(entry, "T"), c.split);
    EXPECT_EQ(generic_base_name(entry, "T"), c.base);
    // Another generic's entry, or one without a constraint, gives nothing.
    EXPECT_FALSE(split_generic_type_text(entry, "U"));
    EXPECT_FALSE(generic_base_name(entry, "U"));
  }
  EXPECT_FALSE(generic_base_name(GenericDoc{"T", std::nullopt}, "T"));
}

}  // namespace
}  // namespace orvane::engine::annotations
