// The class-defining function index: defining functions with their name and parent
// positions, constructors, returns, class fields and parents, event generators.
#include <gtest/gtest.h>

#include "engine/annotations/defclass_index.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"

namespace orvane::engine::annotations {
namespace {

using namespace testing;

// Wraps a plain named type as a backtick type. The expected positions below depend on this
// wrapper: a backtick T lands in name_positions and first_name_position, while a plain T lands in
// name_position.
AnnotationType backtick(std::string name) { return AnnotationType::backtick(simple(std::move(name))); }
ParamInfo param(std::string name, AnnotationType type) { return ParamInfo{std::move(name), std::move(type), false, {}}; }

// Runs the discovery overload that takes no stub half, so stubs and workspace are read together.
// An input without workspace classes can leave the last argument out.
DefclassIndex discover(const StubScanIndex& stubs, const std::vector<ExternalGlobal>& globals,
                       const std::vector<ClassDeclaration>& classes = {}) {
  // Both reference lists are named locals, so they live until discovery has returned, whether or
  // not DefclassInput copies them.
  const auto global_refs = refs(globals);
  const auto class_refs = refs(classes);
  return discover_defclass_classes(DefclassInput{global_refs, class_refs, stubs});
}

// Gives the global Lib.NewClass, whose generic T is the class being defined. The index keys it by
// the full dotted path, so the tests look it up as "Lib.NewClass". The parameters sit on the
// global itself, whereas defclass, generics, overloads and the parent generic go through
// edit_rare().
ExternalGlobal defining(std::vector<ParamInfo> params, std::vector<GenericDoc> generics = {}) {
  ExternalGlobal g = member_global("Lib", {}, "NewClass");
  g.edit_rare().defclass = "T";
  g.params = std::move(params);
  g.edit_rare().generics = std::move(generics);
  return g;
}

// With no stubs, globals or classes the index must hold no entry of its own, since a default entry
// would match calls that nothing declared.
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
    // Filled by position in the table below, in the order parent_position, name_position,
    // first_name_position, constraint_names, parameterized_constraints, name_positions,
    // parent_generic, element_type, varargs_are_names. Reordering the members of DefclassFunction
    // would change what these rows mean.
    DefclassFunction expected;
  };
  // The backtick T at 0 gives first_name_position 0 and name_positions {0}. The parameter typed P,
  // the generic named by defclass_parent, gives parent_position 1.
  ExternalGlobal with_parent = defining({param("name", backtick("T")), param("parent", simple("P"))});
  with_parent.edit_rare().defclass_parent = "P";
  // Here the parent is the backtick one. Position 0 is then both the parent position and a name
  // position, and the plain T behind it gives name_position 1.
  ExternalGlobal backtick_parent = defining({param("parent", backtick("P")), param("name", simple("T"))});
  backtick_parent.edit_rare().defclass_parent = "P";
  // The expected name_positions are {0, 1}. The first overload gives 0 once self is dropped, and
  // the second gives 1, because "..." takes no position and a backtick T inside a union still
  // counts. first_name_position is 1, the place of T in the global's own list, where self is
  // counted.
  ExternalGlobal overloads = defining({param("self", simple("Lib")), param("name", backtick("T"))});
  overloads.edit_rare().overloads = {OverloadSig{{param("self", simple("Lib")), param("n", backtick("T"))}, {}, false, false},
                         OverloadSig{{param("x", simple("number")), param("...", simple("any")),
                                      param("n", AnnotationType::union_of({backtick("T"), simple("nil")}))},
                                     {}, false, false}};
  // In the constraints row U is skipped because defclass names T, and a T without a constraint
  // adds nothing. The rest keep their order. "Base<string, number >" splits into Base and its
  // trimmed arguments, while "A>B<" is cut at the "<" to A>B and gets no parameterized entry, as
  // no argument list closes.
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
    // Checked before at(), which would throw on a missing key and hide which case failed.
    ASSERT_TRUE(index.defclass_functions.contains("Lib.NewClass"));
    EXPECT_EQ(index.defclass_functions.at("Lib.NewClass"), c.expected);
  }
}

