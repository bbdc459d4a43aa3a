// The walks over an annotation's type names: which names count as unknown for display,
// and when every name resolves.
#include <gtest/gtest.h>

#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/queries/annotation_names.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using annotations::AnnotationType;
using annotations::parse_annotation_type;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

TEST(AnnotationHasUnknownName, Cases) {
  TestStoreBuilder store;
  store.class_table("StoreClass");
  store.alias("StoreAlias", Num());
  ContextBuilder b(store.build());
  b.ctx().aliases.insert("FileAlias", Str());
  const std::vector<model::GenericParam> generics = {{"T", std::nullopt}};
  struct Case {
    AnnotationType annotation;
    bool unknown;
  };
  const std::vector<Case> cases = {
      {AnnotationType::simple("integer"), false},
      {AnnotationType::simple("T"), false},
      {AnnotationType::simple("\"lit\""), false},
      {AnnotationType::simple("StoreClass"), false},
      {AnnotationType::simple("StoreAlias"), false},
      {AnnotationType::simple("FileAlias"), false},
      {AnnotationType::simple("Missing"), true},
      {AnnotationType::union_of({AnnotationType::simple("string"), AnnotationType::simple("Missing")}), true},
      {AnnotationType::array(AnnotationType::simple("Missing")), true},
      // The name of a parameterised type is not tested, its arguments are.
      {AnnotationType::parameterized("Missing", {AnnotationType::simple("string")}), false},
      {AnnotationType::parameterized("List", {AnnotationType::simple("Missing")}), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(annotation_has_unknown_name(b.ctx(), c.annotation, generics), c.unknown) << c.annotation.to_text();
}

// Classes and aliases of the store and of the file, one of each kind.
ContextBuilder names_fixture() {
  TestStoreBuilder store;
  store.class_table("StoreClass");
  store.alias("StoreAlias", Num());
  ContextBuilder b(store.build());
  b.ctx().aliases.insert("FileAlias", Str());
  TableInfo file_class;
  file_class.name = "FileClass";
  b.ctx().classes.insert("FileClass", b.table(file_class));
  return b;
}

TEST(AnnotationNamesResolve, Cases) {
  ContextBuilder b = names_fixture();
  struct Case {
    const char* text;
    bool resolves;
  };
  const std::vector<Case> cases = {
      {"integer", true},
      {"unknown", true},
      {"fun", true},
      {"StoreClass", true},
      {"FileClass", true},
      {"StoreAlias", true},
      {"FileAlias", true},
      {"Missing", false},
      // A generic parameter is no type of the file: nothing is in scope here.
      {"T", false},
      {"string|Missing", false},
      {"(StoreClass|FileAlias)?", true},
      {"Missing[]", false},
      {"StoreClass[]", true},
      {"FileClass & Missing", false},
      // The name of a parameterised type is not tested, its arguments are.
      {"Missing<string>", true},
      {"List<string, Missing>", false},
      {"fun(a: Missing)", false},
      {"fun(a: string): Missing", false},
      {"fun(a: string, b): FileClass", true},
      {"{ x: number, y: Missing }", false},
      {"{ x: number, [string]: FileAlias }", true},
      {"...Missing", true},
      {"keyof Missing", true},
  };
  for (const Case& c : cases) {
    const AnnotationType annotation = parse_annotation_type(c.text);
    EXPECT_EQ(annotation_names_resolve(b.ctx(), annotation), c.resolves) << c.text << " as " << annotation.to_text();
  }
}

TEST(AnnotationNamesResolve, AHiddenStoreClassDoesNotResolve) {
  ContextBuilder b = names_fixture();
  b.ctx().classes.remove("StoreClass");
  EXPECT_FALSE(annotation_names_resolve(b.ctx(), AnnotationType::simple("StoreClass")));
  EXPECT_TRUE(annotation_has_unknown_name(b.ctx(), AnnotationType::simple("StoreClass"), {}));
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
