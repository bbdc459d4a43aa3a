// The documentation model over hand-built stores: the store shapes that small projects do
// not easily make (no class locations, unnamed parents, parameter types from resolution,
// function literals held by value).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "doc/doc_model.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::doc {
namespace {

using namespace engine::analysis::model;
using core::ValueType;
using engine::analysis::testing::location;
using engine::analysis::testing::TestStoreBuilder;
using engine::annotations::AnnotationType;

// Checks collect_doc_classes on stores put together in memory, without parsing Lua. Each test adds
// tables, symbols and functions to a TestStoreBuilder, then build_value() gives the store that is
// queried. The first two tests cover which classes are chosen, by location or by a list of names,
// and the third covers how one class's header, members, parameters and returns are written.
// named_param serves the third test and adds one version to every symbol, so an unknown type is a
// version without a resolved type.
SymbolIndex named_param(TestStoreBuilder& b, std::string name, std::optional<ValueType> resolved) {
  Symbol symbol;
  symbol.name = SymbolName::name(std::move(name));
  symbol.versions.push_back(SymbolVersion{.resolved = std::move(resolved)});
  return b.symbol(std::move(symbol));
}

// The class is in the store but has no recorded location, so the path test cannot place it under
// the project. A list of names selects it without needing a location.
TEST(DocModel, NoClassLocationsMeansNothingWithoutAFilter) {
  TestStoreBuilder b;
  b.class_table("Frame");
  const PreResolvedGlobals store = b.build_value();
  EXPECT_TRUE(collect_doc_classes(store, "/project", std::nullopt).empty());
  EXPECT_EQ(collect_doc_classes(store, "/project", std::vector<std::string>{"Frame"}).size(), 1u);
}

// With /work/Addon as the root, a plain text prefix test would wrongly accept /work/Addon2, and
// would reject /work//Addon/./Dotted.lua, which names a file inside the root. Comparing components
// gets both right.
TEST(DocModel, ThePathTestGoesByComponents) {
  TestStoreBuilder b;
  const std::pair<const char*, const char*> placed[] = {
      {"Inside", "/work/Addon/Core/Inside.lua"}, {"Sibling", "/work/Addon2/Sibling.lua"},
      {"Above", "/work/Above.lua"}, {"Dotted", "/work//Addon/./Dotted.lua"}};
  // The table and its location are separate records joined only by the class name, so both must
  // use the same one.
  for (const auto& [name, path] : placed) {
    b.class_table(name);
    b.fields().class_locations.write().emplace(name, location(path));
  }
  // Has no location while other classes do, and must still be left out.
  b.class_table("Nowhere");
  const PreResolvedGlobals store = b.build_value();
  std::vector<std::string> names;
  for (const DocClass& c : collect_doc_classes(store, "/work/Addon", std::nullopt)) names.push_back(c.name);
  // The result is in name order: Inside was added before Dotted but comes after it.
  EXPECT_EQ(names, (std::vector<std::string>{"Dotted", "Inside"}));
}

TEST(DocModel, ParentsMembersAndParameterTypes) {
  TestStoreBuilder b;
  const TableIndex named_parent = b.class_table("Widget");
  // A parent without a class name has nothing to print, so the header is expected to list Widget
  // alone.
  const TableIndex unnamed_parent = b.table(TableInfo{.value_type = ValueType::number()});

  // Shared by several parameters so that only the annotation and the optional flag differ between
  // them: "label" is optional and loses nil, giving "string", while "plain" is not and gives
  // "string?".
  const ValueType string_or_nil = ValueType::union_unchecked({ValueType::string(), ValueType::nil()});
  Function show;
  show.args = {named_param(b, "self", std::nullopt), named_param(b, "label", string_or_nil),
               named_param(b, "text", string_or_nil), named_param(b, "count", ValueType::number()),
               named_param(b, "plain", string_or_nil), named_param(b, "none", std::nullopt),
               named_param(b, "either", string_or_nil)};
  show.param_annotations = {AnnotationType::simple(""), AnnotationType::simple("any"), AnnotationType::simple("string"),
                            AnnotationType::simple(""), AnnotationType::simple(""), AnnotationType::simple(""),
                            AnnotationType::optional_of(AnnotationType::simple("any"))};
  show.param_optional = {false, true, true, false, false, false, true};
  // Matched to the parameters by position and shorter than their list. Positions past its end have
  // no description, which the check on "text" relies on.
  show.param_descriptions = {std::nullopt, std::string("The label")};
  const FunctionIndex show_id = b.function(std::move(show));

  Function make;
  make.args = {named_param(b, "kind", ValueType::type_variable("T"))};
  // The constraint on T is what turns the bare variable into "<T:Widget>" for both the parameter
  // and the first return.
  make.generics = std::vector<GenericParam>{{"T", ValueType::table(named_parent)}};
  make.return_annotations = {ValueType::type_variable("T"), ValueType::string()};
  // Applies to the last return only: string becomes "...string" and the first return is unchanged.
  make.has_vararg_return = true;
  make.return_labels = {std::string("made")};
  // The vararg is reported as one more parameter named "...", so the single declared argument
  // yields two entries.
  make.is_vararg = true;
  make.vararg_annotation = AnnotationType::simple("number");
  make.vararg_description = std::string("more");
  const FunctionIndex make_id = b.function(std::move(make));
  // A function held only by its value expression.
  const ExprId literal = b.expr(Expr(Expr::FunctionLiteral{make_id}));

  TableInfo button{.parents = {named_parent, unnamed_parent}};
  button.decl_strings = {"Alpha"};
  FieldInfo show_field{.ty = ValueType::function(show_id)};
  button.fields.insert_or_assign("Show", show_field);
  // The stored type says only any, so the function has to be reached through the value expression
  // for Make to count as a function with parameters.
  FieldInfo make_field{.value_expr = literal, .ty = ValueType::any()};
  button.fields.insert_or_assign("Make", make_field);
  FieldInfo declared{.ty = std::nullopt};
  button.fields.insert_or_assign("declared", declared);
  FieldInfo typed{.ty = ValueType::number()};
  // Text kept from the declaration is preferred over the resolved type, so this member reads
  // "integer" and not "number".
  typed.signature_text = std::string("integer");
  button.fields.insert_or_assign("typed", typed);
  // Missing from the declared fields set below, so it is not documented. Make and Show are missing
  // there too but are kept, being functions.
  button.fields.insert_or_assign("assigned", FieldInfo{.ty = ValueType::number()});
  // Uses the same function as Show, so its private visibility is the only reason for it to be left
  // out.
  FieldInfo hidden{.visibility = VISIBILITY_PRIVATE, .ty = ValueType::function(show_id)};
  button.fields.insert_or_assign("hidden", hidden);
  b.class_table("Button", std::move(button));
  b.fields().declared_class_fields.write()["Button"] = {"declared", "typed"};
  const PreResolvedGlobals store = b.build_value();

  const auto classes = collect_doc_classes(store, "/", std::vector<std::string>{"Button"});
  ASSERT_EQ(classes.size(), 1u);
  const DocClass& c = classes[0];
  EXPECT_EQ(c.headers.at(0).parents, (std::vector<std::string>{"Widget"}));
  EXPECT_EQ(c.headers.at(0).see_text, "@see Alpha");
  std::vector<std::string> names;
  for (const DocMember& m : c.members) names.push_back(m.name);
  // Capitals sort before lower case here. The indexes used below depend on this order.
  EXPECT_EQ(names, (std::vector<std::string>{"Make", "Show", "declared", "typed"}));

  const DocMember& make_member = c.members[0];
  EXPECT_EQ(make_member.kind, DocMemberKind::FunctionKind);
  // An ASSERT ends the test on failure, so the element accesses that follow never run past the
  // end.
  ASSERT_EQ(make_member.params->size(), 2u);
  EXPECT_EQ((*make_member.params)[0].type_text, "<T:Widget>");
  EXPECT_EQ((*make_member.params)[1].name, "...");
  EXPECT_EQ((*make_member.params)[1].type_text, "number");
  EXPECT_EQ((*make_member.params)[1].description, "more");
  ASSERT_EQ(make_member.returns.size(), 2u);
  EXPECT_EQ(make_member.returns[0].type_text, "<T:Widget>");
  EXPECT_EQ(make_member.returns[0].name, "made");
  EXPECT_EQ(make_member.returns[1].type_text, "...string");
  EXPECT_FALSE(make_member.returns[1].name.has_value());

  const DocMember& show_member = c.members[1];
  EXPECT_EQ(show_member.kind, DocMemberKind::MethodKind);
  std::vector<std::string> types;
  for (const DocParam& p : *show_member.params) types.push_back(p.type_text);
  // self: the class; optional "any": the resolved type without nil; an annotation as written;
  // the empty marker: the resolved type; nothing known: "any"; a union annotation as written.
  EXPECT_EQ(types, (std::vector<std::string>{"Button", "string", "string", "number", "string?", "any",
                                             AnnotationType::optional_of(AnnotationType::simple("any")).to_text()}));
  EXPECT_EQ((*show_member.params)[1].description, "The label");
  EXPECT_FALSE((*show_member.params)[2].description.has_value());

  EXPECT_EQ(c.members[2].type_text, "any");
  EXPECT_EQ(c.members[2].kind, DocMemberKind::FieldKind);
  EXPECT_EQ(c.members[3].type_text, "integer");
}

}  // namespace
}  // namespace orvane::doc
