// Type tests of guards, class matching, empty function stubs, event payloads and binding maps.
#include "engine/analysis/resolve/type_tests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "short_types.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

// Checks the small type questions that guards and calls depend on: whether a type may pass a check
// or match a class, which functions are empty stubs, what types an event's payload has and which
// names a call binds. Most tests are tables of cases run against a ContextBuilder, with a shared
// store added where a class has to come from outside the file. The helpers here and in
// short_types.hpp only shorten the building of types. Two of the functions have effects beyond
// their answer: replace_empty_function_types changes its list in place, and event_payload_types
// keeps its result in the context.
ValueType lit(const char* text) { return ValueType::number_literal(text); }
// The bound is passed as text, just as number literals are, so a bound that does not parse can be
// tested as well.
NarrowKind less_than(const char* literal) { return narrow::NumberCompare{OperatorCode::Less, literal}; }

TEST(TypeMayPassCheck, ChecksWithoutClasses) {
  struct Case {
    const char* what;
    ValueType type;
    NarrowKind check;
    bool passes;
  };
  // A union passes when one member may pass: of 1 or 5 below 3, the 1 is enough. Nil members do
  // not count in a number comparison, so 5 or nil fails on the 5 alone. Text that cannot be read
  // as a number, on either side, lets the type pass instead of ruling it out. `any` is the uneven
  // case, as it may be truthy but is not taken as falsy.
  const std::vector<Case> cases = {
      {"nil is not non-nil", ValueType::nil(), narrow::NonNil{}, false},
      {"string or nil may be non-nil", either(ValueType::string(), ValueType::nil()), narrow::NonNil{}, true},
      {"the empty union is never non-nil", ValueType::empty_union(), narrow::NonNil{}, false},
      {"any may be non-nil", ValueType::any(), narrow::NonNil{}, true},
      {"any may be truthy", ValueType::any(), narrow::Truthy{}, true},
      {"false is never truthy", ValueType::boolean_literal(false), narrow::Truthy{}, false},
      {"boolean may be truthy", ValueType::boolean(), narrow::Truthy{}, true},
      {"nil or false is never truthy", either(ValueType::nil(), ValueType::boolean_literal(false)), narrow::Truthy{},
       false},
      {"the empty union is never truthy", ValueType::empty_union(), narrow::Truthy{}, false},
      {"any is not falsy", ValueType::any(), narrow::Falsy{}, false},
      {"nil is falsy", ValueType::nil(), narrow::Falsy{}, true},
      {"true is never falsy", ValueType::boolean_literal(true), narrow::Falsy{}, false},
      {"boolean may be falsy", ValueType::boolean(), narrow::Falsy{}, true},
      {"string or true is never falsy", either(ValueType::string(), ValueType::boolean_literal(true)), narrow::Falsy{},
       false},
      {"string or nil may be falsy", either(ValueType::string(), ValueType::nil()), narrow::Falsy{}, true},
      {"1 or 5 may be below 3", either(lit("1"), lit("5")), less_than("3"), true},
      {"5 is not below 3", lit("5"), less_than("3"), false},
      {"number may be below 3", ValueType::number(), less_than("3"), true},
      {"nil is never compared", ValueType::nil(), less_than("3"), false},
      {"nil members are passed over", either(lit("5"), ValueType::nil()), less_than("3"), false},
      {"hexadecimal members parse", lit("0x2"), less_than("3"), true},
      {"an unparsable member may pass", lit("huge"), less_than("3"), true},
      {"an unparsable literal lets everything pass", lit("5"), less_than("three"), true},
      {"5 is not above 5", lit("5"), narrow::NumberCompare{OperatorCode::Greater, "5"}, false},
      {"5 is at least 5", lit("5"), narrow::NumberCompare{OperatorCode::GreaterEqual, "5"}, true},
      {"6 is not at most 5", lit("6"), narrow::NumberCompare{OperatorCode::LessEqual, "5"}, false},
      {"other operators let literals pass", lit("5"), narrow::NumberCompare{OperatorCode::Equal, "3"}, true},
  };
  ContextBuilder b;
  for (const Case& c : cases) {
    EXPECT_EQ(type_may_pass_check(b.ctx(), c.type, c.check), c.passes) << c.what;
  }
}

TEST(TypeMayPassCheck, ClassesMatchInEitherDirectionOfInheritance) {
  TestStoreBuilder store;
  // Base lives in the shared store and Sub in the file's context, so the parent link has to be
  // followed from one into the other.
  const TableIndex base = store.class_table("Base");
  ContextBuilder b(store.build());
  TableInfo sub_info;
  sub_info.name = "Sub";
  sub_info.parents = {base};
  const TableIndex sub = b.table(sub_info);
  // Sub is entered in the class map so that its name can be looked up, which the case of a base
  // that may be the subclass needs. Other is not entered, and its case must match by the table's
  // own name.
  b.ctx().classes.insert("Sub", sub);
  TableInfo other_info;
  other_info.name = "Other";
  const TableIndex other = b.table(other_info);

  struct Case {
    const char* what;
    ValueType type;
    const char* class_name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"a subclass is its base", ValueType::table(sub), "Base", true},
      {"a base may be the subclass", ValueType::table(base), "Sub", true},
      {"a table of the very name", ValueType::table(other), "Other", true},
      {"an unrelated class", ValueType::table(other), "Base", false},
      {"an unknown class", ValueType::table(sub), "Missing", false},
      {"any may be anything", ValueType::any(), "Base", true},
      {"one matching member is enough", either(ValueType::nil(), ValueType::table(sub)), "Base", true},
      {"a table without id", ValueType::table(), "Base", false},
      {"a string", ValueType::string(), "Base", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_matches_class(b.ctx(), c.type, c.class_name), c.matches) << c.what;
    // The class guard must give the same answer as the direct question, so every row is checked
    // through both.
    EXPECT_EQ(type_may_pass_check(b.ctx(), c.type, narrow::ClassEq{c.class_name}), c.matches) << c.what;
  }
}

