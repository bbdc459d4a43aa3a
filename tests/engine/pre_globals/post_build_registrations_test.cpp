// Events, callback registries, callback event arguments and the shadowing-field strip.
#include "engine/pre_globals/post_build_registrations.hpp"

#include <gtest/gtest.h>

#include "engine/pre_globals/records.hpp"
#include "engine/pre_globals/store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using analysis::model::Expr;
using analysis::model::FieldInfo;
using analysis::model::PreResolvedGlobals;
using analysis::model::TableInfo;
using analysis::testing::TestStoreBuilder;
using annotations::EventDeclaration;
using annotations::EventRegistration;
using annotations::EventTable;
using core::ValueType;

// The event type goes into `name` and the single event into `event`; passing nullopt for the
// latter makes a declaration that names no event.
EventDeclaration event(std::string type, std::optional<std::string> name, std::optional<std::string> text = {}) {
  EventDeclaration d;
  d.name = std::move(type);
  d.event = std::move(name);
  d.description = std::move(text);
  return d;
}

TEST(EventTypes, LaterDeclarationOfOneEventWinsAndLocationsNeedPathAndRange) {
  // The only declaration here with both a path and a range, and so the only one that can supply a
  // location.
  EventDeclaration first = event("FrameEvent", "PLAYER_LOGIN", "first");
  first.origin = "a.lua";
  first.event_line = syntax::TextRange{1, 5};
  EventDeclaration second = event("FrameEvent", "PLAYER_LOGIN", "second");
  second.secret_when.push_back({"InCombat", "while fighting"});
  second.origin = "b.lua";  // no range: payload replaced, location kept from the first
  // Has a range but no path, so the event is added without a location: two events, yet one
  // location.
  EventDeclaration ranged_only = event("FrameEvent", "ADDON_LOADED");
  ranged_only.event_line = syntax::TextRange{3, 9};
  const EventDeclaration nameless = event("Other", std::nullopt);

  PreResolvedGlobals store;
  const std::vector<EventDeclaration> decls{first, second, ranged_only, nameless};
  add_event_types(store, decls);

  const auto& events = store.event_types.at("FrameEvent");
  EXPECT_EQ(events.size(), 2u);
  // The payload is replaced as a whole by the later declaration, so both the text and the secret
  // predicates come from the second one.
  EXPECT_EQ(events.at("PLAYER_LOGIN").text, std::optional<std::string>("second"));
  ASSERT_EQ(events.at("PLAYER_LOGIN").secret_predicates.size(), 1u);
  EXPECT_EQ(events.at("PLAYER_LOGIN").secret_predicates[0],
            (core::SecretPredicate{"InCombat", std::optional<std::string>("while fighting")}));
  const auto& locations = store.event_locations.at("FrameEvent");
  EXPECT_EQ(locations.size(), 1u);
  // Payload and location can come from different declarations: the text is from `b.lua`, but that
  // declaration has no range, so the place in `a.lua` stays.
  EXPECT_EQ(locations.at("PLAYER_LOGIN").path, "a.lua");
  EXPECT_EQ(locations.at("PLAYER_LOGIN").start, 1u);
  // A declaration without an event doesn't even create an empty entry for its type.
  EXPECT_FALSE(store.event_types.contains("Other"));
}

TEST(EventTypes, EventTypeNamesBecomeStringAliasesUnlessTaken) {
  PreResolvedGlobals store;
  store.aliases.emplace("Taken", ValueType::number());
  // Indexing the map is enough to create the type, with no events in it.
  store.event_types["FromStub"];  // an event type the stub store brought
  const std::vector<EventDeclaration> decls{event("Taken", "A"), event("Fresh", "B")};
  add_event_types(store, decls);
  // An existing alias wins over the string alias, so a type the store already defines under that
  // name isn't overwritten.
  EXPECT_EQ(store.aliases.at("Taken"), ValueType::number());
  EXPECT_EQ(store.aliases.at("Fresh"), ValueType::string());
  // No declaration in this call mentions `FromStub`, so aliases are made from the event types in
  // the store, not just from the ones passed in.
  EXPECT_EQ(store.aliases.at("FromStub"), ValueType::string());
}

