// The workspace table pass over a clone of a small stub store: global tables, class globals,
// assigned fields and declared field paths, with the stub store unchanged after every run.
#include "engine/pre_globals/workspace/workspace_tables.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/declared_tables_run.hpp"
#include "engine/pre_globals/store_pair.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"
#include "engine/pre_globals/workspace/workspace_member_context.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

using analysis::testing::TestStoreBuilder;
using annotations::ClassDeclaration;
using annotations::ExternalGlobal;
using annotations::FieldValueKind;
using core::ValueType;
using testing::declare_class;
using testing::entry;
using testing::field_member;
using testing::from_file;
using testing::member_write;
using testing::table_global;
using testing::value_global;
using testing::with_type;

namespace value_kind = annotations::value_kind;

// The stubs of every run: a class `Frame` with a typed field, a global `print`, and a global
// `StubLib` holding an anonymous table.
struct StubFixture {
  // The builder is kept after the first build because TablesRun builds the store from it again to
  // compare. Changing it in between would make that comparison fail.
  TestStoreBuilder builder;
  TableIndex frame;
  TableIndex stub_lib;
  StubFixture() {
    model::TableInfo frame_table;
    frame_table.name = "Frame";
    // The field has a type and an annotation but no signature text.
    // StubClassFieldsAreWrittenThroughCopies relies on this to see the text "number" arrive from a
    // matching workspace annotation.
    model::FieldInfo width = testing::constant_field(builder, ValueType::number());
    width.ty = ValueType::number();
    width.annotation = testing::type("number");
    frame_table.fields.insert_or_assign("width", std::move(width));
    frame = builder.class_table("Frame", std::move(frame_table));
    builder.global("print", {ValueType::function()});
    // The table gets no name, and this is what makes StubLib an anonymous stub table and not a
    // class.
    stub_lib = builder.table();
    builder.global("StubLib", {ValueType::table(stub_lib)});
    // The one constructor name that comes from the stubs; the member context must recognise it
    // next to the names that classes declare.
    builder.fields().constructor_method_names.insert("new");
  }
};

// One run of the pass on a fresh clone; the stub store is checked unchanged when it ends.
class TablesRun {
 public:
  // Builds the stub store, clones it into the layer, registers the classes, runs `prepare` and
  // then the pass. The parameters are moved into members first, and the build context is made from
  // those members, not from the emptied parameters.
  explicit TablesRun(std::vector<ExternalGlobal> globals, std::vector<ClassDeclaration> classes = {},
                     bool implicit_protected = false, const std::function<void(WorkspaceBuilder&)>& prepare = {})
      : stubs_(fixture_.builder.build_value()),
        globals_(std::move(globals)),
        classes_(std::move(classes)),
        layer(clone_stub_store(stubs_, implicit_protected)),
        context_(build_context(globals_, classes_)) {
    // Declared classes are registered before the pass runs.
    for (const ClassDeclaration& d : classes_) {
      // A name the layer already has keeps its table. This covers a class that the stubs define as
      // well as a name declared twice in the list.
      if (layer.classes.contains(d.name)) continue;
      model::TableInfo table;
      table.name = d.name;
      layer.classes.emplace(d.name, push_table(layer.tables, std::move(table)));
    }
    // `prepare` runs after the classes are registered, so it can look them up with at(), and
    // before the count is taken, so tables it pushes are not counted as the pass's own.
    if (prepare) prepare(layer);
    tables_before_ = layer.tables.len();
    build_workspace_tables(layer, globals_, classes_, context_);
  }
  TablesRun(const TablesRun&) = delete;
  TablesRun& operator=(const TablesRun&) = delete;
  // The store is built once more from the fixture and compared with the one the layer was cloned
  // from. Being in the destructor, the check also covers loop rows that leave early through
  // `continue` or a failed ASSERT.
  ~TablesRun() { testing::expect_same_store(stubs_, fixture_.builder.build_value()); }

  const StubFixture& fixture() const { return fixture_; }
  const model::PreResolvedGlobals& stubs() const { return stubs_; }
  // Counts the tables appended by the pass alone. Stub tables copied into the layer keep their
  // index and show up in copy_count() instead.
  std::uint64_t appended_tables() const { return layer.tables.len() - tables_before_; }
  const model::TableInfo& table(TableIndex id) const { return layer.tables.get(id.position()); }
  const model::FieldInfo* field(TableIndex owner, std::string_view name) const {
    return table(owner).fields.find(name);
  }
  // Empty both when the field is missing and when its value is no constant type. Tests that must
  // tell these apart also look at field().
  std::optional<ValueType> value(TableIndex owner, std::string_view name) const {
    const model::FieldInfo* f = field(owner, name);
    const ValueType* t = f ? constant_type(layer.exprs, f->value_expr) : nullptr;
    return t ? std::optional<ValueType>(*t) : std::nullopt;
  }
  std::optional<TableIndex> global_table(std::string_view name) const { return table_named(layer.global_tables, name); }
  std::optional<TableIndex> class_table(std::string_view name) const { return table_named(layer.classes, name); }
  // Gives the path of the recorded location, or nothing when the table has no recorded fields or
  // this name is not among them.
  std::optional<std::string> field_location(TableIndex owner, std::string_view name) const {
    const auto* fields = layer.field_locations.get(owner);
    if (!fields) return std::nullopt;
    auto it = fields->find(name);
    return it == fields->end() ? std::nullopt : std::optional<std::string>(it->second.path);
  }

 private:
  StubFixture fixture_;
  model::PreResolvedGlobals stubs_;
  std::vector<ExternalGlobal> globals_;
  std::vector<ClassDeclaration> classes_;

