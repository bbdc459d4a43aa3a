// Guessed field types: the declared-return rule, value kinds, and call results through paths,
// `self` fields, class fields and chains.
#include <gtest/gtest.h>

#include <string>

#include "engine/annotations/field_value_types.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::simple;

// The list is read in order until one type resolves. "self" becomes the owner, or is passed over
// when there is none, so {self, number} without an owner gives number. A bare "built" is passed
// over even with an owner, while "built:Widget" gives Widget. A type that is not a plain name,
// such as the array, is returned whole.
TEST(FieldValueTypes, FirstDeclaredReturnType) {
  const auto fun = AnnotationType::array(simple("x"));
  struct Case {
    std::vector<AnnotationType> types;
    std::optional<std::string_view> owner;
    std::optional<AnnotationType> expected;
  };
  const Case cases[] = {
      {{simple("self")}, "Foo", simple("Foo")},
      {{simple("self")}, std::nullopt, std::nullopt},
      {{simple("self"), simple("number")}, std::nullopt, simple("number")},
      {{simple("built"), simple("built:Widget")}, std::nullopt, simple("Widget")},
      {{simple("built:")}, std::nullopt, simple("")},
      {{simple("built")}, "Foo", std::nullopt},
      {{fun, simple("number")}, std::nullopt, fun},
      {{}, "Foo", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(first_declared_return_type(c.types, c.owner), c.expected);
}

// The marker may stand anywhere in the list. It is the exact name "built" or a name starting with
// "built:", even with nothing after the colon.
TEST(FieldValueTypes, BuiltMarker) {
  EXPECT_TRUE(has_built_marker_type({simple("number"), simple("built")}));
  EXPECT_TRUE(has_built_marker_type({simple("built:X")}));
  EXPECT_TRUE(has_built_marker_type({simple("built:")}));
  // A longer word that merely starts with "built" does not count, and neither does the marker
  // inside an array type.
  EXPECT_FALSE(has_built_marker_type({simple("builtin"), simple("built_x"), AnnotationType::array(simple("built"))}));
  EXPECT_FALSE(has_built_marker_type({}));
}

struct InferenceMaps {
  // Keys are dotted even for methods called with a colon: self:Show() is found under "self.Show".
  FunctionReturnsMap returns = {
      {"Foo.New", {simple("self")}},
      {"New", {simple("self")}},
      {"Lib.Create", {simple("Widget")}},
      {"Widget.Init", {simple("self")}},
      {"Frame.CreateSub", {simple("Sub")}},
      {"Frame.Build", {simple("built")}},
      {"Bar.Create", {simple("Made")}},
      {"self.Show", {simple("Shown")}},
      {"Make", {simple("built:Thing")}},
  };
  FieldTypeMap fields = {{"frame", simple("Frame")}, {"list", AnnotationType::array(simple("Frame"))}};
  // The field "frame" has the type Frame but the class Panel. The names differ so that a case
  // shows which map its answer came from.
  FieldClassMap classes = {{"frame", "Panel"}};
  ClassFieldTypesMap class_fields = {
      {"Foo", {{"child", AnnotationType::parameterized("Bar", {simple("T")})}, {"plain", simple("Bar")}}}};
  FieldTypeMaps view() const { return {returns, fields, classes, class_fields}; }
};

// Whatever cannot be typed becomes "any" rather than an empty result. A minus sign keeps a number
// literal a number but makes -x "any", and (1) is not unwrapped. New() is "any" because its
// declared return is self and a bare name has no owner, while Foo.New() has the owner Foo.
TEST(FieldValueTypes, ValueKinds) {
  const InferenceMaps maps;
  struct Case {
    const char* value;
    const char* type;
  };
  const Case cases[] = {
      {"-5", "number"},        {"- 5", "number"},     {"-x", "any"},           {"not x", "any"},
      {"'s'", "string"},       {"[[s]]", "string"},   {"1.5", "number"},       {"true", "boolean"},
      {"false", "boolean"},    {"nil", "any"},        {"...", "any"},          {"function() end", "function"},
      {"{}", "table"},         {"a + b", "any"},      {"(1)", "any"},          {"x", "any"},
      {"a.b", "any"},          {"a[1]", "any"},       {"Foo.New()", "Foo"},    {"New()", "any"},
      {"(f)()", "any"},        {"Make()", "Thing"},   {"Unknown()", "any"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Lua lua(std::string("local v = ") + c.value);
    EXPECT_EQ(infer_value_type(lua.first_value(), maps.view()), simple(c.type));
  }
}

// In a chain each result names the owner of the next lookup: Lib.Create gives Widget, then
// Widget.Init returns self, which is Widget again. For self.frame:Build() the method is found
// under the field's type, as Frame.Build, but its bare "built" result becomes the field's class,
// Panel. Foo.child has the type Bar with a parameter, and only the name Bar is used to find
// Bar.Create.
TEST(FieldValueTypes, CallResults) {
  InferenceMaps maps;
  struct Case {
    const char* call;
    std::optional<CallResultType> expected;
  };
  // Builds the expected result of a call that reports no field class. Only the self.frame rows
  // carry one.
  const auto of = [](const char* t) { return CallResultType{std::nullopt, simple(t)}; };
  const Case cases[] = {
      {"Foo.New()", of("Foo")},
      {"Lib.Create():Init()", of("Widget")},
      {"Lib.Create():Init():Init()", of("Widget")},
      {"Lib.Create():Missing()", std::nullopt},
      {"self:Show()", of("Shown")},
      {"self.frame:CreateSub()", CallResultType{"Panel", simple("Sub")}},
      {"self.frame.sub.CreateSub()", CallResultType{"Panel", simple("Sub")}},
      {"self.frame:Build()", CallResultType{"Panel", simple("Panel")}},
      {"self.list:CreateSub()", std::nullopt},
      {"self.other:CreateSub()", std::nullopt},
      {"Foo.child.Create()", of("Made")},
      {"Foo.plain.Create()", of("Made")},
      {"Foo.missing.Create()", std::nullopt},
      {"f()()", std::nullopt},
      // An outer link named by a field access or a string key, and one with no static name.
      {"Lib.Create().Init()", of("Widget")},
      {"Lib.Create()['Init']()", of("Widget")},
      {"Lib.Create()[k]()", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const Lua lua(std::string("local v = ") + c.call);
    EXPECT_EQ(infer_call_result_type(lua.first_value().node(), maps.view()), c.expected);
  }
  // A three-segment miss in the class fields falls through to the whole path.
  maps.returns["Foo.missing.Create"] = {simple("Direct")};
  const Lua lua("local v = Foo.missing.Create()");
  EXPECT_EQ(infer_call_result_type(lua.first_value().node(), maps.view()), of("Direct"));
}

// The last call in the text is the outermost node, so 10,000 links nest 10,000 deep. Inference
// must not use a stack frame for each link. Every Init returns self, so the type stays Widget to
// the end.
TEST(FieldValueTypes, LongChainsNeedNoDeepStack) {
  InferenceMaps maps;
  std::string text = "local v = Lib.Create()";
  for (int i = 0; i < 10000; ++i) text += ":Init()";
  const Lua lua(text);
  EXPECT_EQ(infer_value_type(lua.first_value(), maps.view()), simple("Widget"));
}

}  // namespace
}  // namespace orvane::engine::annotations
