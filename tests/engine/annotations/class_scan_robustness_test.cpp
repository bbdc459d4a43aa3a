// Bad input through the class scans: extreme argument positions, self-referring parents and
// builders, very long chains, very deep table literals, broken text and an empty stub index.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_built_name.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/annotations/scan_defclass.hpp"
#include "engine/annotations/scan_index_fixtures.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::simple;

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct Indexes {
  DefclassIndex defclass;
  BuiltNameIndex built;
  EventGenerators events;
};

// Every kind of entry, with the given 1-based position wherever one is read.
Indexes indexes_at(std::uint64_t position) {
  Indexes out;
  DefclassFunction define;
  define.name_positions = {0};
  define.first_name_position = 0;
  define.parent_position = 1;
  define.name_position = 2;
  out.defclass.defclass_functions["NewClass"] = define;
  out.defclass.constructor_names = {"New"};
  out.defclass.name_param_by_path = {{"B.SetName", position}};
  out.defclass.event_generators = {{"Register", GeneratedEvents{position, "Events"}}};
  out.defclass.known_class_names = {"Hub"};
  out.defclass.class_parents = {{"Foo", {"Foo"}}};
  out.built.name_param_by_path = {{"B.SetName", position}};
  out.built.builder_by_path = {{"B.SetName", "B"}};
  out.built.field_builders = {{"B.Add", FieldBuilder{{}, {}, simple("number"), position}}};
  // The builder's `built:` parent is the class the chain builds.
  out.built.parent_by_builder = {{"B", "Foo"}};
  out.events = out.defclass.event_generators;
  return out;
}

struct Counts {
  std::size_t discovered = 0;
  std::size_t built = 0;
  std::size_t registrations = 0;
};

Counts count_findings(std::string_view text, const Indexes& indexes) {
  const Lua lua(text);
  Counts out;
  out.discovered = scan_defclass(lua.tree, 0, indexes.defclass, true, "Addon").size();
  out.built = apply_built_names(lua.tree, 0, indexes.built, true).size();
  out.registrations = scan_callback_receivers(lua.tree, 0, indexes.events, "Addon").registrations.size();
  return out;
}

const char* const kUses =
    "local Foo = NewClass('Foo', Foo)\nFoo.x = B:SetName('Foo'):Add('f')\n"
    "local X = B:SetName('Foo'):Add('g')\nHub:Register({ 'E' })\nfunction Foo.New() self.y = 1 end\n";

TEST(ClassScanRobustness, ExtremePositions) {
  struct Case {
    std::uint64_t position;
    std::size_t discovered;  // the class, and with position 0 read as 1 the event table
  };
  for (const Case& c : {Case{0, 2}, Case{kMax, 1}, Case{kMax - 1, 1}}) {
    SCOPED_TRACE(c.position);
    const Counts counts = count_findings(kUses, indexes_at(c.position));
    EXPECT_EQ(counts.discovered, c.discovered);
    EXPECT_EQ(counts.built, 0u);
  }
  // Position 1 as the sound case: the builder names Foo, whose parent is Foo itself.
  const Lua lua(kUses);
  const auto built = apply_built_names(lua.tree, 0, indexes_at(1).built, false);
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(built[0].parents, std::vector<std::string>{"Foo"});
  EXPECT_EQ(built[0].members.size(), 1u);
}

TEST(ClassScanRobustness, LongChainsAndDeepLiterals) {
  const Indexes indexes = indexes_at(1);
  std::string chain = "local X = B:SetName('Long')";
  for (int i = 0; i < 10000; ++i) chain += ":Add('f" + std::to_string(i % 7) + "')";
  chain += "\nlocal Y = NewClass('Chained')";
  for (int i = 0; i < 10000; ++i) chain += ":Other()";
  chain += "\nY.z = Y.z:Other():Other()\n";
  const Lua lua(chain);
  const auto built = apply_built_names(lua.tree, 0, indexes.built, false);
  ASSERT_EQ(built.size(), 1u);
  // One field per link the parser keeps.
  EXPECT_GT(built[0].members.size(), 9000u);
  EXPECT_EQ(scan_defclass(lua.tree, 0, indexes.defclass, false, std::nullopt).size(), 1u);

  std::string deep = "local A = NewClass('A', nil, ";
  for (int i = 0; i < 5000; ++i) deep += "{ a = ";
  deep += "1";
  for (int i = 0; i < 5000; ++i) deep += " }";
  deep += ")";
  const Lua deep_lua(deep);
  // Whatever nesting the parser keeps, the scan returns.
  (void)scan_defclass(deep_lua.tree, 0, indexes.defclass, false, std::nullopt);
}

TEST(ClassScanRobustness, BrokenTextAndEmptyIndexes) {
  const Indexes indexes = indexes_at(1);
  const std::string garbage("\x00\xff\xfe local = = NewClass( ( { [ 'x' \x01\x02 end end", 44);
  for (std::string_view text : {std::string_view(garbage), std::string_view("NewClass("), std::string_view("local A = NewClass('A'")}) {
    (void)count_findings(text, indexes);
  }
  const Lua lua(kUses);
  const StubScanIndex empty;
  EXPECT_TRUE(run_defclass_scan(lua.tree, 0, DefclassInput{{}, {}, empty}, false, std::nullopt).empty());
  EXPECT_TRUE(scan_built_name(lua.tree, 0, empty, {}, false).empty());
}

}  // namespace
}  // namespace orvane::engine::annotations
