// Annotation and member predicates.
#include "engine/pre_globals/annotation_predicates.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pre_globals/member_predicates.hpp"
#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;
using testing::type;

// Checks predicates over annotations and over store tables. Three tests work on annotation values
// alone: a table of inputs with expected answers, or two name maps joined by id. The other three
// build tables, classes and functions through TestStoreBuilder and query the finished store. The
// indices the builder returns are taken first and then used to address that store, so everything a
// test needs must be added before build_value or run_on_both.
TEST(Predicates, MeaningfulAnnotations) {
  struct Case {
    std::vector<std::string> params;
    std::vector<std::string> types;
    bool meaningful;
  };
  // Neither `any`, `...any` nor `nil` beside `any` counts as information, while a single concrete
  // type or parameter is enough. A concrete variadic such as `...string` counts too.
  const std::vector<Case> cases = {
      {{}, {}, false},         {{}, {"any"}, false},          {{}, {"...any"}, false}, {{}, {"nil", "any"}, false},
      {{}, {"string"}, true},  {{""}, {}, false},             {{"number"}, {}, true},  {{}, {"...string"}, true},
  };
  for (const Case& c : cases) {
    annotations::ExternalGlobal g = testing::value_global("g", testing::call_value());
    for (const std::string& p : c.params)
      g.params.push_back({"p", p.empty() ? annotations::AnnotationType::simple("") : type(p), false, std::nullopt});
    for (const std::string& t : c.types) g.edit_rare().types.push_back(type(t));
    // The label reads front() only when there are types, because front() on an empty vector is
    // undefined.
    EXPECT_EQ(has_meaningful_annotations(g), c.meaningful) << (c.types.empty() ? "" : c.types.front());
  }
}

