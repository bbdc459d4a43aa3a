// Class field tests: which store fields stay open for writer types, and open dictionaries.
#include "engine/analysis/deferred/class_field_tests.hpp"

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using analysis::testing::TestStoreBuilder;
using core::ValueType;
using model::Expr;
using model::ExprId;
using model::FieldInfo;
using model::StoreRef;
using model::TableIndex;

// Leaving out `ty` makes an untyped field, whose answer then has to come from its value
// expression. Passing both lets a row set the two against each other.
FieldInfo field(ExprId value, std::optional<ValueType> ty = std::nullopt) {
  FieldInfo f;
  f.value_expr = value;
  f.ty = std::move(ty);
  return f;
}

// Takes and returns the field by value, as `annotated` does, so the helpers nest:
// `annotated(weak(field(...)))` has both marks.
FieldInfo weak(FieldInfo f) {
  f.weak = true;
  return f;
}

// Declares the field through annotation text alone; the parsed `annotation` member stays empty.
FieldInfo annotated(FieldInfo f) {
  f.signature_text = "string";
  return f;
}

// Store constants of the kinds the tests ask about, and a store class table.
struct Constants {
  // Values with and without a function index come in pairs, and each union holds the indexed
  // function beside either `string` or `any`, because the tests expect different answers for them.
  ExprId any, bare, nil, number, plain_fn, typed_fn, fn_or_string, typed_fn_or_any;
  TableIndex class_table, plain_table, method_table;
  model::FunctionIndex function;
  StoreRef store;

  // `more` runs after the shared constants are added and before the store is built, so a test can
  // put its own tables and writer maps into the same store.
  explicit Constants(const std::function<void(TestStoreBuilder&)>& more = {}) {
    TestStoreBuilder b;
    function = b.function();
    any = b.expr(Expr::Constant{ValueType::any()});
    bare = b.expr(Expr::Constant{ValueType::table()});
    nil = b.expr(Expr::Constant{ValueType::nil()});
    number = b.expr(Expr::Constant{ValueType::number()});
    plain_fn = b.expr(Expr::Constant{ValueType::function()});
    // Carries a function index, unlike `plain_fn` above, which is just the function type.
    typed_fn = b.expr(Expr::Constant{ValueType::function(function)});
    fn_or_string = b.expr(Expr::Constant{ValueType::union_of({ValueType::function(function), ValueType::string()})});
    typed_fn_or_any = b.expr(Expr::Constant{ValueType::union_of({ValueType::function(function), ValueType::any()})});
    model::TableInfo cls;
    cls.is_class = true;
    class_table = b.table(std::move(cls));
    plain_table = b.table();
    model::TableInfo methods;
    // Set without `is_class`, so a row using this table shows that the method flag is enough by
    // itself.
    methods.method_owner = true;
    method_table = b.table(std::move(methods));
    if (more) more(b);
    store = b.build();
  }
};

// Asks about the field's value alone; class and field names, and the lists of written fields, play
// no part here.
TEST(ValueIsOpen, OnlyPlaceholdersAreOpen) {
  const Constants c;
  struct Case {
    const char* what;
    FieldInfo field;
    bool open;
  };
  // A type on the field outranks its value: `typed any` is open over a number constant, and `typed
  // string` is closed over an `any` constant. Without a type, only a store constant of `any` or a
  // bare table is open. Table types other than `any` need the weak flag and no declaration, and an
  // indexed table must also be a class or a method owner. Ids of the file itself or past the end
  // of the store give false.
  const Case cases[] = {
      {"untyped, store constant any", field(c.any), true},
      {"untyped, store constant bare table", field(c.bare), true},
      {"untyped, store constant nil", field(c.nil), false},
      {"untyped, store constant number", field(c.number), false},
      {"untyped, own value", field(ExprId(0)), false},
      {"untyped, id past the store", field(ExprId(core::GLOBAL_ID_BASE + 100000)), false},
      {"typed any", field(c.number, ValueType::any()), true},
      {"typed string", field(c.any, ValueType::string()), false},
      {"undeclared bare table", weak(field(c.number, ValueType::table())), true},
      {"undeclared store class", weak(field(c.number, ValueType::table(c.class_table))), true},
      {"undeclared store table open to methods", weak(field(c.number, ValueType::table(c.method_table))), true},
      {"declared store class", annotated(weak(field(c.number, ValueType::table(c.class_table)))), false},
      {"undeclared store table, no class", weak(field(c.number, ValueType::table(c.plain_table))), false},
      {"undeclared table past the store", weak(field(c.number, ValueType::table(TableIndex(core::GLOBAL_ID_BASE + 9999)))),
       false},
      {"undeclared own table", weak(field(c.number, ValueType::table(TableIndex(0)))), false},
      {"declared bare table", annotated(weak(field(c.number, ValueType::table()))), false},
      {"table without the flag", field(c.number, ValueType::table()), false},
  };
  // Streams the row's description, since the values alone wouldn't tell which row failed.
  for (const Case& k : cases) EXPECT_EQ(value_is_open(k.field, *c.store), k.open) << k.what;

  // An annotation parsed rather than kept as text declares the field as well.
  FieldInfo parsed = weak(field(c.number, ValueType::table()));
  // A default-constructed annotation is enough, as its presence is what counts. `signature_text`
  // is unset here, so the result can't come from the text.
  parsed.annotation = annotations::AnnotationType{};
  EXPECT_FALSE(value_is_open(parsed, *c.store));
}