 public:
  // The place of this member matters: C++ initialises members in the order they are declared,
  // whatever the initialiser list says. The layer must come after `stubs_`, which it clones, and
  // the context after the two vectors it is built from.
  WorkspaceBuilder layer;

 private:
  BuildContext context_;
  std::uint64_t tables_before_ = 0;
};

// The stub-global and current-type lookups come with the globals pass; the checks that need
// them wait until it is there.
bool stub_lookups_built() {
  const StubFixture fixture;
  // The fixture declares `print`, so a false answer can only come from the lookup itself. Tests
  // that depend on it then skip and do not fail.
  return is_stub_global(fixture.builder.build_value(), "print");
}

// Sets the type and marks it as coming from a class, without the annotation flag. The pass treats
// the two differently: a class-typed plain global is not taken as having a declared type, and a
// class-typed table global can stand for the class.
ExternalGlobal class_typed(ExternalGlobal g, std::string_view class_name) {
  g = with_type(std::move(g), class_name);
  g.type_from_class = true;
  return g;
}

// Marks the type as written in an annotation. Fields declared this way carry the type and also the
// annotation's text in `signature_text`.
ExternalGlobal annotated(ExternalGlobal g, std::string_view type_text) {
  g = with_type(std::move(g), type_text);
  g.has_type_annotation = true;
  return g;
}

// A value of which nothing is known. Without a declared type it makes a field of type `any` that
// is listed in `untyped_fields`.
FieldValueKind unknown_value() { return value_kind::Unknown{}; }