TEST(EmptyFunctionTypes, StubsGiveWayToOnePlainFunction) {
  ContextBuilder b;
  // A function with no parameters and no vararg is the stub; the two built next differ from it in
  // one of these points each.
  const ValueType empty = ValueType::function(b.function());
  Function with_param;
  with_param.args.push_back(b.local("p", b.root()));
  const ValueType full = ValueType::function(b.function(with_param));
  Function vararg;
  vararg.is_vararg = true;
  const ValueType varargs = ValueType::function(b.function(vararg));

  EXPECT_TRUE(is_empty_function_type(b.ctx(), empty));
  EXPECT_FALSE(is_empty_function_type(b.ctx(), full));
  EXPECT_FALSE(is_empty_function_type(b.ctx(), varargs));
  // A function type without an id has no definition to inspect, so it is not a stub. It is in fact
  // what stubs are replaced with.
  EXPECT_FALSE(is_empty_function_type(b.ctx(), ValueType::function()));

  struct Case {
    const char* what;
    std::vector<ValueType> in;
    std::vector<ValueType> out;
  };
  // In the second case both stubs go and a single plain function is put at the end: string, stub,
  // full, stub becomes string, full, function. In the first, the plain function already there
  // serves, and with no stub in the list nothing is added.
  const std::vector<Case> cases = {
      {"a plain function is not added twice", {empty, ValueType::function()}, {ValueType::function()}},
      {"the rest keeps its order", {ValueType::string(), empty, full, empty}, {ValueType::string(), full,
                                                                               ValueType::function()}},
      {"nothing to replace", {full, ValueType::nil()}, {full, ValueType::nil()}},
  };
  for (const Case& c : cases) {
    // The call edits the list in place, so it works on a copy of the constant case.
    std::vector<ValueType> types = c.in;
    replace_empty_function_types(b.ctx(), types);
    EXPECT_EQ(types, c.out) << c.what;
  }
}

TEST(EventPayloadTypes, LowersEachParameterAndKeepsTheListPerKeys) {
  TestStoreBuilder store;
  const TableIndex frame = store.class_table("Frame");
  ContextBuilder b(store.build());
  // The flag on owner adds nil to its type. The last entry has an empty type text and must still
  // take its place in the list, so that later positions would not shift.
  const std::vector<annotations::EventPayloadParam> params = {
      {"unit", "string", false, std::nullopt},
      {"owner", "Frame", true, std::nullopt},
      {"garbage", "", false, std::nullopt},
  };
  const std::vector<ValueType> types = event_payload_types(b.ctx(), "EVENTS", "UNIT_AURA", params);
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[0], ValueType::string());
  EXPECT_EQ(types[1], either(ValueType::table(frame), ValueType::nil()));

  // Asked again under the same keys, the stored list answers, whatever the parameters.
  EXPECT_EQ(event_payload_types(b.ctx(), "EVENTS", "UNIT_AURA", {}), types);
  // The keys are kept apart: ("AB", "C") is not ("A", "BC").
  EXPECT_TRUE(event_payload_types(b.ctx(), "EVENTS", "OTHER", {}).empty());
  // Fills the entry for ("AB", "C") with three types. Keys simply joined together would read "ABC"
  // for the next pair as well and return this list there instead of an empty one.
  EXPECT_EQ(event_payload_types(b.ctx(), "AB", "C", params).size(), 3u);
  EXPECT_TRUE(event_payload_types(b.ctx(), "A", "BC", {}).empty());
}

TEST(CallBindingMap, LaterBindingsOfANameWin) {
  ContextBuilder b;
  const ExprId callee = b.constant(ValueType::function());
  const ExprId call = b.expr(call_of(callee));
  const ExprId bare = b.expr(call_of(callee));
  // Nothing has been recorded for the call yet, and the answer is no map.
  EXPECT_EQ(call_binding_map(b.ctx(), call), std::nullopt);

  // A call that was resolved but bound no names also gives no map, rather than an empty one.
  b.ctx().calls.resolved_calls[bare] = ResolvedCall{};
  b.ctx().calls.resolved_calls[call] =
      bound({{"T", ValueType::string()}, {"U", ValueType::number()}, {"T", ValueType::boolean()}});
  EXPECT_EQ(call_binding_map(b.ctx(), bare), std::nullopt);
  const std::optional<BindingMap> map = call_binding_map(b.ctx(), call);
  ASSERT_TRUE(map.has_value());
  // Three bindings give two entries, as T occurs twice: its string is replaced by the later
  // boolean, while U keeps its number.
  EXPECT_EQ(map->size(), 2u);
  EXPECT_EQ(map->at("T"), ValueType::boolean());
  EXPECT_EQ(map->at("U"), ValueType::number());
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
