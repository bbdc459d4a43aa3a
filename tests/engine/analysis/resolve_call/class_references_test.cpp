// Class names in parameter types: `self`, generic names and the class maps; key-of
// expansion; the class tables of an annotation; the field lookup of expression strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using testing::ContextBuilder;
using testing::TestStoreBuilder;

// Passing `nullopt` gives a field that exists but has no type, which the lookup test needs in
// order to tell an untyped field from an absent one.
FieldInfo typed_field(std::optional<ValueType> type, bool optional = false) {
  FieldInfo field;
  field.ty = std::move(type);
  field.optional = optional;
  return field;
}

// Builds the expected result of a key-of expansion. The members are not normalised here, so
// callers list the names in the order the expansion gives them.
ValueType names(std::vector<std::string> texts) {
  std::vector<ValueType> members;
  for (std::string& t : texts) members.push_back(ValueType::string_literal(std::move(t)));
  return ValueType::union_unchecked(std::move(members));
}

// A store class `Base` {label}; in the file: `Widget` (parent Base) {b, B, a, name,
// __index}, `Other` {x}, `Empty` {}, and a class named `T`.
struct Classes {
  // These are declared before `cb` because members are initialised in declaration order:
  // `store(base)` writes `base` while `cb` is being built, and a later declaration would let the
  // index be initialised after that write.
  TableIndex base, widget, other, empty, t_class;
  ContextBuilder cb;

  // Static because it runs inside the initialiser of `cb`, before the object is complete. The
  // index of `Base` goes out through the reference, as the return value is the store.
  static StoreRef store(TableIndex& base) {
    TestStoreBuilder builder;
    TableInfo info;
    info.fields.insert_or_assign("label", typed_field(ValueType::string()));
    base = builder.class_table("Base", std::move(info));
    return builder.build();
  }
  Classes() : cb(store(base)) {
    widget = local_class("Widget", {"b", "B", "a", "name", "__index"});
    // The parent lives in the store and the child in the file, so inherited names have to be found
    // across that border.
    cb.ctx().table_mut(widget).parents.push_back(base);
    other = local_class("Other", {"x"});
    empty = local_class("Empty", {});
    t_class = local_class("T", {"t"});
  }
  TableIndex local_class(std::string name, std::vector<std::string> fields) {
    TableInfo info;
    // The name is copied here because the `insert` below moves it away.
    info.name = name;
    for (const std::string& f : fields) info.fields.insert_or_assign(f, typed_field(ValueType::number()));
    const TableIndex t = cb.table(std::move(info));
    cb.ctx().classes.insert(std::move(name), t);
    return t;
  }
  AnalysisContext& ctx() { return cb.ctx(); }
};