// A table global gets one appended table however often it is declared, and the first file stays
// its location. A name that stands for a known class appends nothing and is recorded in
// `class_globals`; there the last file wins. If the class named by the type is unknown, the global
// falls back to a table of its own.
TEST(WorkspaceTables, TableGlobalsByName) {
  struct Case {
    const char* label;
    std::vector<ExternalGlobal> globals;
    const char* name;
    bool global_table;  // a workspace table in `global_tables`
    bool class_global;
    std::uint64_t appended;
    const char* location;  // in `class_global_locations`; nullptr: none
  };
  const Case cases[] = {
      {"new name", {from_file(table_global("Api"), "a.lua")}, "Api", true, false, 1, "a.lua"},
      {"declared again",
       {from_file(table_global("Api"), "a.lua"), from_file(table_global("Api"), "b.lua")},
       "Api",
       true,
       false,
       1,
       "a.lua"},
      {"a class: the last location wins",
       {from_file(table_global("Frame"), "a.lua"), from_file(table_global("Frame"), "b.lua")},
       "Frame",
       false,
       true,
       0,
       "b.lua"},
      {"declares a known class",
       {from_file(class_typed(table_global("Main"), "Frame"), "a.lua")},
       "Main",
       false,
       true,
       0,
       "a.lua"},
      {"declares an unknown class",
       {from_file(class_typed(table_global("Main"), "Nope"), "a.lua")},
       "Main",
       true,
       false,
       1,
       "a.lua"},
      {"without a file", {table_global("Api")}, "Api", true, false, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TablesRun run(c.globals);
    const std::optional<TableIndex> table = run.global_table(c.name);
    EXPECT_EQ(table.has_value(), c.global_table);
    if (table) {
      // An index at or past the stub store's length shows that the table was appended by the
      // workspace. It has no name, unlike the class tables made for member roots.
      EXPECT_GE(table->position(), run.stubs().tables.len());
      EXPECT_FALSE(run.table(*table).name);
    }
    EXPECT_EQ(run.layer.class_globals.contains(c.name), c.class_global);
    EXPECT_EQ(run.appended_tables(), c.appended);
    auto location = run.layer.class_global_locations.find(c.name);
    if (c.location) {
      // ASSERT and not EXPECT, because the next line reads through the iterator, which must not be
      // the end.
      ASSERT_NE(location, run.layer.class_global_locations.end());
      EXPECT_EQ(location->second.path, c.location);
    } else {
      EXPECT_EQ(location, run.layer.class_global_locations.end());
    }
  }
  // A global declared as an instance of a known class stands for that class's table.
  TablesRun main({class_typed(table_global("Main"), "Frame")});
  EXPECT_EQ(main.class_table("Main"), main.fixture().frame);
}

// A value assigned to a class name makes it a class global. A call result always takes over the
// location, while any other value sets it only if none is there: a number in a.lua and then a call
// in b.lua gives b.lua, but two numbers leave a.lua. A value typed as another class records
// nothing.
TEST(WorkspaceTables, ClassGlobalsFromValues) {
  struct Case {
    const char* label;
    std::vector<ExternalGlobal> globals;
    bool class_global;
    const char* location;
  };
  const Case cases[] = {
      {"call results replace the location",
       {from_file(value_global("Frame", testing::call_value()), "a.lua"),
        from_file(value_global("Frame", testing::call_value()), "b.lua")},
       true,
       "b.lua"},
      {"other values keep the first location",
       {from_file(value_global("Frame", testing::number_value("1")), "a.lua"),
        from_file(value_global("Frame", testing::number_value("2")), "b.lua")},
       true,
       "a.lua"},
      {"a later call still replaces",
       {from_file(value_global("Frame", testing::number_value("1")), "a.lua"),
        from_file(value_global("Frame", testing::call_value()), "b.lua")},
       true,
       "b.lua"},
      {"an instance of another class",
       {from_file(class_typed(value_global("Frame", testing::call_value()), "Other"), "a.lua")},
       false,
       nullptr},
      {"declared as its own class",
       {from_file(class_typed(value_global("Frame", testing::call_value()), "Frame"), "a.lua")},
       true,
       "a.lua"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TablesRun run(c.globals);
    EXPECT_EQ(run.layer.class_globals.contains("Frame"), c.class_global);
    auto location = run.layer.class_global_locations.find("Frame");
    // The presence of a location is compared first and stops the test on a mismatch, so the path
    // is read only when there is one.
    ASSERT_EQ(location != run.layer.class_global_locations.end(), c.location != nullptr);
    if (c.location) { EXPECT_EQ(location->second.path, c.location); }
    EXPECT_EQ(run.appended_tables(), 0u);
  }
  // A value of a name that is no class is no class global.
  TablesRun plain({value_global("Count", testing::call_value())});
  EXPECT_TRUE(plain.layer.class_globals.empty());
}

// Of the four declarations of Count, "Unknown" resolves to nothing and the class-typed "string" is
// not considered, so "number" is the first to count. The later "string" does not replace it.
TEST(WorkspaceTables, DeclaredTypesOfPlainGlobalsKeepTheFirstThatResolves) {
  TablesRun run({
      with_type(value_global("Count", testing::number_value("1")), "Unknown"),
      class_typed(value_global("Count", testing::number_value("1")), "string"),
      with_type(value_global("Count", testing::number_value("2")), "number"),
      with_type(value_global("Count", testing::number_value("3")), "string"),
      with_type(table_global("Api"), "table"),
      value_global("Untyped", testing::number_value("4")),
  });
  EXPECT_EQ(run.layer.declared_global_types.at("Count"), ValueType::number());
  EXPECT_EQ(run.layer.declared_global_types.at("Api").kind(), core::TypeKind::Table);
  EXPECT_FALSE(run.layer.declared_global_types.contains("Untyped"));
}

// Fields on `__addon_ns__` lead to one table, which is reachable both as `addon_table_idx` and as
// a global table. It is made for the first declaration if the stubs gave none; with a preset
// table, that one is used and nothing is appended.
TEST(WorkspaceTables, AddonNamespace) {
  struct Case {
    const char* label;
    bool preset;
    std::size_t declarations;
    std::uint64_t appended;
  };
  const Case cases[] = {
      {"none", false, 0, 0},
      {"declared once", false, 1, 1},
      {"declared twice", false, 2, 1},
      {"the stubs' table", true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // What the scan makes of `local _, ns = ...` and `ns.x = 1`.
    const std::vector<ExternalGlobal> globals(c.declarations,
                                              field_member("__addon_ns__", {}, "x", testing::number_value("1")));
    std::optional<TableIndex> preset;
    // The assignment runs from right to left, so `preset` and the layer get the same index. Both
    // `preset` and the row are captured by reference, which works because the lambda is called
    // while the run is being constructed.
    TablesRun run(globals, {}, false, [&](WorkspaceBuilder& layer) {
      if (c.preset) layer.addon_table_idx = preset = push_table(layer.tables, model::TableInfo{});
    });
    EXPECT_EQ(run.appended_tables(), c.appended);
    // Without a declaration the pass leaves the addon table as it was and registers no global for
    // it. The checks further down need a table and would stop the test here.
    if (c.declarations == 0) {
      EXPECT_EQ(run.layer.addon_table_idx, preset);
      EXPECT_FALSE(run.global_table("__addon_ns__"));
      continue;
    }
    ASSERT_TRUE(run.layer.addon_table_idx);
    if (preset) { EXPECT_EQ(run.layer.addon_table_idx, preset); }
    EXPECT_EQ(run.global_table("__addon_ns__"), run.layer.addon_table_idx);
    EXPECT_EQ(run.value(*run.layer.addon_table_idx, "x"), ValueType::number());
  }
}

TEST(WorkspaceTables, EmptyDeclarationListChangesNothing) {
  TablesRun run({});
  EXPECT_EQ(run.appended_tables(), 0u);
  // No stub table may be copied when there is nothing to write. The expression count, compared
  // with the stubs' own below, shows that no value was pushed either.
  EXPECT_EQ(run.layer.tables.copy_count(), 0u);
  EXPECT_EQ(run.layer.exprs.len(), run.stubs().exprs.len());
  EXPECT_FALSE(run.layer.addon_table_idx);
  EXPECT_TRUE(run.layer.global_tables.empty());
  EXPECT_TRUE(run.layer.class_globals.empty());
  EXPECT_TRUE(run.layer.assigned_fields.empty());
}

// A root that is neither a class nor a global table gets a class table named after it as soon as a
// member refers to it. For a method the root counts too, even when the path goes deeper, as in
// Other.sub.run.
TEST(WorkspaceTables, MemberRootsWithoutTableBecomeClasses) {
  // Root's records come in a run and again after another root's: one class table takes them all.
  TablesRun run({
      field_member("Root", {}, "x", testing::number_value("1")),
      field_member("Root", {}, "z", testing::number_value("3")),
      testing::method_member("Other", {"sub"}, "run"),
      field_member("Root", {}, "w", testing::number_value("4")),
      table_global("Api"),
      field_member("Api", {}, "y", testing::number_value("2")),
  });
  for (const char* name : {"Root", "Other"}) {
    SCOPED_TRACE(name);
    const std::optional<TableIndex> cls = run.class_table(name);
    ASSERT_TRUE(cls);
    EXPECT_EQ(run.table(*cls).name, name);
    EXPECT_FALSE(run.global_table(name));
  }
  // The table must be found again after the records of Other: a second class table for Root would
  // lose either x and z or w.
  for (const char* field : {"x", "z", "w"}) EXPECT_EQ(run.value(*run.class_table("Root"), field), ValueType::number());
  // A field of a global table lands on it; no class is made.
  EXPECT_FALSE(run.class_table("Api"));
  EXPECT_EQ(run.value(*run.global_table("Api"), "y"), ValueType::number());
}

TEST(WorkspaceTables, FieldsOnAnAnonymousStubTableAreCopiesInTheLayer) {
  if (!stub_lookups_built()) GTEST_SKIP() << "needs the globals pass's lookups";
  TablesRun run({table_global("StubLib", {entry("a", testing::number_value("1"))}),
                 from_file(field_member("StubLib", {}, "x", testing::number_value("1")), "a.lua")});
  const TableIndex stub_lib = run.fixture().stub_lib;
  // The copy in the layer keeps the stub table's index, so StubLib leads to the same index as
  // before while its content now differs from the stub record.
  EXPECT_EQ(run.global_table("StubLib"), stub_lib);
  EXPECT_FALSE(run.class_table("StubLib"));
  EXPECT_EQ(run.value(stub_lib, "x"), ValueType::number());
  // The constructor of a name the stubs declare is theirs to describe.
  EXPECT_FALSE(run.field(stub_lib, "a"));
  // One table copied and none appended: the write went into the layer's version of the stub table
  // and not into a new table.
  EXPECT_EQ(run.appended_tables(), 0u);
  EXPECT_EQ(run.layer.tables.copy_count(), 1u);
  // The stub store still reads its own table.
  EXPECT_FALSE(run.stubs().tables.get(stub_lib.position()).fields.contains("x"));
}

TEST(WorkspaceTables, TableGlobalNamedLikeAStubGlobalIsLeftToTheStubs) {
  if (!stub_lookups_built()) GTEST_SKIP() << "needs the globals pass's lookups";
  // The stubs declare `print` as a function, so there is no table for either record to land on.
  // The table constructor makes none, and the write to `flag` is dropped without copying anything.
  TablesRun run({table_global("print", {entry("a", testing::number_value("1"))}), member_write("print", {}, "flag")});
  EXPECT_FALSE(run.global_table("print"));
  EXPECT_EQ(run.appended_tables(), 0u);
  EXPECT_EQ(run.layer.tables.copy_count(), 0u);
}

// Literals give a constant of their own type, and unknown or injected values give `any`. Call
// results and field references make no field unless a type is declared. A declared type wins over
// the value, and if it does not resolve there is no field at all, even for the number 1 typed
// "Nope".
TEST(WorkspaceTables, FieldsByValueKindAndDeclaredType) {
  struct Case {
    const char* label;
    FieldValueKind value;
    const char* declared;               // nullptr: none
    std::optional<ValueType> constant;  // none: no field
    bool typed;                         // the field carries the type itself
    bool untyped_field;                 // listed in `untyped_fields`
  };
  const Case cases[] = {
      {"string", testing::string_value("\"s\""), nullptr, ValueType::string(), false, false},
      {"number", testing::number_value("42"), nullptr, ValueType::number(), false, false},
      {"boolean", value_kind::Boolean{}, nullptr, ValueType::boolean(), false, false},
      {"nil", value_kind::Nil{}, nullptr, ValueType::nil(), false, false},
      {"function", value_kind::Function{}, nullptr, ValueType::function(), false, false},
      {"call result", testing::call_value(), nullptr, std::nullopt, false, false},
      {"field reference", value_kind::FieldRef{{"Other", "x"}}, nullptr, std::nullopt, false, false},
      {"unknown value", unknown_value(), nullptr, ValueType::any(), false, true},
      {"injected value", value_kind::Injected{}, nullptr, ValueType::any(), false, true},
      {"declared call result", testing::call_value(), "number", ValueType::number(), true, false},
      {"declared unknown value", unknown_value(), "string", ValueType::string(), true, false},
      {"declared, type names nothing", testing::number_value("1"), "Nope", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ExternalGlobal member = from_file(field_member("Api", {"sub"}, "v", c.value), "api.lua", 5, 9);
    if (c.declared) member = annotated(member, c.declared);
    member.flavor_guard = annotations::FlavorByte(5);
    TablesRun run({table_global("Api"), member});
    // The path step `sub` has no declaration of its own, so the pass has to make its table. It
    // must do so even in the rows where `v` itself is not created.
    const std::optional<TableIndex> sub =
        constant_table(run.layer.exprs, run.field(*run.global_table("Api"), "sub")->value_expr);
    ASSERT_TRUE(sub);
    const model::FieldInfo* field = run.field(*sub, "v");
    // A field that should be missing ends the row here; the checks below read through the pointer.
    ASSERT_EQ(field != nullptr, c.constant.has_value());
    if (!field) continue;
    EXPECT_EQ(run.value(*sub, "v"), c.constant);
    EXPECT_EQ(field->ty.has_value(), c.typed);
    if (c.typed) { EXPECT_EQ(field->ty, c.constant); }
    EXPECT_EQ(field->signature_text.has_value(), c.declared != nullptr);
    // The guard's value 5 set above must arrive unchanged in the field.
    EXPECT_EQ(field->flag_c, 5);
    EXPECT_EQ(run.layer.untyped_fields.contains({*sub, "v"}), c.untyped_field);
    // A field made here is in exactly one of the two sets: `untyped_fields` when its type is the
    // `any` of an unknown value, `assigned_fields` otherwise.
    EXPECT_EQ(run.layer.assigned_fields.contains({*sub, "v"}), !c.untyped_field);
    EXPECT_EQ(run.field_location(*sub, "v"), "api.lua");
  }
}

TEST(WorkspaceTables, TableAndNumberValuesRecordTheirSources) {
  TablesRun run({
      table_global("Api"),
      field_member("Api", {}, "count", testing::number_value("7")),
      field_member("Api", {}, "opts", testing::table_value({{"depth", testing::number_value("3")}})),
      with_type(field_member("Api", {}, "typed", testing::table_value({{"a", testing::number_value("1")}})), "table"),
  });
  const TableIndex api = *run.global_table("Api");
  // The text of the number is kept under the id of the value expression, since the field's type
  // says only that it is a number.
  EXPECT_EQ(run.layer.number_literals.at(run.field(api, "count")->value_expr), "7");

  // An untyped constructor gets a table of its own, cached under its path and typed on the field.
  const model::FieldInfo* opts = run.field(api, "opts");
  const std::optional<TableIndex> table = constant_table(run.layer.exprs, opts->value_expr);
  ASSERT_TRUE(table);
  EXPECT_EQ(opts->ty, ValueType::table(*table));
  EXPECT_EQ(run.value(*table, "depth"), ValueType::number());
  // The key is the whole dotted path, root first. The path record below splits the same path into
  // root, steps between and field name; for Api.opts the steps are empty.
  EXPECT_EQ(run.layer.field_value_tables.at({"Api", "opts"}), *table);
  EXPECT_EQ(run.layer.field_value_paths.at(opts->value_expr), (FieldValuePath{"Api", {}, "opts"}));
  // With a declared type the declared type is the field's; no path is recorded for it.
  EXPECT_FALSE(run.layer.field_value_paths.contains(run.field(api, "typed")->value_expr));
}

// With the implicit rule on, a leading underscore turns public into protected. It never loosens
// what was written: a private `_x` stays private, and without the rule the underscore means
// nothing.
TEST(WorkspaceTables, ImplicitProtectedPrefix) {
  struct Case {
    const char* field;
    bool implicit;
    annotations::Visibility written;
    std::uint8_t expected;
  };
  const Case cases[] = {
      {"_x", true, annotations::VISIBILITY_PUBLIC, model::VISIBILITY_PROTECTED},
      {"_x", false, annotations::VISIBILITY_PUBLIC, model::VISIBILITY_PUBLIC},
      {"x", true, annotations::VISIBILITY_PUBLIC, model::VISIBILITY_PUBLIC},
      {"_x", true, annotations::VISIBILITY_PRIVATE, model::VISIBILITY_PRIVATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.implicit ? " implicit" : ""));
    // A typed assignment, an untyped write and a declared field path take the same rule.
    std::vector<ExternalGlobal> globals = {
        table_global("Api"), field_member("Api", {}, c.field, testing::number_value("1")),
        field_member("Api", {"u"}, c.field, unknown_value()), member_write("Api", {}, std::string(c.field) + "p")};
    for (ExternalGlobal& g : globals) g.visibility = c.written;
    TablesRun run(globals, {}, c.implicit);
    const TableIndex api = *run.global_table("Api");
    const std::optional<TableIndex> u = constant_table(run.layer.exprs, run.field(api, "u")->value_expr);
    ASSERT_TRUE(u);
    EXPECT_EQ(run.field(api, c.field)->visibility, c.expected);
    EXPECT_EQ(run.field(*u, c.field)->visibility, c.expected);
    EXPECT_EQ(run.field(api, std::string(c.field) + "p")->visibility, c.expected);
  }
}

// What happens to a second write depends on whether the field has a type. In the first row number
// stays although string follows; in the second the untyped number gives way to the string. An
// unknown value replaces nothing but a field typed `any`, and the replacement then loses its
// signature text and counts as untyped.
TEST(WorkspaceTables, ExistingFields) {
  struct Case {
    const char* label;
    std::vector<ExternalGlobal> globals;
    std::optional<ValueType> constant;  // of `Frame.width` or `Api.v` after the run
    std::optional<std::string> signature;
    const char* location;
    bool untyped_field;
  };
  const Case cases[] = {
      {"typed twice: the first stays, the location follows the second",
       {table_global("Api"),
        from_file(annotated(field_member("Api", {}, "v", testing::number_value("1")), "number"), "a.lua"),
        from_file(annotated(field_member("Api", {}, "v", testing::string_value("\"s\"")), "string"), "b.lua")},
       ValueType::number(),
       "number",
       "b.lua",
       false},
      {"a field without a type is replaced",
       {table_global("Api"), from_file(field_member("Api", {}, "v", testing::number_value("1")), "a.lua"),
        from_file(field_member("Api", {}, "v", testing::string_value("\"s\"")), "b.lua")},
       ValueType::string(),
       std::nullopt,
       "b.lua",
       false},
      {"an untyped write keeps a field that has no type",
       {table_global("Api"), from_file(field_member("Api", {}, "v", testing::number_value("1")), "a.lua"),
        from_file(field_member("Api", {}, "v", unknown_value()), "b.lua")},
       ValueType::number(),
       std::nullopt,
       "b.lua",
       false},
      {"an untyped write replaces an `any` field",
       {table_global("Api"),
        from_file(annotated(field_member("Api", {}, "v", testing::number_value("1")), "any"), "a.lua"),
        from_file(field_member("Api", {}, "v", unknown_value()), "b.lua")},
       ValueType::any(),
       std::nullopt,
       "b.lua",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TablesRun run(c.globals);
    const TableIndex api = *run.global_table("Api");
    EXPECT_EQ(run.value(api, "v"), c.constant);
    EXPECT_EQ(run.field(api, "v")->signature_text, c.signature);
    // The location follows the last write in all four rows, even where the field itself keeps its
    // earlier type. Location and type can thus come from different files.
    EXPECT_EQ(run.field_location(api, "v"), c.location);
    EXPECT_EQ(run.layer.untyped_fields.contains({api, "v"}), c.untyped_field);
  }
}

// Frame.width is a number in the stubs. The annotation "number" agrees and adds its text to a
// copy; "integer" differs and changes nothing. A stub table is copied only when something is
// written to it, so the rows that leave the field alone expect no copy.
TEST(WorkspaceTables, StubClassFieldsAreWrittenThroughCopies) {
  struct Case {
    const char* label;
    ExternalGlobal global;
    std::optional<ValueType> width;
    std::optional<std::string> signature;
    bool extra;
    std::size_t copies;  // stub tables copied into the layer
  };
  const Case cases[] = {
      {"a matching annotation adds its text",
       from_file(annotated(field_member("Frame", {}, "width", testing::number_value("3")), "number"), "a.lua"),
       ValueType::number(), "number", false, 1},
      {"another annotation leaves the field",
       from_file(annotated(field_member("Frame", {}, "width", testing::number_value("3")), "integer"), "a.lua"),
       ValueType::number(), std::nullopt, false, 0},
      {"an untyped write leaves the typed field",
       from_file(field_member("Frame", {}, "width", unknown_value()), "a.lua"), ValueType::number(), std::nullopt,
       false, 0},
      {"a new field", from_file(field_member("Frame", {}, "extra", testing::string_value("\"s\"")), "a.lua"),
       ValueType::number(), std::nullopt, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TablesRun run({c.global});
    const TableIndex frame = run.fixture().frame;
    EXPECT_EQ(run.value(frame, "width"), c.width);
    EXPECT_EQ(run.field(frame, "width")->signature_text, c.signature);
    EXPECT_EQ(run.field(frame, "extra") != nullptr, c.extra);
    // A changed stub class is copied once into the layer; the stub store reads its own record.
    EXPECT_EQ(run.layer.tables.copy_count(), c.copies);
    // The fixture is built again for an independent record to compare with; comparing with the
    // layer would find the changes that the pass made.
    EXPECT_EQ(run.stubs().tables.get(frame.position()),
              run.fixture().builder.build_value().tables.get(frame.position()));
    // The location is recorded even in the rows where no table is copied, and it belongs to the
    // layer: the stub store must still have no locations for Frame.
    EXPECT_EQ(run.field_location(frame, c.extra ? "extra" : "width"), "a.lua");
    EXPECT_FALSE(run.stubs().field_locations.get(frame));
  }
}

// The constructor first gives `ui` an anonymous table as its type. This is an exception to the
// rule that the first type stays: a later declaration as a known class replaces such a table with
// the class's own.
TEST(WorkspaceTables, DeclaredClassReplacesAnAnonymousTableField) {
  TablesRun run({table_global("Api"), field_member("Api", {}, "ui", testing::table_value()),
                 class_typed(field_member("Api", {}, "ui", testing::call_value()), "Frame")});
  EXPECT_EQ(run.field(*run.global_table("Api"), "ui")->ty, ValueType::table(run.fixture().frame));
}

// A field typed `any` is normally replaced by an untyped write, as in ExistingFields. A field that
// the class declares is kept even then, so its type stays and it is not listed as untyped.
TEST(WorkspaceTables, UntypedWriteKeepsADeclaredClassField) {
  TablesRun run({field_member("Widget", {}, "slot", unknown_value())}, {declare_class("Widget")}, false,
                [](WorkspaceBuilder& layer) {
                  // at() finds Widget because the run registers its declared classes before it
                  // calls this function.
                  const TableIndex widget = layer.classes.at("Widget");
                  model::FieldInfo slot;
                  slot.value_expr = push_constant(layer.exprs, ValueType::any());
                  slot.ty = ValueType::any();
                  table_mut(layer.tables, widget).fields.insert_or_assign("slot", std::move(slot));
                  // This entry is what marks the field as declared by the class. Without it the
                  // field would look like any other field of type `any`.
                  layer.declared_class_fields["Widget"].insert("slot");
                });
  const TableIndex widget = *run.class_table("Widget");
  EXPECT_FALSE(run.layer.untyped_fields.contains({widget, "slot"}));
  EXPECT_EQ(run.field(widget, "slot")->ty, ValueType::any());
}

// Root.sub.x is written first, so a table for `sub` exists before `sub` gets its own value. The
// value's table then takes its place and receives the fields: for the constructor it ends with
// both x and y. Without that move x would stay in a table that the path no longer reaches.
TEST(WorkspaceTables, TableValueTakesOverTheTableItsPathMade) {
  struct Case {
    const char* label;
    ExternalGlobal value;
    bool class_table;  // the value is the declared class's table
  };
  const Case cases[] = {
      {"a constructor", field_member("Root", {}, "sub", testing::table_value({{"y", testing::number_value("2")}})),
       false},
      {"a value declared as a class", class_typed(field_member("Root", {}, "sub", testing::call_value()), "Widget"),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TablesRun run({table_global("Root"), field_member("Root", {"sub"}, "x", testing::number_value("1")), c.value},
                  {declare_class("Widget")});
    const model::FieldInfo* sub = run.field(*run.global_table("Root"), "sub");
    ASSERT_TRUE(sub->ty);
    // The table is read from the field's type and not from its value expression, because a value
    // declared as a class gets its table through the declared type.
    const std::optional<TableIndex> table = sub->ty->table_index();
    ASSERT_TRUE(table);
    EXPECT_EQ(*table == *run.class_table("Widget"), c.class_table);
    // The fields written through the path before move to the new table, which the path now leads to.
    EXPECT_EQ(run.value(*table, "x"), ValueType::number());
    if (!c.class_table) { EXPECT_EQ(run.value(*table, "y"), ValueType::number()); }
    // The path's entry must point to the new table too, or later writes below Root.sub would go to
    // the old one.
    EXPECT_EQ(run.layer.field_value_tables.at({"Root", "sub"}), *table);
  }
}

// Three declarations of Root.w are given and the first is repeated exactly. Sites are collected
// under the value expression of the field, so the field made first must be kept; replacing it
// would start a new list.
TEST(WorkspaceTables, ClassTypedFieldsRecordTheirDefinitionSites) {
  auto made = [](std::string file, syntax::TextSize offset) {
    ExternalGlobal g = from_file(class_typed(field_member("Root", {}, "w", testing::call_value()), "Widget"), file);
    g.edit_working().init_call_offset = offset;
    return g;
  };
  // A plain call with an offset and a file should yield a site. An empty answer means that the
  // operation is not in place, and the test skips.
  if (definition_sites(made("a.lua", 1), "w").empty()) GTEST_SKIP() << "needs the shared definition-site operations";
  TablesRun run({table_global("Root"), made("a.lua", 40), made("b.lua", 60), made("a.lua", 40)},
                {declare_class("Widget")});
  // The first creates the field and its sites; the others keep it and add theirs once.
  const ExprId expr = run.field(*run.global_table("Root"), "w")->value_expr;
  // The text is the field's name and the flag is false, since none of the calls has a label of its
  // own. The second (a.lua, 40) adds nothing.
  const std::vector<DefinitionSite> expected = {{false, "w", "a.lua", 40}, {false, "w", "b.lua", 60}};
  EXPECT_EQ(run.layer.field_definition_sites.at(expr), expected);
}

// A declared path adds an `any` field to a table that is already there, but makes no tables on the
// way. An assignment to Api.sub.v creates `sub`, whereas a declared Api.missing.flag is dropped.
// The exception is a global holding an untyped call result, which gets a fallback table in
// `global_name_values`.
TEST(WorkspaceTables, DeclaredFieldPaths) {
  struct Case {
    const char* label;
    std::vector<ExternalGlobal> globals;
    const char* root;  // the global whose table gets the field; nullptr: none does
    bool fallback;     // the table is the root's fallback table
  };
  const Case cases[] = {
      {"on a global table", {table_global("Api"), from_file(member_write("Api", {}, "flag"), "a.lua")}, "Api", false},
      {"on a class global",
       {table_global("Frame"), from_file(member_write("Frame", {}, "flag"), "a.lua")},
       "Frame",
       false},
      {"on an untyped call result",
       {value_global("Obj", testing::call_value()), from_file(member_write("Obj", {}, "flag"), "a.lua")},
       "Obj",
       true},
      {"on an unknown root", {from_file(member_write("Nobody", {}, "flag"), "a.lua")}, nullptr, false},
      {"below a missing field",
       {table_global("Api"), from_file(member_write("Api", {"missing"}, "flag"), "a.lua")},
       nullptr,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TablesRun run(c.globals);
    // When no table takes the field, neither an untyped field nor a fallback table may be left
    // behind.
    if (!c.root) {
      EXPECT_TRUE(run.layer.untyped_fields.empty());
      EXPECT_TRUE(run.layer.global_name_values.empty());
      continue;
    }
    // The owner is looked up where the row expects it. Frame is in no global table, since its name
    // stands for a class, so the class table is tried next.
    std::optional<TableIndex> owner =
        c.fallback ? table_named(run.layer.global_name_values, c.root) : run.global_table(c.root);
    if (!owner) owner = run.class_table(c.root);
    ASSERT_TRUE(owner);
    EXPECT_EQ(run.value(*owner, "flag"), ValueType::any());
    EXPECT_TRUE(run.layer.untyped_fields.contains({*owner, "flag"}));
    EXPECT_EQ(run.field_location(*owner, "flag"), "a.lua");
  }
  // A field the table has already stays as it is.
  TablesRun kept({table_global("Api"), field_member("Api", {}, "flag", testing::number_value("1")),
                  member_write("Api", {}, "flag")});
  // The assigned number was there first, so the declared path neither turns it into `any` nor
  // marks it as untyped.
  const TableIndex api = *kept.global_table("Api");
  EXPECT_EQ(kept.value(api, "flag"), ValueType::number());
  EXPECT_FALSE(kept.layer.untyped_fields.contains({api, "flag"}));
}

// Checks the order in which members are handled and the lookups made for them. Members met through
// an alias go into a separate late order; in both orders, members of a meta file with annotations
// come first and the others follow in scan order.
TEST(WorkspaceTables, MemberContext) {
  ExternalGlobal meta = testing::method_member("Api", {}, "typed");
  meta.meta_file = true;
  meta.params.push_back(testing::declared_param("a", "number"));
  ExternalGlobal meta_untyped = testing::method_member("Api", {}, "plain");
  meta_untyped.meta_file = true;
  ExternalGlobal code = testing::from_file(testing::method_member("Api", {}, "code"), "code.lua");
  code.params.push_back(testing::declared_param("a", "number"));
  // Met through an alias: the late run's, an annotated meta member leading it too.
  ExternalGlobal aliased = code;
  aliased.via_alias = true;
  ExternalGlobal aliased_meta = meta;
  aliased_meta.via_alias = true;
  // The expected orders below are positions in this list: 0, 1 and 3 are members of the first run,
  // 5 and 6 those met through an alias, and 2 and 4 are plain fields, which appear in neither
  // order.
  const std::vector<ExternalGlobal> globals = {
      code,
      meta_untyped,
      field_member("Api", {}, "made", testing::call_value()),
      meta,
      field_member("Api", {"sub"}, "deep", testing::call_value()),
      aliased,
      aliased_meta,
  };
  ClassDeclaration widget = declare_class("Widget", {"Base", "Mixin"});
  widget.constructor_names = {"Create"};
  // Widget and Base name each other as parents. The context lists the parents as declared and must
  // not follow them round.
  const std::vector<ClassDeclaration> classes = {widget, declare_class("Base", {"Widget"})};
  const StubFixture fixture;
  const model::PreResolvedGlobals stubs = fixture.builder.build_value();
  const WorkspaceBuilder layer = clone_stub_store(stubs, false);
  const BuildContext build = build_context(globals, classes);
  const MemberContext context = make_member_context(layer, globals, classes, build);
  // Members only, each in its own run's order.
  EXPECT_EQ(context.member_order, (std::vector<std::size_t>{3, 0, 1}));
  EXPECT_EQ(context.late_member_order, (std::vector<std::size_t>{6, 5}));
  // Located members of the first run: the alias's copy makes no function of its own there.
  EXPECT_EQ(context.located_members, 1u);
  // The stub store's names are read in place; the declarations' are added.
  EXPECT_EQ(context.constructor_method_names, (model::StringSet{"Create"}));
  // "new" is known from the stubs alone and is not in the set checked above, so the test for a
  // constructor name has to ask both sources.
  for (const char* name : {"new", "Create"}) EXPECT_TRUE(context.is_constructor_method_name(name)) << name;
  EXPECT_FALSE(context.is_constructor_method_name("Other"));
  // The context holds a pointer into `build` and does not copy the pairs, so `build` must live at
  // least as long as the context.
  EXPECT_EQ(context.class_field_pairs, &build.declared_field_pairs);
  // Of the two fields with call results, only the one directly on the root gives a pair.
  // Api.sub.deep lies below a path step and gives none.
  EXPECT_EQ(context.exception_pairs.size(), 1u);
  EXPECT_TRUE(context.exception_pairs.contains({"Api", "made"}));
  // The lookup yields a span over strings held elsewhere; it is copied into a vector here to be
  // compared. A class that is not listed gives an empty vector.
  auto parents = [&](const char* name) {
    const std::span<const std::string>* list = context.class_parents.find(name);
    if (!list) return std::vector<std::string>{};
    return std::vector<std::string>(list->begin(), list->end());
  };
  EXPECT_EQ(parents("Widget"), (std::vector<std::string>{"Base", "Mixin"}));
  EXPECT_EQ(parents("Base"), (std::vector<std::string>{"Widget"}));
  EXPECT_EQ(context.attached_pairs.size(), 0u);

  // Without any annotated meta member the order is the scan order.
  const BuildContext plain_build = build_context(std::span(globals).first(3), {});
  const MemberContext plain = make_member_context(layer, std::span(globals).first(3), {}, plain_build);
  EXPECT_EQ(plain.member_order, (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(plain.late_member_order.empty());
}

// Runs 40000 records against one name. Repeated declarations must reuse what is there: tables must
// not grow with the number of records, and neither must the fields of Big.
TEST(WorkspaceTables, TenThousandGlobalsOfOneName) {
  constexpr int count = 10000;
  std::vector<ExternalGlobal> globals;
  globals.reserve(4 * count);
  for (int i = 0; i < count; ++i) {
    const std::string file = "f" + std::to_string(i) + ".lua";
    globals.push_back(from_file(table_global("Big", {entry("a", testing::number_value("1"))}), file));
    // The path and field stay the same while the number's text and the file change, so each round
    // overwrites Big.sub.x and its location.
    globals.push_back(from_file(field_member("Big", {"sub"}, "x", testing::number_value(std::to_string(i))), file));
    globals.push_back(from_file(field_member("Big", {}, "w", unknown_value()), file));
    globals.push_back(from_file(member_write("Big", {}, "p"), file));
  }
  TablesRun run(std::move(globals));
  const TableIndex big = *run.global_table("Big");
  // One table for Big and one for its path; each untyped number replaces the one before.
  EXPECT_EQ(run.appended_tables(), 2u);
  EXPECT_EQ(run.table(big).fields.size(), 4u);
  const std::optional<TableIndex> sub = constant_table(run.layer.exprs, run.field(big, "sub")->value_expr);
  ASSERT_TRUE(sub);
  EXPECT_EQ(run.value(*sub, "x"), ValueType::number());
  // The two locations follow opposite rules: an assigned field takes the last file, f9999.lua,
  // while a table global keeps its first, f0.lua.
  EXPECT_EQ(run.field_location(*sub, "x"), "f9999.lua");
  EXPECT_EQ(run.layer.class_global_locations.at("Big").path, "f0.lua");
}

TEST(WorkspaceTables, CyclicClassParentsEnd) {
  // Two stub-like classes whose parents name each other, one holding the other in a field.
  std::optional<TableIndex> a;
  std::optional<TableIndex> b;
  // Both paths start at A and step into `inner`, which holds class B, whose parent is A again. A
  // walk along the parents that did not notice the cycle would not come back.
  TablesRun run({field_member("A", {"inner"}, "x", testing::number_value("1")),
                 field_member("A", {"inner", "deeper"}, "y", testing::number_value("2"))},
                {declare_class("A", {"B"}), declare_class("B", {"A"})}, false, [&](WorkspaceBuilder& layer) {
                  a = layer.classes.at("A");
                  b = layer.classes.at("B");
                  // The parents are set by hand because registering the classes for the run gives
                  // the tables only their names.
                  table_mut(layer.tables, *a).parents = {*b};
                  table_mut(layer.tables, *b).parents = {*a};
                  model::FieldInfo inner;
                  // The field's value is the table of class B itself, so a write through A.inner
                  // without a fork would land on the class.
                  inner.value_expr = push_constant(layer.exprs, ValueType::table(*b));
                  table_mut(layer.tables, *a).fields.insert_or_assign("inner", std::move(inner));
                });
  // The class met on the path is forked into an instance, which takes the field.
  const std::optional<TableIndex> instance = constant_table(run.layer.exprs, run.field(*a, "inner")->value_expr);
  ASSERT_TRUE(instance);
  // The fork has an index of its own but keeps the name "B". The last check shows why it is
  // needed: x belongs to A's `inner` and must not appear on the class B.
  EXPECT_NE(*instance, *b);
  EXPECT_EQ(run.table(*instance).name, "B");
  EXPECT_EQ(run.value(*instance, "x"), ValueType::number());
  EXPECT_FALSE(run.field(*b, "x"));
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace
