// The value members of global tables: call results, field references, the add-on namespace's
// fields as roots, and every still open member.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/global_symbol_passes.hpp"
#include "stub_symbols.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::ExternalGlobal;
using core::ValueType;
using testing::add_class;
using testing::add_global_table;
using testing::add_constant_field;
using testing::run_global_symbols;
using testing::field_of;
using testing::field_constant;
using testing::function_global;
using testing::typed;
using testing::call_of;
using testing::reference_to;
using testing::from_file;
using testing::number_value;
using testing::string_value;
using testing::table_value;
using testing::field_member;
using testing::type;

// The members built here share one file name and one pair of offsets. The tests can therefore ask
// whether a field has a location, but not which write supplied it.
ExternalGlobal value_member(std::string root, std::vector<std::string> path, std::string name, annotations::FieldValueKind value) {
  return from_file(field_member(std::move(root), std::move(path), std::move(name), std::move(value)), "m.lua", 10, 20);
}

// A table with no located fields gives a null map, so a missing map and a missing name both come
// out as false.
bool field_located(const model::PreResolvedGlobals& store, TableIndex table, std::string_view name) {
  const model::StringMap<core::ExternalLocation>* fields = store.field_locations.get(table);
  return fields && fields->contains(name);
}

// The key is the table index together with the field name, so the same name recorded for another
// table does not match.
bool pair_recorded(const DeclaredFieldSet& set, TableIndex table, std::string name) { return set.contains({table, name}); }