// The order matters when a name has several meanings. `self` answers only with a receiver, a
// binding answers only if it is a table, and the class maps come last.
TEST(ClassReferences, ClassNamesResolveThroughSelfBindingsThenTheClassMaps) {
  Classes c;
  BindingMap bindings;
  bindings["G"] = ValueType::table(c.other);
  bindings["T"] = ValueType::number();  // not a table: the class named T answers
  struct Case {
    const char* name;
    std::optional<TableIndex> self_class;
    std::optional<TableIndex> expected;
  };
  // `Missing` is asked with a receiver present to show that the receiver answers for `self` alone
  // and is no fallback for unknown names.
  const std::vector<Case> cases = {
      {"self", c.widget, c.widget}, {"self", std::nullopt, std::nullopt}, {"G", std::nullopt, c.other},
      {"T", std::nullopt, c.t_class}, {"Base", std::nullopt, c.base},     {"Missing", c.widget, std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(resolve_class_name(c.ctx(), k.name, k.self_class, bindings), k.expected);
  }
}

// Besides the expanded type, the call reports the class it found through its last parameter, and
// both are checked.
TEST(ClassReferences, KeyOfExpandsToTheSortedFieldNamesOfTheClassAndItsParents) {
  Classes c;
  BindingMap bindings;
  bindings["G"] = ValueType::table(c.other);
  bindings["N"] = ValueType::number();
  // `Widget` has b, B, a, name and `__index`, and `Base` adds label. Dropping `__index` and
  // sorting by character value puts `B` ahead of the lowercase names.
  const ValueType widget_names = names({"B", "a", "b", "label", "name"});
  struct Case {
    const char* name;
    ValueType type;
    std::optional<TableIndex> self_class;
    ValueType expected;
    std::optional<TableIndex> found;
  };
  // A name that leads to no class becomes plain string, which accepts any key, whereas a class
  // without fields becomes the empty union and is still reported as found. `N` is bound to a
  // number and no class has that name, so it falls in the first group.
  const std::vector<Case> cases = {
      {"class with inherited names, __ names dropped", ValueType::key_of("Widget"), std::nullopt, widget_names,
       c.widget},
      {"self with a receiver", ValueType::key_of("self"), c.widget, widget_names, c.widget},
      {"self without a receiver", ValueType::key_of("self"), std::nullopt, ValueType::string(), std::nullopt},
      {"generic bound to a table", ValueType::key_of("G"), std::nullopt, names({"x"}), c.other},
      {"unknown class", ValueType::key_of("N"), std::nullopt, ValueType::string(), std::nullopt},
      {"fieldless class", ValueType::key_of("Empty"), std::nullopt, ValueType::empty_union(), c.empty},
      {"union keeps its members as given, the last class found stays",
       ValueType::union_unchecked({ValueType::key_of("Widget"), ValueType::nil(), ValueType::key_of("Other")}),
       std::nullopt, ValueType::union_unchecked({widget_names, ValueType::nil(), names({"x"})}), c.other},
      {"other types unchanged", ValueType::number(), c.widget, ValueType::number(), std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::optional<TableIndex> found;
    EXPECT_EQ(expand_keyof(c.ctx(), k.type, k.self_class, bindings, found), k.expected);
    EXPECT_EQ(found, k.found);
  }
  // An unresolved name leaves what an earlier member wrote.
  std::optional<TableIndex> slot = c.widget;
  expand_keyof(c.ctx(), ValueType::key_of("Missing"), std::nullopt, bindings, slot);
  EXPECT_EQ(slot, c.widget);
}

// The search goes depth first in member order: string names no class, `Missing` inside the union
// resolves to nothing, and `Other` is taken before `Widget` is reached.
TEST(ClassReferences, KeyOfClassTakesTheFirstMemberThatNamesAClass) {
  Classes c;
  const ValueType type = ValueType::intersection(
      {ValueType::string(), ValueType::union_unchecked({ValueType::key_of("Missing"), ValueType::key_of("Other")}),
       ValueType::key_of("Widget")});
  EXPECT_EQ(keyof_class(c.ctx(), type, std::nullopt, {}), c.other);
  // A receiver on its own yields nothing, because the type has to contain a key-of.
  EXPECT_EQ(keyof_class(c.ctx(), ValueType::string(), c.widget, {}), std::nullopt);
}

// The flag is separate from the list: a union can return the tables it found and still report that
// one of its names was not resolved.
TEST(ClassReferences, AnnotationClassTablesListEveryNamedClassAndFlagTheUnresolved) {
  Classes c;
  using annotations::AnnotationType;
  BindingMap bindings;
  bindings["G"] = ValueType::table(c.other);
  bindings["N"] = ValueType::number();
  struct Case {
    const char* name;
    AnnotationType annotation;
    std::optional<TableIndex> self_class;
    std::vector<TableIndex> tables;
    bool unresolved;
  };
  // An array annotation gives no tables and no flag, since its element name is not looked up. A
  // generic bound to a number does raise the flag, because it names something that is not a table.
  const std::vector<Case> cases = {
      {"self", AnnotationType::simple("self"), c.widget, {c.widget}, false},
      {"self without a receiver", AnnotationType::simple("self"), std::nullopt, {}, true},
      {"generic bound to a table", AnnotationType::simple("G"), std::nullopt, {c.other}, false},
      {"generic bound to a number", AnnotationType::simple("N"), std::nullopt, {}, true},
      {"class", AnnotationType::simple("Base"), std::nullopt, {c.base}, false},
      {"unknown", AnnotationType::simple("Missing"), std::nullopt, {}, true},
      {"union concatenates, repeats kept",
       AnnotationType::union_of({AnnotationType::simple("Other"), AnnotationType::simple("Missing"),
                                 AnnotationType::simple("Other")}),
       std::nullopt,
       {c.other, c.other},
       true},
      {"other forms", AnnotationType::array(AnnotationType::simple("Other")), std::nullopt, {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto [tables, unresolved] = annotation_class_tables(c.ctx(), k.annotation, k.self_class, bindings);
    EXPECT_EQ(tables, k.tables);
    EXPECT_EQ(unresolved, k.unresolved);
  }
}

// The tables are searched in the order given and the first one holding a typed field of that name
// decides; later tables are not joined in.
TEST(ClassReferences, NamedFieldLookupTakesTheFirstTypedField) {
  Classes c;
  TableInfo first;
  first.fields.insert_or_assign("shared", typed_field(std::nullopt));
  first.fields.insert_or_assign("maybe", typed_field(ValueType::string(), true));
  TableInfo second;
  second.fields.insert_or_assign("shared", typed_field(ValueType::number()));
  second.fields.insert_or_assign("maybe", typed_field(ValueType::boolean()));
  const TableIndex a = c.cb.table(std::move(first));
  const TableIndex b = c.cb.table(std::move(second));
  // `shared` is untyped in `a`, so `b` supplies number. `maybe` is typed in `a`, so the boolean in
  // `b` is not reached, and because that field is optional nil is added to its string.
  const auto lookup = union_with_named_field(c.ctx(), {a, b, c.widget});
  EXPECT_EQ(lookup("shared"), ValueType::number());
  EXPECT_EQ(lookup("maybe"), ValueType::union_of({ValueType::string(), ValueType::nil()}));
  EXPECT_EQ(lookup("label"), ValueType::string());  // inherited by the third table
  EXPECT_EQ(lookup("missing"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