// Constraints are tried in order. Base has no declaration here, so the search goes on to Other.
// There x is no index field, "[number]" gives Frame, and the later "[string]" field with Late is
// not reached.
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
  // The workspace declares Frame as well, with field a typed differently and with one parent
  // repeated, so the checks below show how the two declarations are merged.
  ClassDeclaration ws;
  ws.name = "Frame";
  ws.parents = {"Region", "Object"};
  ws.members = {FieldDoc{"a", simple("string"), VISIBILITY_PUBLIC}};
  // No constructors: the returns, which only constructor bodies read, stay out of the own part.
  DefclassIndex index = discover(stubs, {plain_global("Make", {simple("X")})}, {ws});
  EXPECT_FALSE(index.has_constructor_names());
  EXPECT_TRUE(index.function_returns.empty());
  // The merged parents are the stub's, then the workspace's; a walk pops them from the back.
  std::vector<std::string_view> pending;
  index.push_parents_reversed("Frame", pending);
  // Region is declared by both sides and stays in the list twice: merging does not remove
  // duplicates, so a walk over parents has to cope with meeting a class again.
  EXPECT_EQ(pending, (std::vector<std::string_view>{"Object", "Region", "Region"}));
  // The workspace's field type wins; an `any` field is not a typed field.
  const FieldTypeMap no_fields;
  // Both empty maps are named locals, so they outlive the FieldTypeMaps built from them whether
  // those copy or refer to them. Being empty, they add no types, and the answers below come from
  // the index.
  const FieldClassMap no_classes;
  const FieldTypeMaps maps = index.field_type_maps(no_fields, no_classes);
  // A missing type is reported as a null pointer, so the pointer is asserted before the next line
  // reads through it.
  ASSERT_NE(maps.class_field_type("Frame", "a"), nullptr);
  EXPECT_EQ(*maps.class_field_type("Frame", "a"), simple("string"));
  EXPECT_EQ(maps.class_field_type("Frame", "b"), nullptr);
  EXPECT_TRUE(index.class_declares_field("Frame", "a"));
  EXPECT_FALSE(index.class_declares_field("Frame", "b"));
  // Frame is declared twice, yet no known class names are kept. This input has no event generator,
  // whereas EventGeneratorsAndKnownClasses has two and does get its class listed.
  EXPECT_FALSE(index.has_known_class_names());
  ws.constructor_names = {"New"};
  // The earlier index was built from a copy of ws, so the added constructor name needs a new
  // discovery. The field maps made from the replaced index are not used after this; with_returns
  // is built from the new one.
  index = discover(stubs, {plain_global("Make", {simple("X")}), plain_global("Untyped")}, {ws});
  EXPECT_TRUE(index.is_constructor_name("New"));
  EXPECT_FALSE(index.is_constructor_name("Make"));
  const FieldTypeMaps with_returns = index.field_type_maps(no_fields, no_classes);
  // With a constructor name present, returns of stub and workspace functions are both found.
  // Untyped declares no return type and must give null, not an empty list.
  const std::pair<const char*, const char*> returns[] = {{"CreateFrame", "Frame"}, {"Make", "X"}, {"Untyped", nullptr}};
  for (const auto& [path, type] : returns) {
    SCOPED_TRACE(path);
    const std::vector<AnnotationType>* found = with_returns.returns_of(path);
    ASSERT_EQ(found != nullptr, type != nullptr);
    if (type) { EXPECT_EQ(*found, std::vector<AnnotationType>{simple(type)}); }
  }
}

TEST(DefclassIndex, EventGeneratorsAndKnownClasses) {
  // Generators are keyed by the last path segment, whether the path comes as separate members or
  // as one dotted name: Lib.Events.Register is stored under Register, and A.B under B.
  ExternalGlobal member = member_global("Lib", {"Events"}, "Register");
  member.edit_rare().generates_events = GeneratedEvents{1, "Events"};
  ExternalGlobal dotted = plain_global("A.B");
  dotted.edit_rare().generates_events = GeneratedEvents{2, "E"};
  ClassDeclaration c;
  c.name = "Known";
  const DefclassIndex index = discover(StubScanIndex{}, {member, dotted}, {c});
  EXPECT_EQ(index.event_generators,
            (EventGenerators{{"Register", GeneratedEvents{1, "Events"}}, {"B", GeneratedEvents{2, "E"}}}));
  EXPECT_TRUE(index.is_known_class_name("Known"));
  EXPECT_FALSE(index.is_known_class_name("Other"));
}


