// The whole-list steps before the store build: enum tables, constructed members, class producers
// and the template test, over hand-made records.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/annotations/store_preparation.hpp"
#include "engine/annotations/template_records_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::field_record;
using testing::kind_text;
using testing::method_record;
using testing::record_of;
using testing::records_text;
using Texts = std::vector<std::string>;

// Builds the call value that the enum tests use as a maker call. Without arguments
// `first_string_arg` stays unset and `string_args` stays empty, which is the shape the "no
// arguments" cases rely on.
FieldValueKind prep_call(std::vector<std::string> callee, std::vector<std::string> args) {
  value_kind::FunctionCall call;
  call.callee = std::move(callee);
  // This has to run before the list is moved into `string_args` on the next line; after that move
  // `args` can no longer be relied on to hold its front element.
  if (!args.empty()) call.first_string_arg = args.front();
  call.string_args = std::move(args);
  return call;
}

// Wraps a value in a plain global record, as for an assignment to a bare name. The field form of
// an assignment comes from `field_record` instead, and the expansion treats the two differently.
ExternalGlobal prep_value_record(std::string name, FieldValueKind value) {
  return record_of(std::move(name), global_kind::Value{std::move(value)});
}

// One maker is a single name and the other a two-part path, so the cases can show that a callee
// has to match a whole path: `{"Enum"}` alone matches neither entry.
const NamePathSet kPrepMakers = {{"MakeEnum"}, {"Lib", "Enum"}};

TEST(EnumMembers, WhichRecordsExpandAndToWhat) {
  struct Case {
    const char* what;
    ExternalGlobal record;
    const char* entries;  // "-" for none
  };
  // An entry's number is the 1-based position of its argument, and a repeated key keeps its first
  // place but takes its last position. For `{"A", "B", "A"}`, A is seen at 1 and 3 and B at 2,
  // which gives `{A=N:3, B=N:2}`.
  const Case cases[] = {
      {"repeated key", prep_value_record("E", prep_call({"MakeEnum"}, {"A", "B", "A"})), "{A=N:3, B=N:2}"},
      {"field", field_record("T", {}, "E", prep_call({"Lib", "Enum"}, {"X"})), "{X=N:1}"},
      {"typed as its first argument", prep_value_record("E", prep_call({"MakeEnum"}, {"Kind", "B"})), "{Kind=N:1, B=N:2}"},
      {"no arguments (or one not a string)", prep_value_record("E", prep_call({"MakeEnum"}, {})), "-"},
      {"not a maker", prep_value_record("E", prep_call({"Other"}, {"A"})), "-"},
      {"only a part of a maker's path", prep_value_record("E", prep_call({"Enum"}, {"A"})), "-"},
      {"a method record", method_record("E", {}, "m"), "-"},
      {"a value that is no call", prep_value_record("E", value_kind::String{"\"A\""}), "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto entries = enum_members(kPrepMakers, c.record);
    // The entries are wrapped in a table value so that keys, numbers and order are compared as one
    // text. "-" stands for an empty optional, which keeps "does not expand" distinct from an
    // expansion.
    EXPECT_EQ(entries ? kind_text(value_kind::Table{*entries}) : "-", c.entries);
  }
  // Declared types: none, or exactly the first argument.
  ExternalGlobal typed = testing::RecordBuild{prep_value_record("E", prep_call({"MakeEnum"}, {"Kind", "B"}))}.typed("Kind");
  // The declared type `Kind` equals the first string argument, so the record still expands. The
  // next two steps change only the type list of this same record, so its call cannot be the cause
  // of a refusal.
  EXPECT_TRUE(enum_members(kPrepMakers, typed));
  typed.edit_rare().types = {parse_annotation_type("Other")};
  EXPECT_FALSE(enum_members(kPrepMakers, typed));
  // Both types equal the first argument, yet the record is refused: the rule asks for a single
  // declared type, not just for matching ones.
  typed.edit_rare().types = {parse_annotation_type("Kind"), parse_annotation_type("Kind")};
  EXPECT_FALSE(enum_members(kPrepMakers, typed));
  // The call would match `kPrepMakers`; with an empty maker set nothing counts as a maker, so
  // there are no entries.
  EXPECT_FALSE(enum_members(NamePathSet{}, prep_value_record("E", prep_call({"MakeEnum"}, {"A"}))));
}

// Repeats the duplicate-key rule on a list much longer than the ones above, where a key's place
// and its number lie far apart.
TEST(EnumMembers, LongArgumentListsKeepFirstPlacesAndLaterNumbers) {
  std::vector<std::string> args;
  // The 40 arguments cycle through 25 keys, K0 to K24. K0 to K14 come twice and K15 to K24 once,
  // so 25 entries remain.
  for (int i = 0; i < 40; ++i) args.push_back("K" + std::to_string(i % 25));
  const auto entries = enum_members(kPrepMakers, prep_value_record("E", prep_call({"MakeEnum"}, args)));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 25u);
  EXPECT_EQ(entries->front().key, "K0");
  // K0 is passed at indices 0 and 25. It stays in front because of the first, and its number is 26
  // because of the second.
  EXPECT_EQ(kind_text(entries->front().kind), "N:26");
  // K20 is passed only at index 20, since its next turn would be index 45, so its place and its
  // number 21 still agree.
  EXPECT_EQ(kind_text((*entries)[20].kind), "N:21");
}

TEST(ExpandEnumAssignments, GlobalsBecomeTablesWithMembersAndFieldsTakeTheTable) {
  // The list mixes records that expand with ones that must pass through: a plain field, a global
  // maker call, a maker call assigned to a field, and a maker call without arguments.
  const std::vector<ExternalGlobal> globals = {
      field_record("A", {}, "x"),
      testing::RecordBuild{prep_value_record("E", prep_call({"MakeEnum"}, {"A", "B", "A"}))},
      field_record("T", {"sub"}, "E", prep_call({"MakeEnum"}, {"X"})).typed("X"),
      prep_value_record("F", prep_call({"MakeEnum"}, {})),
  };
  const PreparedGlobals out = expand_enum_assignments(globals, kPrepMakers);
  ASSERT_TRUE(out.is_copy());
  // The global E turns into a table record followed directly by one record for each distinct key,
  // while the field `T.sub.E` stays a single record that carries the whole table as its value.
  // Untouched records keep their places around them.
  EXPECT_EQ(records_text(out.get()),
            (Texts{"A.x=?", "E<Table>", "E.A=N:3", "E.B=N:2", "T.sub.E={X=N:1}", "F<Value call(MakeEnum|-||)>"}));
  // The made records are copies of their source record: same file and ranges.
  EXPECT_EQ(out.get()[2].source_path, globals[1].source_path);
}

TEST(ExpandEnumAssignments, NothingToExpandReturnsTheSameList) {
  const std::vector<ExternalGlobal> globals = {field_record("A", {}, "x"), prep_value_record("E", prep_call({"MakeEnum"}, {}))};
  // Covers two separate reasons for no change: with `kPrepMakers` no record qualifies, because the
  // call has no arguments, and with the empty set there are no makers at all.
  for (const NamePathSet& makers : {kPrepMakers, NamePathSet{}}) {
    const PreparedGlobals out = expand_enum_assignments(globals, makers);
    EXPECT_FALSE(out.is_copy());
    // The address is compared, not the content. An unchanged result refers to the caller's own
    // list, so that list has to outlive the result.
    EXPECT_EQ(&out.get(), &globals);
  }
}

// The test passes at once when there is no constructor or the constructor is not a producer. Only
// for a producer does the name matter: it must be a stub class that the workspace does not declare
// itself.
TEST(TemplateTest, TruthTable) {
  const StringKeySet producers = {"NewClass"};
  const StringKeySet no_classes;
  const StringKeySet workspace = {"Mine"};
  // "Mine" is a stub class here and is also in `workspace`, so the same name gives false or true
  // depending on which class set a case points to.
  const auto stub = [](std::string_view name) { return name == "StubCls" || name == "Mine"; };
  struct Case {
    const char* name;
    std::optional<std::string_view> constructor;
    const StringKeySet* classes;
    bool expected;
  };
  const Case cases[] = {
      {"Anything", std::nullopt, &workspace, true},          // no constructor
      {"Anything", "CreateFrame", &workspace, true},         // not a producer
      {"Unknown", "NewClass", &workspace, false},            // not a stub class
      {"StubCls", "NewClass", &workspace, true},             // stub class the workspace leaves alone
      {"Mine", "NewClass", &workspace, false},               // stub class the workspace declares
      {"Mine", "NewClass", &no_classes, true},               // no workspace classes at all
      {"Unknown", "NewClass", &no_classes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + std::string(c.constructor.value_or("-")));
    const TemplateTestContext context{stub, *c.classes, producers};
    EXPECT_EQ(template_test(context, c.name, c.constructor), c.expected);
  }
  // Without a stub lookup no name can be confirmed as a stub class, so a producer-made "StubCls"
  // fails, although the same name passes in the table above.
  const TemplateTestContext no_store{nullptr, no_classes, producers};
  EXPECT_FALSE(template_test(no_store, "StubCls", "NewClass"));
}

// A record with an owner label that passes the template test leaves the list and is copied under
// each record valued from that label. Here `w.title` disappears and comes back as `A.frame.title`,
// since `A.frame` is valued from `w`.
TEST(ExpandConstructedMembers, LabelledRecordsBecomeTemplatesOfTheirReceivers) {
  const StringKeySet producers = {"NewClass"};
  const StringKeySet workspace;
  // The lookup knows only "Widget". That is why `Gone.x`, made by the producer, fails the template
  // test and keeps its place and label, while `Widget.size` passes it.
  const TemplateTestContext context{[](std::string_view n) { return n == "Widget"; }, workspace, producers};
  const std::vector<ExternalGlobal> globals = {
      field_record("w", {}, "title").owned_by("w"),                              // a template
      field_record("Gone", {}, "x").owned_by("g").made_by("NewClass"),           // not one: stays
      field_record("Widget", {}, "size").owned_by("w2").made_by("NewClass"),     // a template
      field_record("A", {}, "frame").valued_from("w").typed("Frame"),
      field_record("A", {}, "widget").valued_from("w2").typed("Widget").made_by("NewClass"),
  };
  const PreparedGlobals out = expand_constructed_members(globals, context);
  ASSERT_TRUE(out.is_copy());
  // Made records follow directly after their receiver, so each receiver's members stay next to it
  // in list order.
  EXPECT_EQ(records_text(out.get()), (Texts{"Gone.x=? @g", "A.frame=? <-w", "A.frame.title=?",
                                            "A.widget=? <-w2", "A.widget.size=?"}));
}

TEST(ExpandConstructedMembers, TheSameListWhenNothingChanges) {
  const StringKeySet producers = {"NewClass"};
  const StringKeySet workspace;
  // With no stub lookup, the producer-made records below cannot pass the template test, so the
  // list has no templates and no types to drop.
  const TemplateTestContext context{nullptr, workspace, producers};
  const std::vector<ExternalGlobal> unchanged = {
      field_record("A", {}, "x"),
      field_record("G", {}, "x").owned_by("g").made_by("NewClass"),
      field_record("A", {}, "w").valued_from("g").typed("Widget").made_by("NewClass"),
  };
  const PreparedGlobals same = expand_constructed_members(unchanged, context);
  EXPECT_FALSE(same.is_copy());
  EXPECT_EQ(&same.get(), &unchanged);

  // No template, but a declared type to drop: a new list.
  const std::vector<ExternalGlobal> drops = {field_record("A", {}, "w").valued_from("g").typed("Widget")};
  const PreparedGlobals dropped = expand_constructed_members(drops, context);
  ASSERT_TRUE(dropped.is_copy());
  EXPECT_EQ(records_text(dropped.get()), Texts{"A.w=? <-g"});
}

