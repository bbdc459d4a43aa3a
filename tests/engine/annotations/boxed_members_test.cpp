// The heap-held parts of a scanned record: they read, copy and compare like the values they box,
// and they keep the record small.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/boxed_optional.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"

namespace orvane::engine::annotations {
namespace {

using core::BoxedOptional;

// Records are moved in bulk by the scan; a member that grows the record past this shows here.
static_assert(sizeof(ExternalGlobal) <= 640, "ExternalGlobal grew: box large members that few records set");
static_assert(std::is_nothrow_move_constructible_v<ExternalGlobal>, "a list of records must move them when it grows");
static_assert(sizeof(FieldValueKind) <= 48, "FieldValueKind grew: keep large alternatives on the heap");

TEST(BoxedOptional, ReadsLikeAnOptional) {
  BoxedOptional<std::string> box;
  EXPECT_FALSE(box.has_value());
  EXPECT_FALSE(box);
  EXPECT_EQ(box, std::nullopt);
  EXPECT_EQ(box.value_or("fallback"), "fallback");
  EXPECT_THROW(box.value(), std::bad_optional_access);

  box = "a";
  ASSERT_TRUE(box);
  EXPECT_EQ(*box, "a");
  EXPECT_EQ(box->size(), 1u);
  EXPECT_EQ(box, std::string("a"));

  box.emplace(3, 'x');
  EXPECT_EQ(*box, "xxx");

  box = std::optional<std::string>("from optional");
  EXPECT_EQ(*box, "from optional");
  const std::optional<std::string> back = box;
  EXPECT_EQ(back, std::optional<std::string>("from optional"));

  box = std::optional<std::string>();
  EXPECT_FALSE(box);
  box = "b";
  box.reset();
  EXPECT_FALSE(box);
}

TEST(BoxedOptional, CopiesAreDeepAndMovesLeaveItEmpty) {
  BoxedOptional<std::vector<int>> original = std::vector<int>{1, 2};
  BoxedOptional<std::vector<int>> copy = original;
  copy->push_back(3);
  EXPECT_EQ(original->size(), 2u);
  EXPECT_NE(original, copy);

  copy = original;  // assignment into a set box
  EXPECT_EQ(original, copy);

  BoxedOptional<std::vector<int>> moved = std::move(copy);
  EXPECT_EQ(moved, original);
  EXPECT_FALSE(copy.has_value());  // NOLINT: the moved-from state is part of the contract
  const BoxedOptional<std::vector<int>> empty_copy = copy;
  EXPECT_FALSE(empty_copy);
}

TEST(BoxedOptional, EqualityComparesTheValues) {
  using Box = BoxedOptional<std::string>;
  struct Case {
    Box a;
    Box b;
    bool equal;
  };
  const Case cases[] = {
      {Box(), Box(), true},
      {Box(), Box("a"), false},
      {Box("a"), Box(), false},
      {Box("a"), Box("a"), true},
      {Box("a"), Box("b"), false},
      {Box(""), Box(), false},  // present but empty is not absent
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << (c.a ? *c.a : "-") << " vs " << (c.b ? *c.b : "-");
    EXPECT_EQ(c.a == std::optional<std::string>(c.b), c.equal);
  }
}

TEST(FieldValueKindCall, HeldOnTheHeapButReadsAsTheCall) {
  const value_kind::FunctionCall call{{"Lib", "New"}, "name", {"\"name\""}, {std::nullopt, std::vector<std::string>{"G"}}};
  FieldValueKind kind = call;
  EXPECT_EQ(kind.kind(), FieldValueKindIndex::FunctionCall);
  EXPECT_EQ(static_cast<int>(kind.kind()), 6);  // the stored index
  ASSERT_NE(kind.as<value_kind::FunctionCall>(), nullptr);
  EXPECT_EQ(*kind.as<value_kind::FunctionCall>(), call);
  EXPECT_EQ(kind.as<value_kind::FieldRef>(), nullptr);
  EXPECT_EQ(FieldValueKind(value_kind::Unknown{}).as<value_kind::FunctionCall>(), nullptr);

  // visit hands over the call itself
  const bool visited_call = kind.visit([](const auto& v) {
    return std::is_same_v<std::decay_t<decltype(v)>, value_kind::FunctionCall>;
  });
  EXPECT_TRUE(visited_call);

  // copies are deep; equality is by value
  FieldValueKind copy = kind;
  EXPECT_EQ(copy, kind);
  copy.as<value_kind::FunctionCall>()->callee.push_back("Extra");
  EXPECT_NE(copy, kind);
  EXPECT_EQ(kind.as<value_kind::FunctionCall>()->callee.size(), 2u);
  EXPECT_NE(kind, FieldValueKind(value_kind::FieldRef{{"Lib", "New"}}));

  // a call nested in a table entry copies and compares through the table
  const FieldValueKind table = value_kind::Table{{TableFieldKind{"k", kind}}};
  FieldValueKind table_copy = table;
  EXPECT_EQ(table_copy, table);
  table_copy.as<value_kind::Table>()->entries[0].kind.as<value_kind::FunctionCall>()->string_args.clear();
  EXPECT_NE(table_copy, table);

  // what remains after a move can still be copied, compared and reassigned
  FieldValueKind moved = std::move(copy);
  EXPECT_EQ(moved.as<value_kind::FunctionCall>()->callee.back(), "Extra");
  const FieldValueKind remains = copy;  // NOLINT: reading the moved-from kind is what is tested
  EXPECT_EQ(remains, copy);
  copy = kind;
  EXPECT_EQ(copy, kind);
}

TEST(ExternalGlobalBoxedMembers, CopiesAreDeepAndCompareByValue) {
  ExternalGlobal g;
  g.name = "Lib";
  g.kind = global_kind::Value{value_kind::FunctionCall{{"Make"}, std::nullopt, {}, {}}};
  g.self_param = ParamInfo{"self", AnnotationType::simple("Lib"), false, std::string("the receiver")};
  g.builds_field = std::make_pair(ArgPosition{2}, AnnotationType::simple("Frame"));
  g.generates_events = GeneratedEvents{1, "EVENT"};
  g.deprecated_message = "use New";
  g.defclass = "C";
  g.defclass_parent = "P";
  g.type_narrows = std::make_pair(std::uint64_t{1}, std::uint64_t{2});
  g.type_narrows_class = "N";
  g.value_source_label = "src";
  g.owner_label = "owner";
  g.constructor_name = "New";
  g.doc = "Makes one.";
  g.string_value = "\"text\"";
  g.number_value = "-1";
  g.built_name = 1;
  g.narrows_arg = 2;
  g.callback_event_arg = 3;
  g.inferred_guard = core::InferredGuard{{core::GuardFact{"x", {}, core::GuardCondition::truthy()}}, {}};

  const ExternalGlobal copy = g;
  EXPECT_EQ(copy, g);

  // Changing any boxed member of a copy leaves the original as it was.
  using Change = void (*)(ExternalGlobal&);
  const std::pair<const char*, Change> changes[] = {
      {"kind call", [](ExternalGlobal& r) { r.kind.as<global_kind::Value>()->value.as<value_kind::FunctionCall>()->callee[0] = "X"; }},
      {"self_param", [](ExternalGlobal& r) { r.self_param->description.reset(); }},
      {"builds_field", [](ExternalGlobal& r) { r.builds_field->first = 3; }},
      {"generates_events", [](ExternalGlobal& r) { r.generates_events->text = "OTHER"; }},
      {"deprecated_message", [](ExternalGlobal& r) { r.deprecated_message.reset(); }},
      {"defclass", [](ExternalGlobal& r) { *r.defclass = "D"; }},
      {"defclass_parent", [](ExternalGlobal& r) { r.defclass_parent = "Q"; }},
      {"type_narrows", [](ExternalGlobal& r) { r.type_narrows->second = 5; }},
      {"type_narrows_class", [](ExternalGlobal& r) { r.type_narrows_class.emplace("M"); }},
      {"value_source_label", [](ExternalGlobal& r) { r.value_source_label = std::nullopt; }},
      {"owner_label", [](ExternalGlobal& r) { r.owner_label->append("#1"); }},
      {"constructor_name", [](ExternalGlobal& r) { r.constructor_name = std::optional<std::string>(); }},
      {"doc", [](ExternalGlobal& r) { *r.doc += " Twice."; }},
      {"string_value", [](ExternalGlobal& r) { r.string_value->clear(); }},
      {"number_value", [](ExternalGlobal& r) { r.number_value.reset(); }},
      {"built_name", [](ExternalGlobal& r) { *r.built_name = 4; }},
      {"narrows_arg", [](ExternalGlobal& r) { r.narrows_arg = 5; }},
      {"stores_into", [](ExternalGlobal& r) { r.stores_into = 1; }},
      {"callback_event_arg", [](ExternalGlobal& r) { r.callback_event_arg.reset(); }},
      {"inferred_guard", [](ExternalGlobal& r) { r.inferred_guard->when_true.clear(); }},
  };
  for (const auto& [name, change] : changes) {
    ExternalGlobal changed = g;
    change(changed);
    EXPECT_NE(changed, g) << name;
    EXPECT_EQ(g, copy) << name;
  }

  // Moving a record hands the boxes over; the source becomes reassignable.
  ExternalGlobal moved = std::move(g);
  EXPECT_EQ(moved, copy);
  g = copy;
  EXPECT_EQ(g, copy);
}

}  // namespace
}  // namespace orvane::engine::annotations
