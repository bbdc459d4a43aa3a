// The callback scan: registrations of event lists on registries, event tables, and the
// event-generator map built from stub and workspace globals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_callback.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using Strings = std::vector<std::string>;

// The number in `GeneratedEvents` is the position of the argument that holds the event list,
// counted from 1: `Generate` reads its first argument and `Second` its second. `Zero` has position
// 0, and the cases below show it reading the first argument too.
const EventGenerators kGenerators = {{"Generate", GeneratedEvents{1, "Event"}}, {"Second", GeneratedEvents{2, "E"}},
                                     {"Zero", GeneratedEvents{0, "E"}}};

// Scans from node 0, the whole file's block. The tree is local to this helper and gone once it
// returns, so callers work on the returned `CallbackScan` alone.
CallbackScan scan_callbacks(std::string_view text, std::optional<std::string_view> addon = std::nullopt,
                  const EventGenerators& generators = kGenerators) {
  const Lua lua(text);
  return scan_callback_receivers(lua.tree, 0, generators, addon);
}

TEST(CallbackScan, Registrations) {
  struct Case {
    const char* text;
    std::vector<EventRegistration> expected;
  };
  // An expected registration lists the registry path, the event names, the path of a named event
  // table and a flag. A string entry gives its text, `Events.OnClose` its last part and `OnMove =
  // true` its key; repeats are kept. The flag turns false for an entry without a readable name,
  // such as `[key] = true` or `''`, and for an argument that is a call, a plain string or absent.
  // `Events` and `self.Events` leave it true with no names, but only `Events` gives a table path.
  const Case cases[] = {
      {"self:Generate({ 'OnOpen' })", {}},
      {"Registry.Generate(Registry, { 'OnOpen' })", {}},
      {"Registry:Other({ 'OnOpen' })", {}},
      {"Registry:Generate({ 'OnOpen', Events.OnClose, OnMove = true, [key] = true })",
       {{"Registry", {"OnOpen", "OnClose", "OnMove"}, std::nullopt, false}}},
      {"Registry:Generate({ 'OnOpen', 'OnOpen' })", {{"Registry", {"OnOpen", "OnOpen"}, std::nullopt, true}}},
      {"Registry:Generate({ '' })", {{"Registry", {}, std::nullopt, false}}},
      {"Registry:Generate(Events)", {{"Registry", {}, "Events", true}}},
      {"Registry:Generate(self.Events)", {{"Registry", {}, std::nullopt, true}}},
      {"Registry:Generate(MakeEvents())", {{"Registry", {}, std::nullopt, false}}},
      {"Registry:Generate 'x'", {{"Registry", {}, std::nullopt, false}}},
      {"Registry:Generate { 'A' }", {{"Registry", {"A"}, std::nullopt, true}}},
      {"Registry:Second({ 'A' })", {{"Registry", {}, std::nullopt, false}}},
      {"Registry:Second(1, { 'A' })", {{"Registry", {"A"}, std::nullopt, true}}},
      {"Registry:Zero({ 'A' })", {{"Registry", {"A"}, std::nullopt, true}}},
      {"a.b:Generate({ 'A' })", {{"a.b", {"A"}, std::nullopt, true}}},
      {"function f() R:Generate({ 'A' }) end", {{"R", {"A"}, std::nullopt, true}}},
      // Nested calls inside arguments are found too, outer first.
      {"R:Generate(S:Generate({ 'A' }))", {{"R", {}, std::nullopt, false}, {"S", {"A"}, std::nullopt, true}}},
      // Source order across statements and function bodies.
      {"R:Generate({ 'A' }) function f() S:Generate({ 'B' }) end T:Generate({ 'C' })",
       {{"R", {"A"}, std::nullopt, true}, {"S", {"B"}, std::nullopt, true}, {"T", {"C"}, std::nullopt, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The first three cases expect an empty list: a `self` receiver, a dotted call and a method
    // outside the generator map each register nothing, even with a well-formed event list.
    EXPECT_EQ(scan_callbacks(c.text).registrations, c.expected);
  }
}

// A path rooted at the add-on's namespace local is rewritten, so `ns.Registry` no longer depends
// on what the file calls that variable. The add-on's name goes in front when it is given; without
// it the root is just `__addon_ns__`.
TEST(CallbackScan, AddonNamespacePaths) {
  const char* text = "local a, ns = ...\nns.Registry:Generate({ 'OnOpen' })\nns.Events = { 'A' }";
  const CallbackScan named = scan_callbacks(text, "MyAddon");
  ASSERT_EQ(named.registrations.size(), 1u);
  EXPECT_EQ(named.registrations[0].registry, "MyAddon::__addon_ns__.Registry");
  ASSERT_EQ(named.event_tables.size(), 1u);
  EXPECT_EQ(named.event_tables[0].path, "MyAddon::__addon_ns__.Events");
  const CallbackScan unnamed = scan_callbacks(text);
  EXPECT_EQ(unnamed.registrations[0].registry, "__addon_ns__.Registry");
  // `select(2, ...)` binds the namespace just as the second name of `local a, ns = ...` does, and
  // the path of the event table passed as argument is rewritten like the registry's.
  EXPECT_EQ(scan_callbacks("local ns = select(2, ...)\nns.R:Generate(ns.E)").registrations[0].events_table, "__addon_ns__.E");
}

// Tables assigned inside `if`, `while`, `repeat`, `do` and `for` blocks count, while those in
// function bodies do not. The target must be a single global or dotted path: locals, `self` fields
// and multiple assignments give nothing. One unreadable key clears the flag but keeps the other
// names, as in `T.E`; a table with no readable name at all is left out.
TEST(CallbackScan, EventTables) {
  struct Case {
    const char* text;
    std::vector<EventTable> expected;
  };
  const Case cases[] = {
      {"MyEvents = { 'OnOpen', 'OnClose' }", {{"MyEvents", {"OnOpen", "OnClose"}, true}}},
      {"if x then MyEvents = { 'A' } end", {{"MyEvents", {"A"}, true}}},
      {"while x do E = { 'A' } end repeat F = { 'B' } until x do G = { 'C' } end for i = 1, 2 do H = { 'D' } end",
       {{"E", {"A"}, true}, {"F", {"B"}, true}, {"G", {"C"}, true}, {"H", {"D"}, true}}},
      {"T.E = { 'A', [k] = 1 }", {{"T.E", {"A"}, false}}},
      {"function f() MyEvents = { 'A' } end", {}},
      {"self.Events = { 'A' }", {}},
      {"local E = { 'A' }", {}},
      {"A, B = { 'A' }, { 'B' }", {}},
      {"E = {}", {}},
      {"E = { [k] = 1 }", {}},
      {"E = 'A'", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(scan_callbacks(c.text).event_tables, c.expected);
  }
}

TEST(CallbackScan, AnInnerBlockGivesOnlyItsOwnCalls) {
  const Lua lua("R:Generate({ 'A' })\nfunction f()\n  S:Generate({ 'B' })\n  U:Generate(V:Generate({ 'D' }))\nend\n"
                "T:Generate({ 'C' })");
  // The scan starts at the body of `f` instead of the file's block, so `R` before it and `T` after
  // it must not appear. `U` gets no events because its argument is a call, and the nested `V`
  // follows it as a registration of its own.
  const CallbackScan inner = scan_callback_receivers(lua.tree, lua.nth(syntax::SyntaxKind::Block, 1).index(),
                                                     kGenerators, std::nullopt);
  EXPECT_EQ(inner.registrations, (std::vector<EventRegistration>{{"S", {"B"}, std::nullopt, true},
                                                                 {"U", {}, std::nullopt, false},
                                                                 {"V", {"D"}, std::nullopt, true}}));
}

TEST(CallbackScan, NothingWithoutGeneratorsOrABlockRoot) {
  // With an empty generator map even the assignment to `E` is not reported, so event tables depend
  // on there being at least one generator.
  EXPECT_EQ(scan_callbacks("R:Generate({ 'A' }) E = { 'A' }", std::nullopt, {}), CallbackScan{});
  const Lua lua("R:Generate({ 'A' })");
  // A root index that is no block, or one far past the end of this small tree, gives an empty
  // result rather than a failure.
  EXPECT_EQ(scan_callback_receivers(lua.tree, 1, kGenerators, std::nullopt), CallbackScan{});
  EXPECT_EQ(scan_callback_receivers(lua.tree, 1u << 30, kGenerators, std::nullopt), CallbackScan{});
}

// The map is keyed by the bare method name, so generators of different owners share one entry.
// `Mixin.Generate` from the stubs and the workspace method `Generate` on `Lib` meet under
// `Generate`, and the workspace's position 3 replaces the stub's 1. `Other` has no rival and
// stays.
TEST(CallbackScan, EventGeneratorsWorkspaceOverridesStubs) {
  auto generator = [](std::string name, std::uint64_t position, std::string field) {
    ExternalGlobal g;
    g.name = std::move(name);
    g.edit_rare().generates_events = GeneratedEvents{position, std::move(field)};
    return g;
  };
  StubScanIndex stubs;
  stubs.annotated = {generator("Mixin.Generate", 1, "Stub"), generator("Other", 2, "O")};
  ExternalGlobal member = generator("Lib", 3, "Workspace");
  // For a method the key comes from the kind's own name, not from the global's: the entry is
  // `Generate`, and neither `Lib` nor `Events` shows up in the map.
  member.kind = global_kind::Method{{"Events"}, "Generate", true};
  // A global that generates no events adds no entry, not even one under its empty name.
  const ExternalGlobal blank;
  const std::vector<const ExternalGlobal*> workspace = {&member, &blank};
  const EventGenerators map = collect_event_generators(stubs, workspace);
  EXPECT_EQ(map, (EventGenerators{{"Generate", GeneratedEvents{3, "Workspace"}}, {"Other", GeneratedEvents{2, "O"}}}));
}

}  // namespace
}  // namespace orvane::engine::annotations