EventRegistration registration(std::string registry, std::vector<std::string> events, bool complete,
                               std::optional<std::string> list = {}) {
  return EventRegistration{std::move(registry), std::move(events), std::move(list), complete};
}

TEST(CallbackRegistries, CompletenessAcrossCandidates) {
  struct Case {
    const char* what;
    std::vector<EventRegistration> registrations;
    std::vector<EventTable> lists;
    std::vector<std::string> events;
    bool complete;
  };
  // A registry is complete only if its candidates are all complete, not empty, and equal as sets.
  // {a} and {b} are each complete, but their union {a, b} is marked incomplete because the two
  // disagree. A named list that can't be found leaves the registration's own events in place and
  // marks the result incomplete.
  const std::vector<Case> cases{
      {"equal complete sets", {registration("R", {"a", "b"}, true), registration("R", {"b", "a"}, true)}, {},
       {"a", "b"}, true},
      {"different sets give the union, incomplete",
       {registration("R", {"a"}, true), registration("R", {"b"}, true)}, {}, {"a", "b"}, false},
      {"named list found", {registration("R", {}, true, "L")}, {{"L", {"x", "y"}, true}}, {"x", "y"}, true},
      {"named list incomplete", {registration("R", {}, true, "L")}, {{"L", {"x"}, false}}, {"x"}, false},
      {"first list of a name wins", {registration("R", {}, true, "L")},
       {{"L", {"x"}, true}, {"L", {"z"}, true}}, {"x"}, true},
      {"missing list", {registration("R", {"a"}, true, "Nope")}, {{"L", {"x"}, true}}, {"a"}, false},
      {"list named while no lists are given", {registration("R", {"a"}, true, "L")}, {}, {"a"}, false},
      {"an empty candidate spoils the registry",
       {registration("R", {"a"}, true), registration("R", {}, true)}, {}, {"a"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PreResolvedGlobals store;
    add_callback_registries(store, c.registrations, c.lists);
    const auto& entry = store.callback_registries.at("R");
    // Compared as sets, so {a, b} and {b, a} are equal and the order of events in a case doesn't
    // matter.
    EXPECT_EQ(entry.events, analysis::model::StringSet(c.events.begin(), c.events.end()));
    EXPECT_EQ(entry.complete, c.complete);
  }
}

TEST(CallbackRegistries, NoRegistrationsWriteNothing) {
  PreResolvedGlobals store;
  // An entry from before the call shows that empty input neither clears the map nor creates a
  // registry from the lists alone.
  store.callback_registries["Old"].complete = true;
  const std::vector<EventTable> lists{{"L", {"x"}, true}};
  add_callback_registries(store, {}, lists);
  EXPECT_EQ(store.callback_registries.size(), 1u);
}

TEST(CallbackEventArgs, KeyIsMemberNameOrLastDottedPartAndLaterWins) {
  using testing::global_of;
  using testing::method_member;
  auto with_arg = [](annotations::ExternalGlobal g, std::uint64_t arg) {
    g.edit_rare().callback_event_arg = arg;
    return g;
  };
  // `Lib.Events.Register` is stored under `Register`, and the method under its member name `On`.
  // `Listen` and `Other.Listen` share the key `Listen`, so the later value 4 replaces 1. `Plain`
  // has no argument and adds nothing, which leaves three keys from five globals.
  const std::vector<annotations::ExternalGlobal> globals{
      with_arg(global_of("Lib.Events.Register", annotations::global_kind::Function{}), 2),
      with_arg(global_of("Listen", annotations::global_kind::Function{}), 1),
      with_arg(method_member("Registry", {"sub"}, "On"), 3),
      global_of("Plain", annotations::global_kind::Function{}),
      with_arg(global_of("Other.Listen", annotations::global_kind::Function{}), 4),
  };
  PreResolvedGlobals store;
  add_callback_event_args(store, globals);
  EXPECT_EQ(store.callback_event_args.size(), 3u);
  EXPECT_EQ(store.callback_event_args.at("Register"), 2u);
  EXPECT_EQ(store.callback_event_args.at("On"), 3u);
  EXPECT_EQ(store.callback_event_args.at("Listen"), 4u);
}

FieldInfo typed_field(std::optional<ValueType> ty) {
  FieldInfo f;
  f.ty = std::move(ty);
  return f;
}

TEST(ShadowingFieldStrip, UntypedFieldOverTypedParentFieldIsRemoved) {
  TestStoreBuilder b;
  TableInfo parent;
  parent.fields.insert_or_assign("label", typed_field(ValueType::string()));
  // An any type on the parent is no better than no type, so the child's untyped `count` has
  // nothing to give way to and stays.
  parent.fields.insert_or_assign("count", typed_field(ValueType::any()));
  const TableIndex parent_id = b.class_table("Base", parent);
  TableInfo child;
  child.fields.insert_or_assign("label", typed_field(ValueType::any()));
  child.fields.insert_or_assign("count", typed_field(std::nullopt));  // parent's is `any`: kept
  child.fields.insert_or_assign("kept", typed_field(ValueType::number()));
  child.parents.push_back(parent_id);
  const TableIndex child_id = b.class_table("Child", child);
  // The table now has two class names. The result reports it as `AChildAlias`, which sorts before
  // `Child`, so the reported name doesn't depend on the order of registration.
  b.fields().classes.emplace("AChildAlias", child_id);  // the smallest name names the table
  TableInfo plain;
  plain.fields.insert_or_assign("label", typed_field(std::nullopt));
  plain.parents.push_back(parent_id);
  // This table has a parent but no class name. It is stripped all the same and reported under an
  // empty name.
  const TableIndex plain_id = b.table(plain);

  auto out = testing::run_on_both(b, [](PreResolvedGlobals& store) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    // The unnamed table was added after the child but comes first here, so the pairs are ordered
    // by name and not by table index.
    EXPECT_EQ(strip_untyped_shadowing_fields(store), (Pairs{{"", "label"}, {"AChildAlias", "label"}}));
  });
  for (const PreResolvedGlobals* store : {&out.sole, &out.layer}) {
    EXPECT_FALSE(table_at(store->tables, child_id).fields.contains("label"));
    EXPECT_TRUE(table_at(store->tables, child_id).fields.contains("count"));
    EXPECT_FALSE(table_at(store->tables, plain_id).fields.contains("label"));
    // Only the child's side is removed. The parent's field has to stay, since it is now the one
    // that gives `label` its type.
    EXPECT_TRUE(table_at(store->tables, parent_id).fields.contains("label"));
  }
}

TEST(ShadowingFieldStrip, ParentWithAFunctionFieldShieldsNothing) {
  TestStoreBuilder b;
  TableInfo parent;
  parent.fields.insert_or_assign("label", typed_field(ValueType::string()));
  FieldInfo method;
  // The method is recognised by its function literal, as the field has no type. It switches off
  // the strip for the whole parent: `label` would otherwise be removed, just as in the test above.
  method.value_expr = b.expr(Expr(Expr::FunctionLiteral{b.function()}));
  parent.fields.insert_or_assign("Show", method);
  const TableIndex parent_id = b.class_table("Widget", parent);
  TableInfo child;
  child.fields.insert_or_assign("label", typed_field(ValueType::any()));
  child.parents.push_back(parent_id);
  b.class_table("Button", child);
  auto out = testing::run_on_both(b, [](PreResolvedGlobals& store) {
    EXPECT_TRUE(strip_untyped_shadowing_fields(store).empty());
  });
}

}  // namespace
}  // namespace orvane::engine::pre_globals