// The name is found as a plain type at any depth, but not as the head of a parameterized type:
// `X<number>` does not mention X, while `List<X>` does through its argument.
TEST(Predicates, MentionsAnyOfSearchesTheWholeTree) {
  const std::vector<std::string> names = {"X"};
  struct Case {
    annotations::AnnotationType type;
    bool mentions;
  };
  annotations::ty::IndexedAccess indexed{"X", annotations::AnnotationType::simple("k")};
  annotations::ty::TableLiteral literal;
  // X stands here both as a key and as the type of `f`, so the expected true does not tell whether
  // a key alone would count.
  literal.entries = {{"X", type("number")}, {"f", type("X")}};
  const std::vector<Case> cases = {
      {type("fun(a: X)"), true},
      {type("fun(): X"), true},
      {type("X[]"), true},
      {type("keyof X"), true},
      {type("X<number>"), false},
      {type("List<X>"), true},
      {annotations::AnnotationType(indexed), true},
      {annotations::AnnotationType(literal), true},
      {type("(number, X)"), true},
      {type("Y | Z"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(mentions_any_of(c.type, names), c.mentions) << c.type.to_text();
  // An empty name list matches nothing, even a type that is just a name.
  EXPECT_FALSE(mentions_any_of(type("X"), {}));
}

TEST(Predicates, RenamingByIdTakesTheSmallestName) {
  // The two maps are joined on the id. Old has id 1, which the second map gives to both Newer and
  // New; New sorts first and is taken. Gone has id 2, which the second map lacks, so that name
  // stays as it is.
  const model::StringMap<std::uint64_t> first = {{"Old", 1}, {"Gone", 2}, {"Key", 3}};
  const model::StringMap<std::uint64_t> second = {{"Newer", 1}, {"New", 1}, {"K", 3}};
  EXPECT_EQ(rename_simple_names(type("Old | List<Old> | Gone"), first, second), type("New | List<New> | Gone"));
  // The head of a parameterized type keeps its name, although the argument in `List<Old>` above is
  // renamed.
  EXPECT_EQ(rename_simple_names(type("Old<number>"), first, second), type("Old<number>"));
  EXPECT_EQ(rename_simple_names(type("keyof Key"), first, second), type("keyof K"));
  EXPECT_EQ(rename_simple_names(type("fun(a: Old): Old"), first, second), type("fun(a: New): New"));
}

TEST(Predicates, EnumValueKinds) {
  auto table_of = [](TestStoreBuilder& b, std::vector<std::optional<ValueType>> types) {
    model::TableInfo t;
    int i = 0;
    for (auto& ty : types) {
      model::FieldInfo f;
      f.ty = std::move(ty);
      // Fields get the names f0, f1 and so on, so that types given twice still make separate
      // fields. A nullopt leaves the field without a declared type.
      t.fields.insert_or_assign("f" + std::to_string(i++), f);
    }
    return b.table(t);
  };
  TestStoreBuilder b;
  const TableIndex texts = table_of(b, {ValueType::string(), ValueType::string_literal("x"), ValueType::nil()});
  const TableIndex mixed = table_of(b, {ValueType::string(), ValueType::number()});
  const TableIndex loose = table_of(b, {ValueType::any(), std::nullopt});
  const TableIndex empty = table_of(b, {});
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    for (TableIndex t : {texts, mixed, loose, empty}) infer_enum_value_kind(store.tables, t.position());
  });
  const PreResolvedGlobals& store = pair.sole;
  // String, a string literal and nil together still make a string enum. One number among the
  // fields, fields without a definite type, or no fields at all give the number kind.
  EXPECT_EQ(store.tables.get(texts.position()).kind, model::TABLE_STRING_ENUM);
  EXPECT_EQ(store.tables.get(mixed.position()).kind, model::TABLE_NUMBER_ENUM);
  EXPECT_EQ(store.tables.get(loose.position()).kind, model::TABLE_NUMBER_ENUM);
  EXPECT_EQ(store.tables.get(empty.position()).kind, model::TABLE_NUMBER_ENUM);
}

TEST(Predicates, TableNameLineage) {
  TestStoreBuilder b;
  const TableIndex parent = b.table();
  model::TableInfo child;
  child.parents = {parent};
  const TableIndex c = b.table(child);
  const PreResolvedGlobals store = b.build_value();
  TableNames names;
  names[parent].insert("Parent");
  // The child has no entry in `names`, so the match has to come through its parent.
  EXPECT_TRUE(table_name_lineage_test(names, store.tables, c, "Parent"));
  EXPECT_FALSE(table_name_lineage_test(names, store.tables, c, "Other"));
  // operator[] adds an empty name set for the child. Having an entry without names must not stop
  // the search from reaching the parent.
  names[c];
  EXPECT_TRUE(table_name_lineage_test(names, store.tables, c, "Parent"));
  EXPECT_FALSE(table_name_lineage_test({}, store.tables, c, "Parent"));
}

TEST(Predicates, StubMethodOfAFileFunction) {
  TestStoreBuilder b;
  const FunctionIndex typed_fn = b.function();
  const FunctionIndex literal_fn = b.function();
  model::TableInfo cls;
  model::FieldInfo typed;
  typed.ty = ValueType::function(typed_fn);
  cls.fields.insert_or_assign("typed", typed);
  model::FieldInfo literal;
  // This field has no declared type; its function can be found only through the value expression.
  literal.value_expr = b.expr(model::Expr::FunctionLiteral{literal_fn});
  cls.fields.insert_or_assign("literal", literal);
  model::FieldInfo plain;
  plain.value_expr = b.expr(model::Expr::Constant{ValueType::number()});
  cls.fields.insert_or_assign("plain", plain);
  b.class_table("Cls", cls);
  const PreResolvedGlobals store = b.build_value();
  const FunctionIndex own(3);
  EXPECT_EQ(stub_method_of(store, own, "Cls", "typed"), typed_fn);
  EXPECT_EQ(stub_method_of(store, own, "Cls", "literal"), literal_fn);
  EXPECT_FALSE(stub_method_of(store, own, "Cls", "plain"));
  EXPECT_FALSE(stub_method_of(store, own, "Cls", "missing"));
  EXPECT_FALSE(stub_method_of(store, own, "Unknown", "typed"));
  EXPECT_FALSE(stub_method_of(store, own, std::nullopt, "typed"));
  // The same class and field gave typed_fn for `own`. Asked on behalf of typed_fn itself, the
  // lookup gives nothing.
  EXPECT_FALSE(stub_method_of(store, typed_fn, "Cls", "typed"));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