// `Frame` and `Other` both list `label` as written, so the different answers for the same string
// field come from `Frame` being among the excluded classes.
TEST(WantsWriterType, AWorkspaceClassAsksOnlyWhetherTheValueIsOpen) {
  const Constants c([](TestStoreBuilder& b) {
    b.fields().cross_file_excluded_classes.insert("Frame");
    b.fields().cross_file_class_fields.write()["Frame"].insert("label");
    b.fields().cross_file_class_fields.write()["Other"].insert("label");
  });
  // Listed as written, but the store's string stands.
  EXPECT_FALSE(wants_writer_type(field(c.number, ValueType::string()), *c.store, "Frame", "label"));
  // Declared, yet still a placeholder: open.
  EXPECT_TRUE(wants_writer_type(annotated(field(c.number, ValueType::any())), *c.store, "Frame", "label"));
  // Outside the workspace classes the rules of the other classes apply.
  EXPECT_TRUE(wants_writer_type(field(c.number, ValueType::string()), *c.store, "Other", "label"));
}

// Covers classes outside the excluded set. An open value wants the writer's type without being
// listed; a known one must be listed for its class, not declared there, and not already hold a
// typed function.
TEST(WantsWriterType, KnownValuesMustBeListedAndNotDeclared) {
  const Constants c([](TestStoreBuilder& b) {
    b.fields().cross_file_class_fields.write()["C"] = {"count", "declared", "run", "sig", "plain_fn", "opened"};
    // A class present with an empty set has to answer like one that is absent.
    b.fields().cross_file_class_fields.write()["Empty"] = {};
    // `declared` is in the written list too, so its row shows that the class declaration wins over
    // the listing.
    b.fields().declared_class_fields.write()["C"] = {"declared"};
  });
  // Typed and not weak, so its value isn't open and the rows built on it depend on the lists.
  // Wrapping it in `weak` is what makes the unlisted `other` row true.
  const FieldInfo number = field(c.number, ValueType::number());
  model::FunctionIndex fn = c.function;
  core::FunctionShape shape;
  struct Case {
    const char* what;
    FieldInfo field;
    const char* cls;
    const char* name;
    bool wants;
  };
  // In the function rows the name is listed, so the outcome rests on the type. A function index or
  // a signature keeps the store's answer, also inside a union with string or nil, but an `any` in
  // the union reopens the field: function | nil gives false, function | any gives true. The same
  // holds when the type comes from the store constant. Nil isn't an open value, yet a listed nil
  // still wants the writer's type.
  const Case cases[] = {
      {"number, not listed", number, "C", "other", false},
      {"number, class absent", number, "Nope", "count", false},
      {"number, class with an empty set", number, "Empty", "count", false},
      {"number, listed", number, "C", "count", true},
      {"listed and declared by the class", number, "C", "declared", false},
      {"an annotation", annotated(field(c.number)), "C", "count", false},
      {"untyped placeholder, not listed", field(c.any), "C", "other", true},
      {"untyped own value, not listed", field(ExprId(0)), "C", "other", false},
      {"undeclared carried-over type, not listed", weak(number), "C", "other", true},
      {"function with an id", field(c.any, ValueType::function(fn)), "C", "run", false},
      {"function signature", field(c.any, ValueType::function_sig(shape)), "C", "sig", false},
      {"function without an id", field(c.any, ValueType::function()), "C", "plain_fn", true},
      {"union with a typed function", field(c.any, ValueType::union_of({ValueType::function(fn), ValueType::nil()})),
       "C", "run", false},
      {"union with a typed function and any", field(c.any, ValueType::union_of({ValueType::function(fn), ValueType::any()})),
       "C", "run", true},
      {"union without functions", field(c.any, ValueType::union_of({ValueType::string(), ValueType::nil()})), "C",
       "run", true},
      {"store constant typed function", field(c.typed_fn), "C", "run", false},
      {"store constant plain function", field(c.plain_fn), "C", "run", true},
      {"store constant union with a typed function", field(c.fn_or_string), "C", "run", false},
      {"store constant union with a typed function and any", field(c.typed_fn_or_any), "C", "run", true},
      {"store constant nil", field(c.nil), "C", "opened", true},
  };
  for (const Case& k : cases) EXPECT_EQ(wants_writer_type(k.field, *c.store, k.cls, k.name), k.wants) << k.what;
}

