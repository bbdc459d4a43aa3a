// Class table operations of the build passes.
#include "engine/pre_globals/shared/class_table_ops.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals::shared {
namespace {

using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::StorePair;
using testing::TestStoreBuilder;

TEST(ClassTableOps, VarargCallFunctionsOnlyForClassesWithoutOne) {
  TestStoreBuilder b;
  const TableIndex plain = b.class_table("Plain");
  const FunctionIndex own = b.function();
  model::TableInfo callable;
  callable.call_signature = own;
  const TableIndex declared = b.class_table("Declared", callable);
  StorePair pair = run_on_both(b, [](PreResolvedGlobals& store) {
    StoreBuildView view = StoreBuildView::of(store);
    // Declared already has a call signature, and Missing has no table in the store. Both must be
    // passed over, so Plain is the one class that receives a new function.
    add_vararg_param(NameSet{"Plain", "Declared", "Missing"}, view);
  });
  const PreResolvedGlobals& store = pair.layer;
  const model::TableInfo& p = store.tables.get(plain.position());
  // The signature is dereferenced below, so the test has to stop here if none was added.
  ASSERT_TRUE(p.call_signature);
  // The implicit_call flag tells an added signature from a declared one. The added function takes
  // no named parameters, just varargs annotated any, so it accepts any arguments.
  EXPECT_TRUE(p.implicit_call);
  const model::Function& f = store.functions.get(p.call_signature->position());
  EXPECT_TRUE(f.is_vararg);
  EXPECT_TRUE(f.args.empty());
  EXPECT_EQ(f.vararg_annotation, testing::type("any"));
  EXPECT_EQ(store.tables.get(declared.position()).call_signature, own);
  EXPECT_FALSE(store.tables.get(declared.position()).implicit_call);
  // The single copy is Plain's table. Declared is checked without being written.
  EXPECT_EQ(store.tables.copy_count(), 1u);
}

TEST(ClassTableOps, SelfParameterTypedOnlyWhenUntyped) {
  TestStoreBuilder b;
  const TableIndex cls = b.class_table("C");
  // Builds a method whose first parameter is self, with a given annotation and resolved type. With
  // with_args false the annotation is still there but no parameter symbol, so the two lists differ
  // in length.
  auto method = [&](annotations::AnnotationType first, std::optional<ValueType> first_type, bool with_args = true) {
    model::Symbol self;
    self.name = model::SymbolName::name("self");
    model::SymbolVersion v;
    v.resolved = std::move(first_type);
    self.versions.push_back(v);
    model::Function f;
    if (with_args) f.args = {b.symbol(std::move(self))};
    f.param_annotations = {std::move(first)};
    return b.function(std::move(f));
  };
  const FunctionIndex untyped = method(annotations::AnnotationType::simple(""), std::nullopt);
  const FunctionIndex annotated = method(testing::type("Other"), std::nullopt);
  const FunctionIndex resolved = method(annotations::AnnotationType::simple(""), ValueType::number());
  const FunctionIndex no_params = method(annotations::AnnotationType::simple(""), std::nullopt, false);
  StorePair pair = run_on_both(b, [&](PreResolvedGlobals& store) {
    StoreBuildView view = StoreBuildView::of(store);
    // The type is set when the annotation is empty, the symbol has no resolved type and there is a
    // parameter to write to. Each of the three calls below breaks one of these conditions and must
    // report false.
    EXPECT_TRUE(type_self_parameter(view, untyped, cls));
    // An annotation of its own rules the method out before its symbol is touched. This is why the
    // copy count at the end is two, for the untyped and the resolved self, and not three.
    EXPECT_FALSE(type_self_parameter(view, annotated, cls));
    EXPECT_FALSE(type_self_parameter(view, resolved, cls));
    EXPECT_FALSE(type_self_parameter(view, no_params, cls));
  });
  const model::Function& f = pair.layer.functions.get(untyped.position());
  EXPECT_EQ(pair.layer.symbols.get(f.args[0].position()).versions[0].resolved, ValueType::table(cls));
  // Write access comes first: the already typed self is copied though nothing changes.
  EXPECT_EQ(pair.layer.symbols.copy_count(), 2u);
}

TEST(ClassTableOps, DeclaredClassOfAGlobal) {
  TestStoreBuilder b;
  const TableIndex widget = b.class_table("Widget");
  const PreResolvedGlobals store = b.build_value();
  // The three globals build on each other: the first has a type but no annotation flag, the second
  // adds the flag, and the third replaces the type with a union.
  annotations::ExternalGlobal typed = testing::value_global("w", testing::call_value());
  typed.edit_rare().types = {testing::type("Widget")};
  annotations::ExternalGlobal annotated = typed;
  annotated.has_type_annotation = true;
  annotations::ExternalGlobal union_typed = annotated;
  union_typed.edit_rare().types = {testing::type("Widget | nil")};
  // Without the flag the type is ignored unless the last argument is true. With the flag, as in
  // annotated, it counts even when that argument is false.
  EXPECT_FALSE(declared_class_of_global(typed, store.classes, false));
  EXPECT_EQ(declared_class_of_global(typed, store.classes, true), widget);
  EXPECT_EQ(declared_class_of_global(annotated, store.classes, false), widget);
  // Widget | nil contains the class but does not name it alone, so no class is returned even with
  // the last argument true.
  EXPECT_FALSE(declared_class_of_global(union_typed, store.classes, true));
}

TEST(ClassTableOps, TableConstructorsCombineWithTheirDeclaredClass) {
  TestStoreBuilder b;
  model::TableInfo base;
  base.fields.insert_or_assign("y", model::FieldInfo{});
  const TableIndex base_id = b.class_table("Base", base);
  model::TableInfo cls;
  cls.fields.insert_or_assign("x", model::FieldInfo{});
  // A has x of its own and gets y through Base. A constructor's fields are compared with both, so
  // the parent link decides the y case below.
  cls.parents = {base_id};
  const TableIndex a = b.class_table("A", cls);
  model::TableInfo more;
  more.fields.insert_or_assign("x", model::FieldInfo{});
  more.fields.insert_or_assign("z", model::FieldInfo{});
  const TableIndex with_extra = b.table(more);
  model::TableInfo inherited;
  inherited.fields.insert_or_assign("y", model::FieldInfo{});
  const TableIndex with_inherited = b.table(inherited);
  const TableIndex empty = b.table();
  const TableIndex anonymous = b.table(more);
  const PreResolvedGlobals store = b.build_value();
  // The constructor has x and z. A knows x but not z, so the result keeps both tables as an
  // intersection and z stays reachable.
  EXPECT_EQ(combine_table_ref_types(ValueType::table(a), with_extra, store.tables),
            ValueType::intersection({ValueType::table(a), ValueType::table(with_extra)}));
  // Here y is found through Base, so the constructor adds nothing and the class alone is enough.
  // The same holds for an empty constructor.
  EXPECT_EQ(combine_table_ref_types(ValueType::table(a), with_inherited, store.tables), ValueType::table(a));
  EXPECT_EQ(combine_table_ref_types(ValueType::table(a), empty, store.tables), ValueType::table(a));
  // The first table is not a class, so it is returned as it is and not joined with the
  // constructor, whatever fields that has.
  EXPECT_EQ(combine_table_ref_types(ValueType::table(anonymous), with_extra, store.tables), ValueType::table(anonymous));
  // A table type without an id gives no result, since there is no table to compare with. A type
  // that is no table, such as number, is returned unchanged.
  EXPECT_FALSE(combine_table_ref_types(ValueType::table(), with_extra, store.tables));
  EXPECT_EQ(combine_table_ref_types(ValueType::number(), with_extra, store.tables), ValueType::number());
}

}  // namespace
}  // namespace orvane::engine::pre_globals::shared