// Both expansions over the list cut at every place (an empty list at the cut): the joined result
// of what changes, the very lists when nothing does, and the views read untouched records in place.
TEST(ExpandOverLists, EveryCutExpandsAsTheJoinedList) {
  const StringKeySet producers = {"NewClass"};
  const StringKeySet workspace;
  const TemplateTestContext context{[](std::string_view n) { return n == "Widget"; }, workspace, producers};
  const std::vector<ExternalGlobal> globals = {
      field_record("w", {}, "title").owned_by("w"),
      field_record("Gone", {}, "x").owned_by("g").made_by("NewClass"),
      testing::RecordBuild{prep_value_record("E", prep_call({"MakeEnum"}, {"A", "B"}))},
      field_record("A", {}, "frame").valued_from("w").typed("Frame"),
      field_record("B", {}, "y"),
  };
  // The results of the single-list overloads serve as the reference; each cut below has to give
  // the same text.
  const Texts enum_joined = records_text(expand_enum_assignments(globals, kPrepMakers).get());
  const Texts members_joined = records_text(expand_constructed_members(globals, context).get());
  const std::vector<ExternalGlobal> none;
  // The bounds are inclusive on purpose: cut 0 leaves `head` empty and cut 5 leaves `tail` empty,
  // so empty lists are met at the start, in the middle and at the end.
  for (std::size_t cut = 0; cut <= globals.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::vector<ExternalGlobal> head(globals.begin(), globals.begin() + static_cast<std::ptrdiff_t>(cut));
    const std::vector<ExternalGlobal> tail(globals.begin() + static_cast<std::ptrdiff_t>(cut), globals.end());
    GlobalLists lists;
    for (const std::vector<ExternalGlobal>* list : {&head, &none, &tail}) lists.append(*list);
    ASSERT_EQ(lists.size(), globals.size());
    for (std::size_t i = 0; i < globals.size(); ++i) {
      // Indexing runs across the list boundaries and skips the empty middle list. Comparing
      // addresses shows that `lists` refers to the records in `head` and `tail`, so both must
      // outlive it.
      EXPECT_EQ(&lists[i], i < cut ? &head[i] : &tail[i - cut]);
    }
    EXPECT_EQ(records_text(lists.joined()), records_text(globals));

    const PreparedLists enums = expand_enum_assignments(lists, kPrepMakers);
    ASSERT_TRUE(enums.is_copy());
    EXPECT_EQ(records_text(enums.get().joined()), enum_joined);
    const PreparedLists members = expand_constructed_members(lists, context);
    ASSERT_TRUE(members.is_copy());
    EXPECT_EQ(records_text(members.get().joined()), members_joined);
    // Records the template step leaves as they are are read where the lists keep them.
    const GlobalLists& spliced = members.get();
    // The template `w.title` is gone, so the first remaining record is `globals[1]`. It lies in
    // `head` from cut 2 on; for cut 0 it is `tail[1]` and for cut 1 it is `tail[0]`.
    EXPECT_EQ(&spliced[0], cut > 1 ? &head[1] : &tail[1 - cut]);
    // At the last cut `tail` is empty and calling `back()` on it would be undefined, so the last
    // record is then taken from `head`.
    EXPECT_EQ(&spliced[spliced.size() - 1], cut == globals.size() ? &head.back() : &tail.back());
    const PreparedLists unchanged = expand_enum_assignments(lists, NamePathSet{});
    EXPECT_FALSE(unchanged.is_copy());
    EXPECT_EQ(&unchanged.get(), &lists);
  }
}