// `dict` is the pattern that passes: string keys, `any` values, no name, no class flag and no
// entries known from another file. The other tables each change one of these, so a failing row
// points at one condition.
TEST(OpenDictionaryField, AStringKeyedAnyTableOnlyTheWriterFills) {
  // Declared ahead of the store because the callback assigns them by reference while `Constants`
  // is being constructed.
  TableIndex dict, numbered, named, string_values, literal_keys, union_values, class_dict, spread;
  const Constants c([&](TestStoreBuilder& b) {
    // Sets key and value types only, leaving the table unnamed and not a class, so each variant
    // adds just the property it tests.
    auto table = [&](std::optional<ValueType> key, std::optional<ValueType> value) {
      model::TableInfo t;
      t.key_type = std::move(key);
      t.value_type = std::move(value);
      return t;
    };
    dict = b.table(table(ValueType::string(), ValueType::any()));
    numbered = b.table(table(ValueType::number(), ValueType::any()));
    model::TableInfo with_name = table(ValueType::string(), ValueType::any());
    with_name.name = "Named";
    named = b.table(std::move(with_name));
    string_values = b.table(table(ValueType::string(), ValueType::string()));
    // A single literal key isn't accepted in place of the general string type.
    literal_keys = b.table(table(ValueType::string_literal("k"), ValueType::any()));
    // Stays open: the value type needn't be exactly `any`, a union containing it also passes.
    union_values = b.table(table(ValueType::string(), ValueType::union_of({ValueType::any(), ValueType::nil()})));
    model::TableInfo flagged = table(ValueType::string(), ValueType::any());
    flagged.is_class = true;
    class_dict = b.table(std::move(flagged));
    spread = b.table(table(ValueType::string(), ValueType::any()));
    // Apart from this one entry location `spread` equals `dict`. Asked for `w.lua` the entry
    // belongs to another file and closes the table; asked for `elsewhere.lua` it is the writer's
    // own and the table is open.
    b.fields().field_locations.get_mut_copy(spread)["entry"] = analysis::testing::location("elsewhere.lua");

    model::TableInfo holder;
    // Fields are typed with the table index, which is how the lookup gets from a class and field
    // name to the dictionary.
    auto hold = [&](const char* name, TableIndex t) { holder.fields.try_emplace(name, field(ExprId(0), ValueType::table(t))); };
    hold("dict", dict);
    hold("numbered", numbered);
    hold("named", named);
    hold("string_values", string_values);
    hold("literal_keys", literal_keys);
    hold("union_values", union_values);
    hold("class_dict", class_dict);
    hold("spread", spread);
    // A field whose type is no table at all, so there is no dictionary to find.
    holder.fields.try_emplace("scalar", field(ExprId(0), ValueType::number()));
    // Registered as a class because the query starts from a class name; the `Nobody` row covers a
    // name with no class.
    b.class_table("Holder", std::move(holder));
  });
  struct Case {
    const char* table;
    const char* name;
    bool open;
  };
  const Case cases[] = {
      {"Holder", "dict", true},           {"Holder", "union_values", true}, {"Holder", "numbered", false},
      {"Holder", "named", false},         {"Holder", "string_values", false}, {"Holder", "literal_keys", false},
      {"Holder", "class_dict", false},    {"Holder", "spread", false},      {"Holder", "scalar", false},
      {"Holder", "missing", false},       {"Nobody", "dict", false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(is_open_dictionary_field(*c.store, k.table, k.name, "w.lua"), k.open) << k.table << "." << k.name;
  }
  // Entries recorded from the writer itself do not count as known elsewhere.
  EXPECT_TRUE(is_open_dictionary_field(*c.store, "Holder", "spread", "elsewhere.lua"));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