// Stub and workspace declare the same names, so every lookup has to put the workspace's
// entry over the stub's as the flat index does.
TEST(DefclassIndex, StubHalfAnswersAsTheFlatIndex) {
  StubScanIndex stubs;
  const auto stub_class = [](std::string name, std::vector<std::string> parents, std::vector<FieldDoc> fields,
                             std::vector<std::string> constructors = {}) {
    StubClass c;
    c.name = std::move(name);
    c.parents = std::move(parents);
    c.fields = std::move(fields);
    c.constructor_methods = std::move(constructors);
    return c;
  };
  const auto field = [](std::string name, std::string type) {
    return FieldDoc{std::move(name), simple(std::move(type)), VISIBILITY_PUBLIC};
  };
  // The stub declarations are chosen to overlap in part. Frame and Holder are declared again by
  // the workspace below, Region and Known are not, and the "any" typed field loose tests a field
  // without a usable type.
  stubs.classes = {stub_class("Frame", {"Region"}, {field("size", "number"), field("label", "string")}, {"Create"}),
                   stub_class("Region", {"Object"}, {field("inherited", "number"), field("loose", "any")}),
                   stub_class("Holder", {}, {field("[string]", "Widget")}),
                   stub_class("Known", {}, {})};
  stubs.returns = {{"Lib.Frame", 4, {simple("Frame")}, false}, {"Frame.GetSize", 6, {simple("number")}, false}};
  ExternalGlobal define = defining({param("name", backtick("T")), param("parent", simple("P"))},
                                   {GenericDoc{"T", "Holder"}});
  define.edit_rare().defclass_parent = "P";
  ExternalGlobal events = member_global("Hub", {}, "RegisterEvents");
  events.edit_rare().generates_events = GeneratedEvents{1, "Events"};
  // Both annotated functions are declared by the stubs alone and are missing from the globals
  // below, so the layered index can know them only through its stub half.
  stubs.annotated = {define, events};

  // Frame collides with the stub class in its label field, string there and boolean here, and adds
  // a parent and a second constructor name.
  ClassDeclaration frame;
  frame.name = "Frame";
  frame.parents = {"Mixin"};
  frame.members = {field("label", "boolean")};
  frame.constructor_names = {"New"};
  ClassDeclaration holder;
  holder.name = "Holder";
  holder.members = {field("[number]", "Gadget")};
  // Object exists only in the workspace but is the parent of the stub's Region, so the chain from
  // Frame to the field deep crosses from one half to the other.
  ClassDeclaration object;
  object.name = "Object";
  object.members = {field("deep", "string")};
  const std::vector<ClassDeclaration> classes = {frame, holder, object};
  // Lib.Frame returns Widget here and Frame in the stubs, which makes a wrong precedence visible.
  // Lib.Other is known to the workspace alone.
  const std::vector<ExternalGlobal> globals = {plain_global("Lib.Frame", {simple("Widget")}),
                                               plain_global("Lib.Other", {simple("Other")})};
  const auto global_refs = refs(globals);
  const auto class_refs = refs(classes);
  const DefclassInput input{global_refs, class_refs, stubs};
  // The same input goes through both overloads. The flat result is the reference, and the layered
  // one leaves the stub entries in a half that can be built once from the stubs.
  const DefclassIndex flat = discover_defclass_classes(input);
  const DefclassIndex layered = discover_defclass_classes(input, build_defclass_stub_half(stubs));
  ASSERT_TRUE(layered.stub);
  EXPECT_FALSE(layered.class_field_types.contains("Region"));  // the stub's part is not copied

  EXPECT_EQ(layered.defclass_functions, flat.defclass_functions);
  // Lib.NewClass comes from the stubs, but its constraint Holder is declared in both halves: the
  // stub's index field gives Widget, the workspace's gives Gadget. An element type fixed while
  // building the stub half would be wrong here.
  EXPECT_EQ(layered.defclass_functions.at("Lib.NewClass").element_type, simple("Gadget"));
  EXPECT_EQ(layered.has_constructor_names(), flat.has_constructor_names());
  EXPECT_EQ(layered.has_known_class_names(), flat.has_known_class_names());
  // The maps for constructors, parents and fields are compared through lookups, since the layered
  // ones lack the stub's entries. The names cover workspace only, stub only, both, and neither,
  // with the empty name as an edge case.
  for (const char* name : {"New", "Create", "Frame", "Known", "Holder", "Region", "Missing", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(layered.is_constructor_name(name), flat.is_constructor_name(name));
    EXPECT_EQ(layered.is_known_class_name(name), flat.is_known_class_name(name));
    std::vector<std::string_view> flat_parents;
    std::vector<std::string_view> layered_parents;
    flat.push_parents_reversed(name, flat_parents);
    layered.push_parents_reversed(name, layered_parents);
    // Order is compared too, because parents are popped from the back and a different order would
    // let another ancestor answer first.
    EXPECT_EQ(layered_parents, flat_parents);
  }
  const FieldTypeMap no_fields;
  const FieldClassMap no_classes;
  const FieldTypeMaps flat_maps = flat.field_type_maps(no_fields, no_classes);
  const FieldTypeMaps layered_maps = layered.field_type_maps(no_fields, no_classes);
  // One path for each situation: declared in both halves, in the stubs, in the workspace, and
  // nowhere.
  for (const char* path : {"Lib.Frame", "Frame.GetSize", "Lib.Other", "Lib.Missing"}) {
    SCOPED_TRACE(path);
    const auto* want = flat_maps.returns_of(path);
    const auto* got = layered_maps.returns_of(path);
    ASSERT_EQ(got == nullptr, want == nullptr);
    if (want) { EXPECT_EQ(*got, *want); }
  }
  // Frame.deep is declared on Object, which Frame reaches through Region, so this pair checks that
  // both indexes treat an inherited field alike in a direct lookup.
  const std::pair<const char*, const char*> fields[] = {{"Frame", "label"},    {"Frame", "size"},  {"Region", "inherited"},
                                                        {"Region", "loose"},   {"Object", "deep"}, {"Frame", "deep"},
                                                        {"Missing", "label"}};
  for (const auto& [class_name, name] : fields) {
    SCOPED_TRACE(std::string(class_name) + "." + name);
    EXPECT_EQ(layered.class_declares_field(class_name, name), flat.class_declares_field(class_name, name));
    const AnnotationType* want = flat_maps.class_field_type(class_name, name);
    const AnnotationType* got = layered_maps.class_field_type(class_name, name);
    ASSERT_EQ(got == nullptr, want == nullptr);
    if (want) { EXPECT_EQ(*got, *want); }
  }

  // And a file scanned with each: fields typed from returns and class fields, constructors of
  // both halves, inherited fields of an add-on-named class, an event table of a stub class.
  const testing::Lua lua(
      "local ADDON, ns = ...\n"
      "local A = Lib.NewClass('A', Frame)\nA.frame = Lib.Frame()\nA.other = Lib.Other()\n"
      "function A.New() self.f = Lib.Frame()\n self.n = self.f:GetSize() end\n"
      "local B = Lib.NewClass(ADDON, 'Region')\nfunction B:Update() self.inherited = 1\n self.deep = 2\n self.own = 3 end\n"
      "local C = Lib.NewClass('C')\nfunction C.Create() self.z = Lib.Frame() end\n"
      "Known:RegisterEvents({ 'PLAYER_LOGIN' })\n");
  EXPECT_TRUE(scan_defclass(lua.tree, 0, layered, true, "MyAddon") == scan_defclass(lua.tree, 0, flat, true, "MyAddon"));
  // Two empty results would compare equal, so this makes sure that the comparison above had
  // records to compare.
  EXPECT_FALSE(scan_defclass(lua.tree, 0, layered, true, "MyAddon").empty());
  // Without a kept stub half, one is made on the spot.
  EXPECT_TRUE(discover_defclass_classes(input, nullptr).stub);
}

}  // namespace
}  // namespace orvane::engine::annotations
