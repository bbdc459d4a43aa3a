// The signature parts a writer file adds to a shared function: open parameters only,
// the generic names those types use, and overloads made self-contained.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/deferred/harvest_signature.hpp"
#include "engine/analysis/deferred/harvest_test_support.hpp"
#include "engine/analysis/deferred/self_contained.hpp"

namespace orvane::engine::analysis::deferred::testing {
namespace {

using analysis::testing::TestStoreBuilder;
using annotations::AnnotationType;
using core::TypeKind;
using core::ValueType;

// A store parameter symbol with one version, typed or not.
SymbolIndex store_param(TestStoreBuilder& builder, std::string name, std::optional<ValueType> type) {
  Symbol symbol;
  symbol.name = SymbolName::name(std::move(name));
  SymbolVersion version;
  // Passing no type leaves the version unresolved, which is how a parameter stays open for a
  // writer to fill.
  version.resolved = std::move(type);
  symbol.versions.push_back(version);
  return builder.symbol(symbol);
}

// Keeps the store beside the id, since the id means something only within the store that issued
// it.
struct SharedFunction {
  StoreRef store;
  FunctionIndex id;
};

// fun(a, b: string, c) where c's symbol already has a type; listed as untyped or not.
SharedFunction shared_function(bool listed, std::vector<std::string> generics = {}) {
  TestStoreBuilder builder;
  Function s;
  s.args = {store_param(builder, "a", std::nullopt), store_param(builder, "b", std::nullopt),
            store_param(builder, "c", ValueType::number())};
  s.param_annotations = {AnnotationType::simple(""), AnnotationType::simple("string"), AnnotationType::simple("")};
  for (std::string& g : generics) s.generics.push_back({std::move(g), std::nullopt});
  const FunctionIndex id = builder.function(s);
  // Membership in this set is what admits the function to parameter harvesting; without it the
  // same open parameters yield nothing.
  if (listed) builder.fields().untyped_param_functions.insert(id);
  return {builder.build(), id};
}

// Falls back to index 0 after the failed expectation, so a wrong name is reported as a test
// failure instead of an empty optional being dereferenced.
FunctionIndex own_function(const FileAnalysis& a, std::string_view name) {
  const auto f = type_of(a, name).function_index();
  EXPECT_TRUE(f);
  return f ? *f : FunctionIndex(0);
}

// The writer annotates all three parameters, so each one left out is left out because of the store
// and not for want of a type.
TEST(HarvestParamTypes, OnlyParametersTheStoreLeavesOpenGetATypes) {
  const SharedFunction shared = shared_function(true);
  const FileAnalysis a = analyze_snippet(
      "---@param a number\n---@param b boolean\n---@param c boolean\nlocal function f(a, b, c) end\n");
  // Two functions are named here: the store's id says which parameters are open, the file's own
  // index says where the types come from.
  const HarvestedParams got = harvest_param_types(*shared.store, shared.id, own_function(a, "f"), a,
                                                  std::string(kWriterPath), HarvestContext::empty_table_map());
  // The list keeps one slot per parameter, so a type is matched to its parameter by position even
  // when its neighbours are empty.
  ASSERT_EQ(got.param_types.size(), 3u);
  EXPECT_EQ(got.param_types[0], ValueType::number());
  EXPECT_EQ(got.param_types[1], std::nullopt);  // the store annotates b
  EXPECT_EQ(got.param_types[2], std::nullopt);  // the store's c already has a type
  EXPECT_TRUE(got.generic_names.empty());
}

// The two halves differ in what comes back: an unlisted function gives an empty list, while a
// listed one gives a full-length list whose slot for a is empty because any tells nothing.
TEST(HarvestParamTypes, NothingForAFunctionNotListedOrAnAnyType) {
  const FileAnalysis a = analyze_snippet("---@generic T\n---@param a T\nlocal function f(a, b, c) end\n");
  const SharedFunction unlisted = shared_function(false);
  const HarvestedParams none = harvest_param_types(*unlisted.store, unlisted.id, own_function(a, "f"), a,
                                                   std::string(kWriterPath), HarvestContext::empty_table_map());
  EXPECT_TRUE(none.param_types.empty());
  EXPECT_TRUE(none.generic_names.empty());

  const FileAnalysis untyped = analyze_snippet("---@param a any\nlocal function f(a, b, c) end\n");
  const SharedFunction listed = shared_function(true);
  const HarvestedParams got = harvest_param_types(*listed.store, listed.id, own_function(untyped, "f"), untyped,
                                                  std::string(kWriterPath), HarvestContext::empty_table_map());
  ASSERT_EQ(got.param_types.size(), 3u);
  EXPECT_EQ(got.param_types[0], std::nullopt);
}

// The writer declares T, U and K, and only T appears in a harvested type. With no store generics
// the names are {T}; with T already declared by the store they are empty.
TEST(HarvestParamTypes, GenericNamesAreTheWritersOwnThatSomeTypeUses) {
  const FileAnalysis a = analyze_snippet(
      "---@generic T, U, K\n---@param a T\nlocal function f(a, b, c) end\n");
  struct Case {
    std::vector<std::string> store_generics;
    std::vector<std::string> names;
  };
  // U is declared but unused; a name the store declares already is not the writer's to add.
  for (const Case& c : {Case{{}, {"T"}}, Case{{"T"}, {}}}) {
    const SharedFunction shared = shared_function(true, c.store_generics);
    const HarvestedParams got = harvest_param_types(*shared.store, shared.id, own_function(a, "f"), a,
                                                    std::string(kWriterPath), HarvestContext::empty_table_map());
    ASSERT_EQ(got.param_types.size(), 3u);
    ASSERT_TRUE(got.param_types[0]);
    // The type itself still refers to T in both cases; the store's own declaration changes only
    // which names are added.
    EXPECT_TRUE(got.param_types[0]->mentions_type_variable("T")) << core::to_debug_string(got.param_types[0]);
    EXPECT_EQ(got.generic_names, c.names);
  }
}

// The overload holds a type that refers to a table of the analysed file. The harvest must turn it
// into a shape, while names, flags and the description pass through unchanged.
TEST(HarvestReturnRecord, TypesBecomeSelfContainedAndTheRestIsCopied) {
  const FileAnalysis a = analyze_snippet("local t = { x = 1 }\n");
  core::ResolvedOverload overload;
  overload.params.push_back({"p", type_of(a, "t"), true});
  // A parameter without a type must come back without one, not as any.
  overload.params.push_back({"q", std::nullopt, false});
  // T and V differ only in whether they are among the type parameters given to the harvest below,
  // so their results show that rule alone.
  overload.returns = {type_of(a, "t"), ValueType::type_variable("T"), ValueType::type_variable("V")};
  overload.is_return_only = true;
  overload.description = "d";
  overload.is_vararg = true;

  // The last member names the type variables that may remain. T is in it and survives; V is not,
  // so it comes back as any.
  const HarvestParts parts{a, a.store(), std::string(kWriterPath), HarvestContext::empty_table_map(), {"T"}};
  const core::ResolvedOverload got = harvest_return_record(overload, parts);
  ASSERT_EQ(got.params.size(), 2u);
  EXPECT_EQ(got.params[0].name, "p");
  EXPECT_TRUE(got.params[0].optional);
  ASSERT_TRUE(got.params[0].typ);
  EXPECT_TRUE(got.params[0].typ->is(TypeKind::TableShape));
  // Being a shape is not enough: the types inside it must be self-contained as well.
  EXPECT_TRUE(self_contained(*got.params[0].typ));
  EXPECT_EQ(got.params[1].typ, std::nullopt);
  ASSERT_EQ(got.returns.size(), 3u);
  EXPECT_TRUE(got.returns[0].is(TypeKind::TableShape));
  EXPECT_EQ(got.returns[1], ValueType::type_variable("T"));
  EXPECT_TRUE(got.returns[2].is(TypeKind::Any));
  EXPECT_TRUE(got.is_return_only);
  EXPECT_EQ(got.description, "d");
  EXPECT_TRUE(got.is_vararg);
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred::testing