// Builds a global function record. Generics and return types go through `edit_rare()`, while the
// parameters sit on the record itself.
ExternalGlobal prep_function_record(std::string name, std::vector<std::string> generics, std::vector<ParamInfo> params,
                               std::vector<std::string> returns) {
  ExternalGlobal g = record_of(std::move(name), global_kind::Function{});
  for (std::string& n : generics) g.edit_rare().generics.push_back(GenericDoc{std::move(n), std::nullopt});
  g.params = std::move(params);
  for (const std::string& r : returns) g.edit_rare().types.push_back(parse_annotation_type(r));
  return g;
}

// The parameter's name is the same everywhere because only the type text, and whether it has
// backticks, matters to the test below.
ParamInfo prep_param(std::string type) { return ParamInfo{"name", parse_annotation_type(type), false, std::nullopt}; }

// A function or class counts as a producer when a signature takes a backquoted generic and returns
// that generic, or, for functions, when `defclass` is set. The reported name is the last part of
// the path: `Lib.New` gives "New" and `Lib:Make` gives "Make".
TEST(ClassProducerNames, FunctionsMethodsOverloadsAndClasses) {
  std::vector<ExternalGlobal> globals = {
      prep_function_record("Lib.New", {"T"}, {prep_param("`T`")}, {"T"}),
      prep_function_record("Lib:Make", {"T"}, {prep_param("`T`|nil")}, {"T|nil"}),
      prep_function_record("Plain", {"T"}, {prep_param("T")}, {"T"}),                  // unquoted: no
      prep_function_record("NotGeneric", {}, {prep_param("`T`")}, {"T"}),              // T is no generic
      prep_function_record("OtherResult", {"T"}, {prep_param("`T`")}, {"string"}),
      prep_function_record("Trailing.", {}, {}, {}),
      record_of("Lib", global_kind::Method{{"sub"}, "Create", true}),
      record_of("Lib", global_kind::Method{{}, "Via", false}),
      record_of("Field", global_kind::Field{{}, "Def", {}}),                  // not a function
  };
  // The extra data is attached by position in the list above, so a record inserted there shifts
  // these indices. This one is `Trailing.`, which has no generics or parameters and counts through
  // `defclass` alone, with its final dot removed from the name.
  globals[5].edit_rare().defclass = "Base";
  globals[6].edit_rare().defclass = "Base";
  // A field record with the same `defclass` has to stay out of the result, because only
  // function-like records are considered.
  globals[8].edit_rare().defclass = "Base";
  globals[7].edit_rare().generics.push_back(GenericDoc{"T", std::nullopt});
  // `Via` has no producing signature of its own, so it can be found only through this overload.
  globals[7].edit_rare().overloads.push_back(OverloadSig{{prep_param("`T`")}, {parse_annotation_type("T")}, false, false});
  std::vector<ClassDeclaration> classes(3);
  classes[0].name = "Factory";
  classes[0].generic_names = {"T"};
  classes[0].overloads.push_back(OverloadSig{{prep_param("`T`")}, {parse_annotation_type("T")}, false, false});
  classes[1].name = "Plain";
  classes[1].generic_names = {"T"};
  classes[1].overloads.push_back(OverloadSig{{prep_param("T")}, {parse_annotation_type("T")}, false, false});
  classes[2].name = "FromGenericLine";
  // This class lists its generic in `generics` rather than `generic_names`, and both sources have
  // to be searched.
  classes[2].generics.push_back(GenericDoc{"K", std::nullopt});
  classes[2].overloads.push_back(OverloadSig{{prep_param("`K`")}, {parse_annotation_type("K")}, false, false});

  const StringKeySet names = class_producer_names(globals, classes);
  // The names are sorted before the comparison so that the test does not depend on the set's
  // iteration order.
  std::vector<std::string> sorted(names.begin(), names.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (Texts{"Create", "Factory", "FromGenericLine", "Make", "New", "Trailing", "Via"}));
}

}  // namespace
}  // namespace orvane::engine::annotations