// Writes call results over absent, open and concrete fields. A class can come from the class name
// given with the call, from the member's own name when it equals a class name, or from the
// callee's return type.
TEST(ValueMembers, CallValuedMembers) {
  StubStoreBuilder b;
  const TableIndex widget = add_class(b, "Widget");
  const TableIndex root = add_global_table(b, "Root");
  const TableIndex ns = add_global_table(b, "__addon_ns__");
  // `count` and `fixed` both start concrete, but `count` alone is entered in declared_fields
  // beforehand. That entry makes the difference checked at the end: `count` gets a location and
  // `fixed` does not.
  add_constant_field(b, root, "count", ValueType::number(), ValueType::number());
  b.declared_fields.insert({root, "count"});
  add_constant_field(b, root, "fixed", ValueType::string(), ValueType::string());
  // Both the value and the declared type are `any`, so the field still counts as open and a call
  // may replace it.
  add_constant_field(b, root, "open", ValueType::any(), ValueType::any());
  const TableIndex nested = push_table(b.store.tables, {});
  add_constant_field(b, root, "frame", ValueType::table(nested));
  // The table step walked Root.frame for the member below it.
  b.path_tables.insert_or_assign({"Root", "frame"}, nested);

  // `MakeWidget` has a return type and `Bare` has none. With `Bare`, a resulting class must come
  // from the write itself: `named` passes "Widget" with the call, while the member called `Widget`
  // passes nothing and matches by its name.
  const std::vector<ExternalGlobal> globals = {
      typed(function_global("MakeWidget"), "Widget"),
      function_global("Bare"),
      value_member("Root", {}, "plain", call_of({"Bare"})),
      value_member("Root", {}, "named", call_of({"Bare"}, "Widget")),
      value_member("Root", {}, "Widget", call_of({"Bare"})),
      value_member("Root", {}, "count", call_of({"Bare"})),
      value_member("Root", {}, "fixed", call_of({"MakeWidget"})),
      value_member("Root", {}, "open", call_of({"Bare"}, "Widget")),
      typed(value_member("Root", {}, "typed", call_of({"Bare"})), "number"),
      typed(value_member("Root", {}, "unknown", call_of({"Bare"})), "NoSuchType"),
      value_member("Root", {}, "frame", call_of({"Bare"}, "Widget")),
      value_member("Root", {"frame"}, "inner", number_value("1")),
      value_member("__addon_ns__", {}, "sub", call_of({"Bare"})),
      value_member("sub", {}, "v", number_value("2")),
  };
  // `sub` is used as a root by the last member although no global table of that name was added. It
  // can resolve only after the run has made a table for `__addon_ns__.sub`.
  run_global_symbols(b, globals);
  const model::PreResolvedGlobals& store = b.store;

  // `constant` is the type held by the field's value expression and `declared` is the field's own
  // `ty`. They are checked apart because a call result may fill the first and leave the second
  // empty.
  struct Expected {
    const char* field;
    std::optional<ValueType> constant;
    std::optional<ValueType> declared;
  };
  // `open` began as `any` in both places and ends with Widget's table as its value and no declared
  // type, so the old declaration is dropped with the old value. `typed` takes `number` from its
  // declaration in both places, although the call alone would give a table.
  for (const Expected& e : std::vector<Expected>{{"plain", ValueType::table(), std::nullopt},
                                                 {"named", ValueType::table(widget), std::nullopt},
                                                 {"Widget", ValueType::table(widget), std::nullopt},
                                                 {"count", ValueType::number(), ValueType::number()},
                                                 {"fixed", ValueType::string(), ValueType::string()},
                                                 {"open", ValueType::table(widget), std::nullopt},
                                                 {"typed", ValueType::number(), ValueType::number()}}) {
    SCOPED_TRACE(e.field);
    // The lookup is asserted first because the field pointer is dereferenced two lines below.
    ASSERT_TRUE(field_of(store, root, e.field));
    EXPECT_EQ(field_constant(store, root, e.field), e.constant);
    EXPECT_EQ(field_of(store, root, e.field)->ty, e.declared);
  }
  // A declared type that names nothing known stops the write altogether. The field is not created
  // as a plain table, which is what the same call gives for `plain`.
  EXPECT_FALSE(field_of(store, root, "unknown"));
  // These four were created or replaced by the call step, so both pair sets, the weak flag and the
  // location must agree for them.
  for (const char* name : {"plain", "named", "open", "typed"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(pair_recorded(b.declared_fields, root, name));
    EXPECT_TRUE(pair_recorded(b.reference_fields, root, name));
    EXPECT_TRUE(field_of(store, root, name)->weak);
    EXPECT_TRUE(field_located(store, root, name));
  }
  // A declared field the call cannot type stays, located; a settled one stays unlocated.
  EXPECT_TRUE(field_located(store, root, "count"));
  // `count` was in declared_fields before the run, yet a call that leaves its type alone must not
  // add it to reference_fields.
  EXPECT_FALSE(pair_recorded(b.reference_fields, root, "count"));
  EXPECT_FALSE(field_located(store, root, "fixed"));

  // Members declared below a call result keep its table, which takes the call's class.
  EXPECT_TRUE(pair_recorded(b.call_rooted_members, root, "frame"));
  // The field must go on pointing at `nested`. Swapping in Widget's own table would lose `inner`,
  // which is written on `nested`.
  EXPECT_EQ(field_constant(store, root, "frame"), ValueType::table(nested));
  EXPECT_EQ(field_of(store, root, "frame")->ty, ValueType::table(nested));
  // The class is applied to the existing table by setting its name and its parent, so its index
  // stays the same and references to it remain good.
  EXPECT_EQ(store.tables.get(nested.position()).name, "Widget");
  EXPECT_EQ(store.tables.get(nested.position()).parents, (std::vector<TableIndex>{widget}));
  EXPECT_TRUE(field_of(store, nested, "inner"));

  // An untyped call result in the add-on namespace gets a table of its own, which becomes a root.
  const std::optional<ValueType> sub = field_constant(store, ns, "sub");
  // Both optionals are checked because the next line dereferences the table index.
  ASSERT_TRUE(sub && sub->table_index());
  const TableIndex sub_table = *sub->table_index();
  // `Bare` supplies no class, so the new table is marked open and can accept members such as `v`.
  EXPECT_TRUE(store.tables.get(sub_table.position()).open_shape);
  // One table index is registered twice: under its path in the namespace and under the bare name
  // `sub` as a global table. The second entry is what lets the member with root `sub` land on it.
  EXPECT_EQ(b.path_tables.at({"__addon_ns__", "sub"}), sub_table);
  EXPECT_EQ(b.global_tables.at("sub"), sub_table);
  EXPECT_EQ(field_constant(store, sub_table, "v"), ValueType::number());
}


// Here the class comes solely from the return type of `MakeWidget`, as neither call names a class.
// It covers a field made from nothing and a field whose table already has a member below it.
TEST(ValueMembers, CallResultsTakeTheCalleesReturnType) {
  StubStoreBuilder b;
  const TableIndex widget = add_class(b, "Widget");
  const TableIndex root = add_global_table(b, "Root");
  const TableIndex nested = push_table(b.store.tables, {});
  add_constant_field(b, root, "frame", ValueType::table(nested));
  // The table step walked Root.frame for the member below it.
  b.path_tables.insert_or_assign({"Root", "frame"}, nested);
  run_global_symbols(b, {typed(function_global("MakeWidget"), "Widget"), value_member("Root", {}, "made", call_of({"MakeWidget"})),
                         value_member("Root", {}, "frame", call_of({"MakeWidget"})),
                         value_member("Root", {"frame"}, "inner", number_value("1"))});
  // With no earlier table to keep, `made` points directly at Widget's table, whereas `frame` keeps
  // `nested` and gives it the class name.
  EXPECT_EQ(field_constant(b.store, root, "made"), ValueType::table(widget));
  EXPECT_TRUE(pair_recorded(b.declared_fields, root, "made"));
  EXPECT_TRUE(pair_recorded(b.reference_fields, root, "made"));
  EXPECT_EQ(b.store.tables.get(nested.position()).name, "Widget");
}

// Follows dotted references to the type of their last field. The type is copied into the new
// field's value, and a path that cannot be walked to its end creates nothing.
TEST(ValueMembers, FieldReferenceMembers) {
  StubStoreBuilder b;
  const TableIndex root = add_global_table(b, "Root");
  const TableIndex other = add_global_table(b, "Other");
  const TableIndex inner = push_table(b.store.tables, {});
  add_constant_field(b, other, "b", ValueType::table(inner));
  // The value is `any` and only the declared type is concrete, so `Root.c` can become a string
  // only if the lookup takes the declared type into account. `d` is the opposite case, typed by
  // its value.
  add_constant_field(b, inner, "c", ValueType::any(), ValueType::string());
  add_constant_field(b, inner, "d", ValueType::number());
  const TableIndex util = push_table(b.store.tables, {});
  add_constant_field(b, util, "flag", ValueType::boolean());
  // `Util` is registered as a path below the add-on namespace and not as a global table, so the
  // reference `Util.flag` has to find its first segment there.
  b.path_tables.insert_or_assign({"__addon_ns__", "Util"}, util);
  add_constant_field(b, root, "settled", ValueType::string(), ValueType::string());

  // `Other.b.c` goes from Other through `b` to the table `inner` and reads `c`. The failing paths
  // differ in where they stop: `whole` has no field segment, `missing` names an absent field,
  // `through` tries to step below the number `d`, and `empty` has no segments.
  const std::vector<ExternalGlobal> globals = {
      value_member("Root", {}, "c", reference_to({"Other", "b", "c"})),
      value_member("Root", {}, "d", reference_to({"Other", "b", "d"})),
      value_member("Root", {}, "flag", reference_to({"Util", "flag"})),
      value_member("Root", {}, "whole", reference_to({"Other"})),
      value_member("Root", {}, "missing", reference_to({"Other", "b", "zz"})),
      value_member("Root", {}, "through", reference_to({"Other", "b", "d", "e"})),
      value_member("Root", {}, "settled", reference_to({"Other", "b", "d"})),
      value_member("Root", {}, "empty", reference_to({})),
  };
  run_global_symbols(b, globals);
  const model::PreResolvedGlobals& store = b.store;
  EXPECT_EQ(field_constant(store, root, "c"), ValueType::string());
  // The referenced type is not treated as a declaration, so `ty` stays empty even though
  // `Other.b.c` itself declares a string.
  EXPECT_EQ(field_of(store, root, "c")->ty, std::nullopt);
  EXPECT_EQ(field_constant(store, root, "d"), ValueType::number());
  EXPECT_EQ(field_constant(store, root, "flag"), ValueType::boolean());
  // A reference adds its pair to declared_fields and not to reference_fields. Call results differ:
  // they enter both sets.
  EXPECT_TRUE(pair_recorded(b.declared_fields, root, "c"));
  EXPECT_FALSE(pair_recorded(b.reference_fields, root, "c"));
  EXPECT_TRUE(field_located(store, root, "c"));
  for (const char* name : {"whole", "missing", "through", "empty"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(field_of(store, root, name));
  }
  // `settled` was already a concrete string, so the number found at `Other.b.d` must not replace
  // it, and the skipped write leaves no location either.
  EXPECT_EQ(field_constant(store, root, "settled"), ValueType::string());
  EXPECT_FALSE(field_located(store, root, "settled"));
}

// Covers the members that are neither calls nor references. The declared type is preferred over
// the literal's type, and existing fields are replaced only while they are open.
TEST(ValueMembers, OpenMembersTypedByDeclarationOrValue) {
  StubStoreBuilder b;
  const TableIndex root = add_global_table(b, "Root");
  // Built by hand because it needs a signature text. An `any` that somebody wrote out is a
  // decision and must survive the literal `1` assigned below, unlike an `any` with no text.
  model::FieldInfo annotated;
  annotated.value_expr = push_constant(b.store.exprs, ValueType::any());
  annotated.ty = ValueType::any();
  annotated.signature_text = "any";
  table_mut(b.store.tables, root).fields.insert_or_assign("annotated", annotated);
  add_constant_field(b, root, "bare", ValueType::table(), ValueType::table());

  // The declared type and the literal disagree on purpose: `string` against `5`. The annotation
  // flag marks the type as written in the source, which is what puts its text in the field's
  // signature; `untexted` has the same type without the flag.
  ExternalGlobal declared = typed(value_member("Root", {}, "declared", number_value("5")), "string");
  declared.has_type_annotation = true;
  ExternalGlobal hidden = value_member("Root", {}, "hidden", string_value("\"x\""));
  hidden.visibility = annotations::VISIBILITY_PRIVATE;
  const std::vector<ExternalGlobal> globals = {
      value_member("Root", {}, "n", number_value("5")),
      declared,
      typed(value_member("Root", {}, "untexted", number_value("6")), "string"),
      value_member("Root", {}, "t", table_value({{"k", number_value("1")}})),
      value_member("Root", {}, "fn", annotations::value_kind::Function{}),
      value_member("Root", {}, "flag", annotations::value_kind::Boolean{}),
      value_member("Root", {}, "none", annotations::value_kind::Nil{}),
      value_member("Root", {}, "ref", annotations::value_kind::Unknown{}),
      value_member("Root", {}, "injected", annotations::value_kind::Injected{}),
      value_member("Root", {}, "annotated", number_value("1")),
      value_member("Root", {}, "bare", number_value("1")),
      value_member("Root", {"a", "b"}, "deep", annotations::value_kind::Boolean{}),
      value_member("Root", {"a", "b"}, "tbl", table_value()),
      hidden,
  };
  run_global_symbols(b, globals);
  const model::PreResolvedGlobals& store = b.store;

  const model::FieldInfo& n = *field_of(store, root, "n");
  EXPECT_EQ(field_constant(store, root, "n"), ValueType::number());
  EXPECT_EQ(n.ty, std::nullopt);
  // Number literals are kept as source text, keyed by the field's value expression.
  EXPECT_EQ(store.number_literals.at(n.value_expr), "5");
  const model::FieldInfo& s = *field_of(store, root, "declared");
  EXPECT_EQ(field_constant(store, root, "declared"), ValueType::string());
  EXPECT_EQ(s.ty, ValueType::string());
  EXPECT_EQ(s.signature_text, "string");
  // The declaration decides the type, but the literal's text is still recorded. This string field
  // therefore has "5" as its number text.
  EXPECT_EQ(store.number_literals.at(s.value_expr), "5");
  EXPECT_EQ(field_of(store, root, "untexted")->signature_text, std::nullopt);

  const std::optional<ValueType> t = field_constant(store, root, "t");
  ASSERT_TRUE(t && t->table_index());
  // The constructor's entries become fields of the new table, and that same table is cached under
  // the path pair of Root and `t`.
  EXPECT_TRUE(field_of(store, *t->table_index(), "k"));
  EXPECT_EQ(b.path_tables.at({"Root", "t"}), *t->table_index());
  EXPECT_EQ(field_constant(store, root, "fn"), ValueType::function());
  EXPECT_EQ(field_constant(store, root, "flag"), ValueType::boolean());
  EXPECT_EQ(field_constant(store, root, "none"), ValueType::nil());
  // Unknown and injected values give no type to store, so no field appears for either of them.
  EXPECT_FALSE(field_of(store, root, "ref"));
  EXPECT_FALSE(field_of(store, root, "injected"));
  EXPECT_EQ(field_of(store, root, "annotated")->signature_text, "any");
  EXPECT_FALSE(field_located(store, root, "annotated"));
  // A table placeholder without an id is still open.
  EXPECT_EQ(field_constant(store, root, "bare"), ValueType::number());
  EXPECT_EQ(field_of(store, root, "hidden")->visibility, model::VISIBILITY_PRIVATE);
  EXPECT_EQ(field_of(store, root, "n")->visibility, model::VISIBILITY_PUBLIC);

  // Members below a path get the tables on the way; a table value is cached under the owner's path.
  const TableIndex a = b.path_tables.at({"Root", "a"});
  // The owner half of a path key is the full dotted path so far. For `Root.a.b` the keys are
  // ("Root", "a") and then ("Root.a", "b"), so a `b` under another owner cannot collide.
  const TableIndex ab = b.path_tables.at({"Root.a", "b"});
  EXPECT_EQ(field_constant(store, root, "a"), ValueType::table(a));
  EXPECT_EQ(field_constant(store, ab, "deep"), ValueType::boolean());
  EXPECT_TRUE(b.path_tables.contains({"Root.a.b", "tbl"}));
  // Pass 9 records no declared or referenced pairs.
  EXPECT_FALSE(pair_recorded(b.declared_fields, root, "n"));
  EXPECT_FALSE(pair_recorded(b.reference_fields, root, "n"));
}

// A field declared by an instance's class must not be duplicated on the instance, or the copy
// would hide the class's declaration.
TEST(ValueMembers, InheritedMembersOfInstancesAreSkipped) {
  StubStoreBuilder b;
  const TableIndex widget = add_class(b, "Widget");
  add_constant_field(b, widget, "w", ValueType::number(), ValueType::number());
  // The class's declared names are looked up by class name, so the instance needs the name
  // "Widget" as well as the parent link to be recognised.
  b.store.declared_class_fields.write()["Widget"].insert("w");
  model::TableInfo instance;
  instance.name = "Widget";
  instance.parents = {widget};
  const TableIndex inst = add_global_table(b, "Inst", instance);
  const TableIndex lib = add_global_table(b, "Lib");
  add_constant_field(b, lib, "n", ValueType::number(), ValueType::number());
  // `w` is written once by a call, once by a reference and once by a literal, so the skip is
  // exercised for the three kinds of value. `own` shows that the skip goes by field name and does
  // not shut out the whole instance.
  run_global_symbols(b, {typed(function_global("Make"), "number"), value_member("Inst", {}, "w", call_of({"Make"})),
                         value_member("Inst", {}, "w", reference_to({"Lib", "n"})), value_member("Inst", {}, "w", number_value("1")),
                         value_member("Inst", {}, "own", number_value("1"))});
  EXPECT_FALSE(field_of(b.store, inst, "w"));
  EXPECT_TRUE(field_of(b.store, inst, "own"));
}

// Guards against lookups that fail on deep paths or never end on cyclic tables and cyclic class
// parents.
TEST(ValueMembers, LongPathsAndCycles) {
  StubStoreBuilder b;
  const TableIndex root = add_global_table(b, "Root");
  // A table whose field leads back to itself, and two classes naming each other as parents.
  const TableIndex loop = add_global_table(b, "Loop");
  add_constant_field(b, loop, "next", ValueType::table(loop));
  add_constant_field(b, loop, "val", ValueType::number(), ValueType::number());
  const TableIndex a = add_class(b, "A");
  const TableIndex c = add_class(b, "C");
  // A parent search starting at either class comes back to it, so the search must end by itself
  // when the field is not found.
  table_mut(b.store.tables, a).parents = {c};
  table_mut(b.store.tables, c).parents = {a};
  model::TableInfo instance;
  instance.name = "A";
  instance.parents = {a, c};
  const TableIndex inst = add_global_table(b, "Inst", instance);

  std::vector<std::string> long_path;
  // Makes 99 segments, `p1` to `p99`, so the path walk has to create 99 nested tables before it
  // can place `m`.
  for (int i = 1; i < 100; ++i) long_path.push_back("p" + std::to_string(i));
  std::vector<std::string> loop_ref = {"Loop"};
  // The finished reference has 52 segments: `Loop`, fifty times `next`, then `val`. The fifty
  // steps lead back to the same table, so revisiting a table must not be taken for a failure.
  for (int i = 0; i < 50; ++i) loop_ref.push_back("next");
  loop_ref.push_back("val");
  const std::vector<ExternalGlobal> globals = {
      value_member("Root", long_path, "m", number_value("1")),
      value_member("Loop", {"next", "next", "next"}, "x", number_value("1")),
      value_member("Root", {}, "looped", reference_to(loop_ref)),
      value_member("Inst", {}, "x", number_value("1")),
      value_member("Inst", {}, "y", call_of({"Nothing"})),
  };
  // Three `next` steps from Loop end at Loop again, so the member `x` belongs on Loop itself and
  // no new tables are needed for it.
  run_global_symbols(b, globals);
  const model::PreResolvedGlobals& store = b.store;

  std::string owner = "Root";
  TableIndex current = root;
  // Rebuilds the keys as the walk made them: ("Root", "p1"), then ("Root.p1", "p2"), and so on.
  // `at` throws if a step was not cached, and `current` ends as the table of `p99`.
  for (const std::string& segment : long_path) {
    current = b.path_tables.at({owner, segment});
    owner += "." + segment;
  }
  EXPECT_EQ(field_constant(store, current, "m"), ValueType::number());
  EXPECT_TRUE(field_located(store, current, "m"));
  EXPECT_EQ(field_constant(store, loop, "x"), ValueType::number());
  EXPECT_EQ(field_constant(store, root, "looped"), ValueType::number());
  // Neither class in the parent cycle has `x` or `y`, so both fields are created on the instance.
  // `Nothing` names no known function, and its result is a plain table.
  EXPECT_EQ(field_constant(store, inst, "x"), ValueType::number());
  EXPECT_EQ(field_constant(store, inst, "y"), ValueType::table());
}

}  // namespace
}  // namespace orvane::engine::pre_globals
