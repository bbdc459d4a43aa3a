// Table bodies, value members and reference members of the stub store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declared_tables_run.hpp"

namespace orvane::engine::pre_globals {
namespace {

using annotations::ExternalGlobal;
using annotations::FieldValueKind;
using core::ValueType;
using testing::declare_class;
using testing::entry;
using testing::field_member;
using testing::from_file;
using testing::run_declared_tables;
using testing::table_global;
using testing::with_type;

// The two value kinds the tests use for a member whose value is a bare reference: this one becomes
// `any` when its name matches nothing, the callable one an intersection of function and table.
FieldValueKind reference() { return annotations::value_kind::Unknown{}; }
FieldValueKind callable_reference() { return annotations::value_kind::Injected{}; }

// Covers table globals built by more than one constructor. `Api` gets `a` from the first and `b`
// from the second, while the second `a`, a number, is dropped.
TEST(TableBodies, EveryConstructorOfATableGlobalFillsItsTable) {
  ExternalGlobal first = from_file(table_global("Api", {entry("a", testing::string_value("\"x\""))}), "api.lua");
  // The range is set on the first constructor's entry alone, so the start of 7 read below shows
  // that a field's location comes from the key of the entry that made it.
  first.edit_working().table_fields.front().key_range = {7, 8};
  const std::vector<ExternalGlobal> globals = {
      first,
      table_global("Api", {entry("b", testing::number_value("2")), entry("a", testing::number_value("3"))}),
      table_global("Widget", {entry("c", testing::number_value("4"))}),
  };
  const testing::DeclaredRun run = run_declared_tables(globals, {declare_class("Widget")});
  const TableIndex api = run.global_id("Api");
  const model::PreResolvedGlobals& store = run.store();
  // The first entry of a name wins; later constructors add what is missing.
  EXPECT_EQ(run.value(api, "a"), ValueType::string());
  // Literals are stored apart from the types, keyed by the field's value expression. The scanned
  // text is "x" with its quotes; the stored literal is without them.
  EXPECT_EQ(store.string_literals.at(run.field(api, "a")->value_expr), "x");
  EXPECT_EQ(store.number_literals.at(run.field(api, "b")->value_expr), "2");
  EXPECT_TRUE(run.builder.declared_fields.contains({api, "a"}));
  EXPECT_TRUE(run.builder.declared_fields.contains({api, "b"}));
  EXPECT_EQ(store.field_locations.get(api)->at("a").start, 7u);
  // A table global of a class holds the class and is not filled.
  EXPECT_FALSE(run.field(run.class_id("Widget"), "c"));
}

// Each case builds a fresh store with the single member `Api.sub._v`. A declared type decides over
// the value, so a call declared `number` gives a number field. With no usable type, as for an
// undeclared call or the unresolved `Nope`, no field is made.
TEST(TableBodies, NewValueMembersByValueAndDeclaredType) {
  struct Case {
    const char* name;
    FieldValueKind value;
    const char* declared;  // nullptr: none
    std::optional<ValueType> constant;  // none: no field
    bool typed_field;
  };
  const Case cases[] = {
      {"string", testing::string_value("\"s\""), nullptr, ValueType::string(), false},
      {"number", testing::number_value("42"), nullptr, ValueType::number(), false},
      {"boolean", annotations::value_kind::Boolean{}, nullptr, ValueType::boolean(), false},
      {"nil", annotations::value_kind::Nil{}, nullptr, ValueType::nil(), false},
      {"function", annotations::value_kind::Function{}, nullptr, ValueType::function(), false},
      {"call result", testing::call_value(), nullptr, std::nullopt, false},
      {"field reference", annotations::value_kind::FieldRef{{"Other", "x"}}, nullptr, std::nullopt, false},
      {"declared", testing::call_value(), "number", ValueType::number(), true},
      {"declared reference", reference(), "string", ValueType::string(), true},
      {"declared, unknown type", testing::number_value("1"), "Nope", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExternalGlobal member = from_file(field_member("Api", {"sub"}, "_v", c.value), "api.lua", 5, 9);
    if (c.declared) member = with_type(member, c.declared);
    // The flag is set in every case, also where no type text is given, so the signature text
    // expected below has to come from the text and not from the flag.
    member.has_type_annotation = true;
    member.flavor_guard = annotations::FlavorByte(5);
    const testing::DeclaredRun run = run_declared_tables({table_global("Api"), member});
    const std::optional<TableIndex> sub = run.walk(run.global_id("Api"), {"sub"});
    // Nothing but the member's path mentions `sub`, so its table must be made on the way, even in
    // the cases where the member itself leaves no field.
    ASSERT_TRUE(sub);
    const model::FieldInfo* field = run.field(*sub, "_v");
    // A fatal assertion returns from the whole test, so the cases after a failing one are not run.
    ASSERT_EQ(field != nullptr, c.constant.has_value());
    if (!field) continue;
    EXPECT_EQ(run.value(*sub, "_v"), c.constant);
    // A type inferred from the value stays in the constant only. For "number" the constant is a
    // number and `ty` is empty; for "declared" both are numbers.
    EXPECT_EQ(field->ty, c.typed_field ? c.constant : std::nullopt);
    EXPECT_EQ(field->signature_text, c.declared ? std::optional<std::string>(c.declared) : std::nullopt);
    // No implicit protection in the stub build; the flavor byte is copied.
    EXPECT_EQ(field->visibility, model::VISIBILITY_PUBLIC);
    EXPECT_EQ(field->flag_c, 5u);
    EXPECT_TRUE(field->weak);
    EXPECT_TRUE(run.builder.declared_fields.contains({*sub, "_v"}));
    EXPECT_EQ(run.store().field_locations.get(*sub)->at("_v").start, 5u);
    const auto literal = run.store().number_literals.find(field->value_expr);
    // Only a number taken from its own literal has literal text; "declared" is a number too, but
    // its value is a call. The check goes by the case's name, so renaming that case breaks it. The
    // string_view makes this a comparison of text rather than of pointers.
    EXPECT_EQ(literal != run.store().number_literals.end(), std::string_view(c.name) == "number");
  }
}

// Every member here meets a field that already exists, made either by a constructor of `Api` or by
// the class declaration `Cfg`. The outcome depends on what the old field knows and what the member
// adds.
TEST(TableBodies, ExistingFieldsStayOrYield) {
  annotations::ClassDeclaration cfg =
      declare_class("Cfg", {}, {{"size", "number"}, {"loose", "any"}, {"shape", "{x: number}"}});
  ExternalGlobal size = with_type(field_member("Cfg", {}, "size", testing::number_value("5")), "number");
  size.has_type_annotation = true;
  const std::vector<ExternalGlobal> globals = {
      table_global("Api", {entry("d", testing::number_value("1")), entry("e", testing::number_value("1"))}),
      field_member("Api", {}, "d", testing::string_value("\"s\"")),
      field_member("Api", {}, "e", testing::call_value()),
      size,
      field_member("Cfg", {}, "loose", testing::string_value("\"s\"")),
      with_type(field_member("Cfg", {}, "shape", annotations::value_kind::Table{}), "Cfg"),
  };
  const testing::DeclaredRun run = run_declared_tables(globals, {cfg});
  const TableIndex api = run.global_id("Api");
  const TableIndex cls = run.class_id("Cfg");
  // A constructor's field yields to a member that gives a type, not to a call result.
  EXPECT_EQ(run.value(api, "d"), ValueType::string());
  // The call result has no type to offer, so replacing the field would lose the number the
  // constructor gave.
  EXPECT_EQ(run.value(api, "e"), ValueType::number());
  // A declared field keeps its value and takes the member's literal and type text.
  const model::FieldInfo& kept = *run.field(cls, "size");
  EXPECT_EQ(kept.ty, ValueType::number());
  // The class declaration supplies only the type `number`, so the text 5 can only have come from
  // the member's value.
  EXPECT_EQ(run.store().number_literals.at(kept.value_expr), "5");
  EXPECT_EQ(kept.signature_text, "number");
  // An `any` field, and an anonymous table where the member names a class, yield.
  EXPECT_EQ(run.value(cls, "loose"), ValueType::string());
  // The declaration gives `shape` an anonymous table with `x`, and the member is typed `Cfg`. The
  // named class wins, so the field ends up pointing at the very class that holds it.
  EXPECT_EQ(run.field(cls, "shape")->ty, ValueType::table(cls));
}

// The order of the globals matters. The member `R.x.y` first makes a table for `x`, the
// constructor with `b` is merged into it beside `y`, and the later one with `c` is ignored. This
// differs from constructors of a table global itself, where later ones still add missing fields.
TEST(TableBodies, NestedConstructorsMergeOncePerTable) {
  const std::vector<ExternalGlobal> globals = {
      table_global("R"),
      field_member("R", {"x"}, "y", testing::number_value("1")),
      field_member("R", {}, "x", testing::table_value({{"b", testing::number_value("2")}})),
      field_member("R", {}, "x", testing::table_value({{"c", testing::number_value("3")}})),
  };
  const testing::DeclaredRun run = run_declared_tables(globals);
  const std::optional<TableIndex> x = run.walk(run.global_id("R"), {"x"});
  ASSERT_TRUE(x);
  EXPECT_TRUE(run.field(*x, "y"));
  EXPECT_TRUE(run.field(*x, "b"));
  EXPECT_FALSE(run.field(*x, "c"));
  // Merging a constructor gives `x` a table but no declared type.
  EXPECT_FALSE(run.field(run.global_id("R"), "x")->ty);
}

// A reference member is resolved by its own name: `Frame` finds the class, `Cached` finds the
// table in the addon namespace, and `plain` finds neither and becomes `any`.
TEST(TableBodies, ReferenceMembers) {
  const std::vector<ExternalGlobal> globals = {
      table_global("R", {entry("kept", testing::number_value("1"))}),
      testing::method_of("__addon_ns__", {"Cached", "deep"}, "Run"),
      field_member("R", {}, "Frame", reference()),
      field_member("R", {}, "Cached", reference()),
      field_member("R", {}, "plain", reference()),
      field_member("R", {}, "callable", callable_reference()),
      field_member("R", {}, "kept", reference()),
      field_member("Cfg", {}, "loose", reference()),
  };
  const testing::DeclaredRun run =
      run_declared_tables(globals, {declare_class("Frame"), declare_class("Cfg", {}, {{"loose", "any"}})});
  const TableIndex r = run.global_id("R");
  const TableIndex cfg = run.class_id("Cfg");
  const std::optional<TableIndex> cached = run.walk(*run.store().addon_table_idx, {"Cached"});
  ASSERT_TRUE(cached);
  EXPECT_EQ(run.value(r, "Frame"), ValueType::table(run.class_id("Frame")));
  EXPECT_EQ(run.value(r, "Cached"), ValueType::table(*cached));
  EXPECT_EQ(run.value(r, "plain"), ValueType::any());
  EXPECT_EQ(run.value(r, "callable"), ValueType::intersection({ValueType::function(), ValueType::table()}));
  // The constructor's number is more than a reference without a target can offer, so `kept` is
  // unchanged and is also absent from the reference fields below.
  EXPECT_EQ(run.value(r, "kept"), ValueType::number());
  EXPECT_EQ(run.value(cfg, "loose"), ValueType::any());
  // The declared `any` gives way to the reference: the value is still `any`, but the declared type
  // is gone and the field now counts as a reference field.
  EXPECT_FALSE(run.field(cfg, "loose")->ty);
  // Only the references that name nothing are open to later writes.
  const DeclaredFieldSet expected = {{r, "plain"}, {r, "callable"}, {cfg, "loose"}};
  // The sets are compared whole, so this also shows that `Frame`, `Cached` and `kept` were not
  // recorded.
  EXPECT_EQ(run.builder.reference_fields, expected);
}

}  // namespace
}  // namespace orvane::engine::pre_globals
