// Class and alias registration.
#include "engine/pre_globals/shared/register_classes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals::shared {
namespace {

using annotations::AliasDeclaration;
using annotations::ClassDeclaration;
using core::ValueType;
using model::PreResolvedGlobals;
using testing::declare_class;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;
using testing::type;

// Feeds hand-made class and alias declarations to register_classes and checks the store that
// results. The flow is the same in each test: build declarations, call register_all on a store,
// then look names up in the store's maps and follow class entries to their tables. One `workspace`
// flag decides how a repeated name is handled. Without it a repeated class gets a new table and a
// repeated alias is replaced; with it classes merge into the known table and literal aliases are
// extended. The names of extended aliases come back as the result.
AliasDeclaration alias(std::string name, std::string_view text) {
  AliasDeclaration a;
  a.name = std::move(name);
  a.typ = type(text);
  return a;
}

// `names` and `paths` end up in the class table as decl_strings_b and paths. Without `text` the
// declaration has no description, which lets a test see whether one is carried over from
// elsewhere.
ClassDeclaration with_lists(std::string name, std::vector<std::string> names,
                            std::vector<std::vector<std::string>> paths, std::optional<std::string> text = {}) {
  ClassDeclaration d = declare_class(std::move(name));
  d.secret_when_names = std::move(names);
  d.correlated = std::move(paths);
  d.description = std::move(text);
  return d;
}

NameSet register_all(PreResolvedGlobals& store, std::span<const ClassDeclaration> classes,
                     std::span<const AliasDeclaration> aliases, bool workspace) {
  TypeDeclarationView view = TypeDeclarationView::of(store);
  // register_classes takes two separate flags; these tests set both from `workspace`, so a mixed
  // setting is not covered.
  return register_classes(classes, aliases, view, workspace, workspace);
}

TEST(RegisterClasses, EachDeclarationMakesATableThatCarriesEarlierListsOver) {
  const std::vector<ClassDeclaration> classes = {
      with_lists("A", {"X"}, {{"a"}}, "first"),
      with_lists("A", {"Y", "X", "Y"}, {{"b"}, {"a"}}),
  };
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) {
    register_all(store, classes, {}, false);
  });
  const PreResolvedGlobals& store = pair.sole;
  const model::TableInfo& second = store.tables.get(store.classes.at("A").position());
  // Relies on the two declarations adding their tables one after the other, so the earlier table
  // sits just before the one the name now points to.
  const model::TableInfo& first = store.tables.get(store.classes.at("A").position() - 1);
  // The second table starts from the first one's X, then adds Y; the repeated X and the second Y
  // are dropped. The paths follow the same rule: {a}, then {b}, with the repeated {a} skipped.
  EXPECT_EQ(second.decl_strings_b, (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(second.paths, (std::vector<std::vector<std::string>>{{"a"}, {"b"}}));
  // The second declaration has no text, so it takes over the earlier one.
  EXPECT_EQ(second.description, "first");
  // The earlier table must stay as it was: carrying lists over copies them and does not write
  // back.
  EXPECT_EQ(first.decl_strings_b, std::vector<std::string>{"X"});
  EXPECT_EQ(first.name, "A");
}

TEST(RegisterClasses, RecordMembersFillTheClassTable) {
  ClassDeclaration d = declare_class("Mode", {}, {{"[string]", "number"}});
  d.generic_names = {"K"};
  d.generic_constraints = {std::string("string")};
  // A `table<K, number>` parent names no class. It becomes the key and value annotations of the
  // table, and the parent list stays empty.
  d.parents = {"table<K, number>"};
  // The same accessor is given twice with different visibility; the later one, protected, is
  // expected to win.
  d.accessors = {{"x", annotations::VISIBILITY_PRIVATE}, {"x", annotations::VISIBILITY_PROTECTED}};
  d.constructor_names = {"new", "create"};
  d.see_also = {"Other"};
  d.is_enum = true;
  d.enum_is_key = true;
  const std::vector<ClassDeclaration> classes = {d};
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  register_all(store, classes, {}, false);
  const model::TableInfo& t = store.tables.get(store.classes.at("Mode").position());
  EXPECT_EQ(t.generic_params, std::vector<std::string>{"K"});
  EXPECT_EQ(t.generic_constraints_raw, std::vector<std::optional<std::string>>{"string"});
  ASSERT_TRUE(t.generic_kv_annotations);
  EXPECT_EQ(t.generic_kv_annotations->first, type("K"));
  EXPECT_EQ(*t.field_visibility.find("x"), annotations::VISIBILITY_PROTECTED);
  EXPECT_TRUE(t.declared_name_set.contains("create"));
  EXPECT_EQ(t.decl_strings, std::vector<std::string>{"Other"});
  EXPECT_TRUE(t.key_enum);
  // With enum_is_key the kind is the string one, although the only declared member has the type
  // number.
  EXPECT_EQ(t.kind, model::TABLE_STRING_ENUM);
  // The `[string]` member is an index form, not a field name, so it must not appear among the
  // fields.
  EXPECT_TRUE(t.fields.empty());
  EXPECT_TRUE(t.parents.empty());
}

TEST(RegisterClasses, WorkspaceMergesIntoKnownClassesAndCopiesOnlyWhatChanges) {
  TestStoreBuilder stub;
  model::TableInfo frame;
  frame.paths = {{"a"}};
  frame.decl_strings_b = {"Base"};
  stub.class_table("Frame", frame);
  // Path {a} is already in the stub's class, and the name list of a known class is not merged, so
  // this declaration changes nothing.
  const std::vector<ClassDeclaration> unchanged = {with_lists("Frame", {"Other"}, {{"a"}})};
  StorePair same = run_on_both(stub, [&](PreResolvedGlobals& store) { register_all(store, unchanged, {}, true); });
  // A layer must not copy a base table for a declaration that adds nothing, nor append a new table
  // for it.
  EXPECT_EQ(same.layer.tables.copy_count(), 0u);
  EXPECT_EQ(same.layer.tables.len(), same.layer.tables.base_len());

  const std::vector<ClassDeclaration> classes = {
      with_lists("Frame", {"Other"}, {{"a"}, {"b"}}, "text"),
      with_lists("Frame", {}, {}, "later"),
      with_lists("New", {}, {{"n"}}),
      with_lists("New", {}, {{"m"}}, "second"),
  };
  StorePair pair = run_on_both(stub, [&](PreResolvedGlobals& store) { register_all(store, classes, {}, true); });
  const PreResolvedGlobals& layer = pair.layer;
  // Frame is declared twice here but copied once. New needs no copy, as its table is added by the
  // layer itself.
  EXPECT_EQ(layer.tables.copy_count(), 1u);
  // Both declarations of New share one added table; without the workspace flag each would have
  // made its own.
  EXPECT_EQ(layer.tables.len(), layer.tables.base_len() + 1);
  const model::TableInfo& merged = layer.tables.get(layer.classes.at("Frame").position());
  EXPECT_EQ(merged.paths, (std::vector<std::vector<std::string>>{{"a"}, {"b"}}));
  // The stub had no description, so "text" fills the gap, and "later" comes too late to replace
  // it.
  EXPECT_EQ(merged.description, "text");
  // Only the stub's own entry remains: "Other" is not merged in, although the new path {b} from
  // the same declaration is.
  EXPECT_EQ(merged.decl_strings_b, std::vector<std::string>{"Base"});
  const model::TableInfo& added = layer.tables.get(layer.classes.at("New").position());
  EXPECT_EQ(added.paths, (std::vector<std::vector<std::string>>{{"n"}, {"m"}}));
  EXPECT_EQ(added.description, "second");
}

TEST(RegisterClasses, AliasesRegisterInDependencyOrderByForm) {
  // The generic name T makes this a parameterized alias, which is kept apart from the plain ones.
  AliasDeclaration p = alias("P", "T[]");
  p.generic_names = {"T"};
  p.generic_constraints = {std::string("Item")};
  AliasDeclaration located = alias("Loc", "number");
  located.origin = "a.lua";
  located.alias_line = syntax::TextRange{3, 9};
  // The list order is deliberately unhelpful: B uses A, which comes after it, and C and D refer to
  // each other. Gone names a type that does not exist.
  const std::vector<AliasDeclaration> aliases = {
      alias("B", "A | number"),   alias("A", "\"x\" | \"y\""), alias("C", "D | nil"),
      alias("D", "C | string"),   p,                            alias("Pair", "(number, string)"),
      alias("Pairs", "(number, string) | (string, number)"),               alias("Gone", "Missing"),
      alias("Fn", "fun(a: number)"), located,
  };
  StorePair pair = run_on_both(TestStoreBuilder(), [&](PreResolvedGlobals& store) {
    // Seeds an old literal entry for Gone, so the test can see that registering an alias without a
    // resolvable type also removes what was stored under its name.
    store.alias_string_literals.insert_or_assign("Gone", std::vector<std::string>{"old"});
    EXPECT_TRUE(register_all(store, {}, aliases, false).empty());
  });
  const PreResolvedGlobals& store = pair.sole;
  // B resolves only if A was registered first. A's two literals are merged flat into the union
  // with number.
  EXPECT_EQ(store.aliases.at("B"), ValueType::union_of({ValueType::string_literal("x"), ValueType::string_literal("y"),
                                                        ValueType::number()}));
  // A cycle must not drop its members: both C and D still get an entry.
  EXPECT_TRUE(store.aliases.contains("C"));
  EXPECT_TRUE(store.aliases.contains("D"));
  EXPECT_FALSE(store.aliases.contains("P"));
  EXPECT_TRUE(store.parameterized_aliases.contains("P"));
  // ASSERT stops the test here if the entry is missing, before at() and the dereference below.
  ASSERT_TRUE(store.alias_generic_constraints.contains("P"));
  EXPECT_EQ(store.alias_generic_constraints.at("P").at(0)->type, type("Item"));
  // A tuple and a union of tuples are both kept in the tuple form map, and Pair is checked to have
  // no plain alias type.
  EXPECT_TRUE(store.tuple_form_aliases.contains("Pair"));
  EXPECT_TRUE(store.tuple_form_aliases.contains("Pairs"));
  EXPECT_FALSE(store.aliases.contains("Pair"));
  EXPECT_FALSE(store.aliases.contains("Gone"));
  EXPECT_FALSE(store.alias_string_literals.contains("Gone"));
  EXPECT_TRUE(store.alias_fun_types.contains("Fn"));
  // A function alias is entered twice, as its function annotation and as a plain alias of function
  // type.
  EXPECT_EQ(store.aliases.at("Fn").kind(), core::TypeKind::Function);
  EXPECT_EQ(store.alias_locations.at("Loc").path, "a.lua");
  // The start comes from the alias's own line range, 3 to 9.
  EXPECT_EQ(store.alias_locations.at("Loc").start, 3u);
}

TEST(RegisterClasses, WorkspaceAliasesExtendTheStoresLiteralAliases) {
  TestStoreBuilder stub;
  stub.alias("Mode", ValueType::union_of({ValueType::string_literal("a"), ValueType::string_literal("b")}));
  stub.alias_literals("Mode", {"a", "b"});
  const std::vector<AliasDeclaration> extending = {alias("Mode", "\"c\"")};
  StorePair pair = run_on_both(stub, [&](PreResolvedGlobals& store) {
    // The result names the alias because its workspace literal "c" was added to the stub's "a" and
    // "b" instead of replacing them.
    EXPECT_EQ(register_all(store, {}, extending, true), NameSet{"Mode"});
  });
  EXPECT_EQ(pair.layer.aliases.at("Mode"),
            ValueType::union_of({ValueType::string_literal("a"), ValueType::string_literal("b"),
                                 ValueType::string_literal("c")}));
  // Only the alias type grows; the separate literal list keeps the stub's two entries.
  EXPECT_EQ(pair.layer.alias_string_literals.at("Mode"), (std::vector<std::string>{"a", "b"}));

  // One declaration of Mode is not a string literal, so the name is not reported as extended, even
  // though the other one alone would have been.
  const std::vector<AliasDeclaration> mixed = {alias("Mode", "\"c\""), alias("Mode", "number")};
  run_on_both(stub, [&](PreResolvedGlobals& store) { EXPECT_TRUE(register_all(store, {}, mixed, true).empty()); });

  // Without extension a later declaration replaces the earlier one with its own literals only.
  const std::vector<AliasDeclaration> twice = {alias("Mode", "\"c\""), alias("Mode", "\"d\"")};
  PreResolvedGlobals store = stub.build_value();
  EXPECT_TRUE(register_all(store, {}, twice, false).empty());
  // The stub's "a" and "b" are gone as well, not just the "c" declared before it.
  EXPECT_EQ(store.aliases.at("Mode"), ValueType::string_literal("d"));
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
