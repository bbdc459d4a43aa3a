// The class-defining function index: defining functions with their name and parent
// positions, constructors, returns, class fields and parents, event generators.
#include <gtest/gtest.h>

#include "engine/annotations/defclass_index.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"

namespace orvane::engine::annotations {
namespace {

using namespace testing;

AnnotationType backtick(std::string name) { return AnnotationType::backtick(simple(std::move(name))); }
ParamInfo param(std::string name, AnnotationType type) { return ParamInfo{std::move(name), std::move(type), false, {}}; }

DefclassIndex discover(const StubScanIndex& stubs, const std::vector<ExternalGlobal>& globals,
                       const std::vector<ClassDeclaration>& classes = {}) {
  const auto global_refs = refs(globals);
  const auto class_refs = refs(classes);
  return discover_defclass_classes(DefclassInput{global_refs, class_refs, stubs});
}

ExternalGlobal defining(std::vector<ParamInfo> params, std::vector<GenericDoc> generics = {}) {
  ExternalGlobal g = member_global("Lib", {}, "NewClass");
  g.defclass = "T";
  g.params = std::move(params);
  g.generics = std::move(generics);
  return g;
}

TEST(DefclassIndex, EmptyInputsGiveEmptyMaps) {
  const DefclassIndex index = discover(StubScanIndex{}, {});
  EXPECT_TRUE(index.defclass_functions.empty() && index.constructor_names.empty() && index.function_returns.empty() &&
              index.name_param_by_path.empty() && index.class_field_types.empty() && index.class_parents.empty() &&
              index.event_generators.empty() && index.known_class_names.empty());
}

TEST(DefclassIndex, DefiningFunctionPositions) {
  struct Case {
    const char* name;
    ExternalGlobal global;
    DefclassFunction expected;
  };
  ExternalGlobal with_parent = defining({param("name", backtick("T")), param("parent", simple("P"))});
  with_parent.defclass_parent = "P";
  ExternalGlobal backtick_parent = defining({param("parent", backtick("P")), param("name", simple("T"))});
  backtick_parent.defclass_parent = "P";
  ExternalGlobal overloads = defining({param("self", simple("Lib")), param("name", backtick("T"))});
  overloads.overloads = {OverloadSig{{param("self", simple("Lib")), param("n", backtick("T"))}, {}, false, false},
                         OverloadSig{{param("x", simple("number")), param("...", simple("any")),
                                      param("n", AnnotationType::union_of({backtick("T"), simple("nil")}))},
                                     {}, false, false}};
  const Case cases[] = {
      {"backtick name then parent", with_parent, {1, std::nullopt, 0, {}, {}, {0}, "P", std::nullopt, false}},
      {"backtick parent", backtick_parent, {0, 1, 0, {}, {}, {0}, "P", std::nullopt, false}},
      {"varargs are not counted", defining({param("...", simple("any")), param("name", simple("T"))}),
       {std::nullopt, 0, std::nullopt, {}, {}, {}, std::nullopt, std::nullopt, false}},
      {"vararg names", defining({param("...", backtick("T"))}),
       {std::nullopt, std::nullopt, std::nullopt, {}, {}, {}, std::nullopt, std::nullopt, true}},
      {"overloads drop self", overloads, {std::nullopt, std::nullopt, 1, {}, {}, {0, 1}, std::nullopt, std::nullopt, false}},
      {"constraints",
       defining({}, {GenericDoc{"T", "Base<string, number >"}, GenericDoc{"U", "Skip"}, GenericDoc{"T", "Other"},
                     GenericDoc{"T", "A>B<"}, GenericDoc{"T", std::nullopt}}),
       {std::nullopt, std::nullopt, std::nullopt, {"Base", "Other", "A>B"},
        {{"Base", {"string", "number"}}}, {}, std::nullopt, std::nullopt, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DefclassIndex index = discover(StubScanIndex{}, {c.global});
    ASSERT_TRUE(index.defclass_functions.contains("Lib.NewClass"));
    EXPECT_EQ(index.defclass_functions.at("Lib.NewClass"), c.expected);
  }
}

TEST(DefclassIndex, ElementTypeFromTheFirstConstraintWithAnIndexField) {
  ClassDeclaration base;
  base.name = "Other";
  base.members = {FieldDoc{"x", simple("number"), VISIBILITY_PUBLIC}, FieldDoc{"[number]", simple("Frame"), VISIBILITY_PUBLIC},
                  FieldDoc{"[string]", simple("Late"), VISIBILITY_PUBLIC}};
  const DefclassIndex index =
      discover(StubScanIndex{}, {defining({}, {GenericDoc{"T", "Base"}, GenericDoc{"T", "Other"}})}, {base});
  EXPECT_EQ(index.defclass_functions.at("Lib.NewClass").element_type, simple("Frame"));
}

TEST(DefclassIndex, ClassTablesAndReturns) {
  StubScanIndex stubs;
  StubClass stub_class;
  stub_class.name = "Frame";
  stub_class.parents = {"Region"};
  stub_class.fields = {FieldDoc{"a", simple("number"), VISIBILITY_PUBLIC}, FieldDoc{"b", simple("any"), VISIBILITY_PUBLIC}};
  stubs.classes = {stub_class};
  stubs.returns = {{"CreateFrame", 0, {simple("Frame")}, false}};
  ClassDeclaration ws;
  ws.name = "Frame";
  ws.parents = {"Region", "Object"};
  ws.members = {FieldDoc{"a", simple("string"), VISIBILITY_PUBLIC}};
  // No constructors: no returns table.
  DefclassIndex index = discover(stubs, {plain_global("Make", {simple("X")})}, {ws});
  EXPECT_TRUE(index.function_returns.empty());
  EXPECT_EQ(index.class_parents.at("Frame"), (std::vector<std::string>{"Region", "Region", "Object"}));
  EXPECT_EQ(index.class_field_types.at("Frame"), (std::unordered_map<std::string, AnnotationType>{{"a", simple("string")}}));
  EXPECT_TRUE(index.known_class_names.empty());
  ws.constructor_names = {"New"};
  index = discover(stubs, {plain_global("Make", {simple("X")}), plain_global("Untyped")}, {ws});
  EXPECT_EQ(index.constructor_names, std::unordered_set<std::string>{"New"});
  EXPECT_EQ(index.function_returns.size(), 2u);
  EXPECT_EQ(index.function_returns.at("CreateFrame"), std::vector<AnnotationType>{simple("Frame")});
}

TEST(DefclassIndex, EventGeneratorsAndKnownClasses) {
  ExternalGlobal member = member_global("Lib", {"Events"}, "Register");
  member.generates_events = GeneratedEvents{1, "Events"};
  ExternalGlobal dotted = plain_global("A.B");
  dotted.generates_events = GeneratedEvents{2, "E"};
  ClassDeclaration c;
  c.name = "Known";
  const DefclassIndex index = discover(StubScanIndex{}, {member, dotted}, {c});
  EXPECT_EQ(index.event_generators,
            (EventGenerators{{"Register", GeneratedEvents{1, "Events"}}, {"B", GeneratedEvents{2, "E"}}}));
  EXPECT_EQ(index.known_class_names, std::unordered_set<std::string>{"Known"});
}

}  // namespace
}  // namespace orvane::engine::annotations
