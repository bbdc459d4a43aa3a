// The cross-file lookups of globals: the once-per-analysis signature lookup and where its
// answer lands, the seed's two routes, the writer-union lookups of shared expressions and
// globals, and the whole-file pass over the file's own definitions of shared functions.
#include "engine/analysis/deferred/global_lookups.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/type_folding.hpp"
#include "engine/analysis/deferred/writer_cache.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace global_lookups_test {

using analysis::testing::ContextBuilder;
using analysis::testing::TestStoreBuilder;
using core::ValueType;
using deferred::testing::cache_harvest;
using deferred::testing::path_write_harvest;

// LIB is the file that writes or defines what the tests look up, and harvests are cached under its
// path. READER is the file being analysed, set as `current_path` where a test needs one.
const std::string LIB = "/w/lib.lua";
const std::string READER = "/w/reader.lua";

// The versions start without a resolved type. Their number limits how many occurrences of the
// symbol in an argument list can receive one.
model::Symbol parameter(std::size_t versions) {
  model::Symbol symbol;
  symbol.versions.resize(versions);
  return symbol;
}

// Reads through `data.symbol`, so an analysis's own copy of a shared symbol is seen instead of the
// store's record. A missing version and a version without a type both give nullopt; a test that
// must tell them apart also checks `versions.size()`.
std::optional<ValueType> version_type(const AnalysisData& data, SymbolIndex symbol, std::size_t k) {
  const model::Symbol& record = data.symbol(symbol);
  if (k >= record.versions.size()) return std::nullopt;
  return record.versions[k].resolved;
}

// Matches tag 0 only, the tag `writer_route` gives its writers. A dependency recorded under
// another tag needs its own check.
bool has_dependency(const AnalysisData& data, const std::string& path) {
  return data.resolve.dependency_files.contains(DependencyFile{path, 0});
}

// A shared function defined in LIB whose cross-file signature the cache holds.
struct SignatureFixture {
  TestStoreBuilder b;
  SymbolIndex first, second;
  FunctionIndex function;

  // `args` by name: 'a' the first parameter symbol, 'b' the second.
  SignatureFixture(std::string args, std::size_t first_versions, std::size_t second_versions) {
    // The symbols must exist before the function, because its argument list stores their indices.
    first = b.symbol(parameter(first_versions));
    second = b.symbol(parameter(second_versions));
    model::Function f;
    // Letters may repeat: "aabb" gives the list first, first, second, second. A letter other than
    // 'a' counts as the second symbol.
    for (char c : args) f.args.push_back(c == 'a' ? first : second);
    // The store's own return type is string, which no test's answer uses for returns, so a string
    // seen later means the returns were left alone.
    f.return_annotations = {ValueType::string()};
    function = b.function(std::move(f));
    core::ExternalLocation at;
    at.path = LIB;
    at.start = 10;
    // The location names the same path that `build` caches the answer under; a different path here
    // would leave the lookup without that answer.
    b.fields().function_locations.get_mut_copy(function) = at;
  }

  // The store comes first because the cache entry is made for it. Tests add their marks to `b`
  // before calling this, and the answer is filed under the function's index value.
  StoreRef build(const HarvestedSignature& answer) {
    StoreRef store = b.build();
    FileHarvest harvest;
    harvest.function_signatures[function.value()] = answer;
    cache_harvest(store, LIB, std::move(harvest));
    return store;
  }
};

// The shared function is marked and has a cached answer, yet the lookups are given a function and
// a local that belong to the analysis itself. Such ids must not even count as attempts, so all
// four containers stay empty.
TEST(DeferredGlobalFunctionSignature, OwnIdsMarkAndChangeNothing) {
  SignatureFixture f("a", 1, 1);
  f.b.fields().marked_functions.insert(f.function);
  ContextBuilder c(f.build({{ValueType::number()}, {}, {ValueType::number()}, {"T"}}));
  const FunctionIndex own = c.function();
  const SymbolIndex local = c.local("x", c.root());
  c.ctx().current_path = READER;

  deferred_global_function_signature(c.ctx(), own.value());
  seed_deferred_global_type(c.ctx(), local);
  EXPECT_TRUE(c.ctx().deferred.attempted_functions.empty());
  EXPECT_TRUE(c.ctx().shared_function_copies.empty());
  EXPECT_TRUE(c.ctx().shared_symbol_copies.empty());
  EXPECT_TRUE(c.ctx().resolve.dependency_files.empty());
}

// The set that lists the function decides how much of the answer is used. A marked function takes
// returns, parameters and generics; one listed only for untyped parameters takes parameters and
// generics and keeps its string return.
TEST(DeferredGlobalFunctionSignature, TheAnswerLandsInTheOverlaysByMode) {
  // In these initialisers the first list holds the returns, the third the parameter types and the
  // fourth the names of the generics. Number and boolean differ so that a mix-up of returns and
  // parameters would show.
  const HarvestedSignature with_generics{{ValueType::number()}, {}, {ValueType::boolean()}, {"T"}};
  const HarvestedSignature without_generics{{ValueType::number()}, {}, {ValueType::boolean()}, {}};
  struct Case {
    const char* name;
    bool full;
    HarvestedSignature answer;
    // The function record is copied only when something on it changes. With parameters only, the
    // type goes to the parameter's symbol and the store's function is used as it is.
    bool function_copied;
    ValueType returns;  // of the function as the file sees it
    std::size_t generics;
  };
  const Case cases[] = {
      {"full", true, with_generics, true, ValueType::number(), 1},
      {"full without generics", true, without_generics, true, ValueType::number(), 0},
      {"parameters with generics", false, with_generics, true, ValueType::string(), 1},
      {"parameters only", false, without_generics, false, ValueType::string(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SignatureFixture f("a", 1, 1);
    (c.full ? f.b.fields().marked_functions : f.b.fields().untyped_param_functions).insert(f.function);
    ContextBuilder cb(f.build(c.answer));
    AnalysisContext& ctx = cb.ctx();
    deferred_global_function_signature(ctx, f.function.value());

    EXPECT_TRUE(ctx.deferred.attempted_functions.contains(f.function));
    // The parameter type is written to the symbol, so it is expected in all four cases, even where
    // no function copy is made.
    EXPECT_EQ(version_type(ctx, f.first, 0), ValueType::boolean());
    EXPECT_EQ(ctx.shared_function_copies.contains(f.function), c.function_copied);
    // `ctx.function` gives the copy if there is one and the store's record otherwise, so one set
    // of checks serves both outcomes.
    const model::Function& seen = ctx.function(f.function);
    ASSERT_EQ(seen.return_annotations.size(), 1u);
    EXPECT_EQ(seen.return_annotations[0], c.returns);
    ASSERT_EQ(seen.generics.size(), c.generics);
    // The raw constraints run parallel to the generics and need one entry for each, even though
    // the answer brings names without constraints.
    ASSERT_EQ(seen.generic_constraints_raw.size(), c.generics);
    if (c.generics) {
      EXPECT_EQ(seen.generics[0].name, "T");
      EXPECT_FALSE(seen.generics[0].constraint);
    }
    EXPECT_TRUE(has_dependency(ctx, LIB));
  }
}

// Occurrence k of a symbol fills its version k. Number and string go to versions 0 and 1 of the
// first symbol, boolean goes to version 0 of the second, and nil would need a version 1 that does
// not exist.
TEST(DeferredGlobalFunctionSignature, ARepeatedParameterSymbolFillsOneVersionPerOccurrence) {
  // (a, a, b, b): a has two versions, b only one, so b's second occurrence writes nothing.
  SignatureFixture f("aabb", 2, 1);
  f.b.fields().untyped_param_functions.insert(f.function);
  ContextBuilder c(f.build(
      {{}, {}, {ValueType::number(), ValueType::string(), ValueType::boolean(), ValueType::nil()}, {}}));
  deferred_global_function_signature(c.ctx(), f.function.value());

  EXPECT_EQ(version_type(c.ctx(), f.first, 0), ValueType::number());
  EXPECT_EQ(version_type(c.ctx(), f.first, 1), ValueType::string());
  EXPECT_EQ(version_type(c.ctx(), f.second, 0), ValueType::boolean());
  // The type left over must not add a version to the symbol.
  EXPECT_EQ(c.ctx().symbol(f.second).versions.size(), 1u);
}

// Attempts belong to the analysis context, not to the store. The context that asked too early
// stays without a type, while another context over the same store gets the number.
TEST(DeferredGlobalFunctionSignature, ASecondAskReturnsAtOnceEvenAfterNoAnswer) {
  SignatureFixture f("a", 1, 1);
  f.b.fields().marked_functions.insert(f.function);
  StoreRef store = f.b.build();
  // Nothing cached and the file does not exist: no answer.
  ContextBuilder c(store);
  deferred_global_function_signature(c.ctx(), f.function.value());
  // An ask that finds nothing still counts as an attempt.
  EXPECT_TRUE(c.ctx().deferred.attempted_functions.contains(f.function));
  EXPECT_TRUE(c.ctx().shared_symbol_copies.empty());

  // An answer that appears later is not asked for within the same analysis.
  FileHarvest harvest;
  harvest.function_signatures[f.function.value()] = {{ValueType::number()}, {}, {ValueType::number()}, {}};
  cache_harvest(store, LIB, std::move(harvest));
  deferred_global_function_signature(c.ctx(), f.function.value());
  EXPECT_TRUE(c.ctx().shared_symbol_copies.empty());
  EXPECT_TRUE(c.ctx().shared_function_copies.empty());

  // A fresh analysis asks and gets it.
  ContextBuilder fresh(store);
  deferred_global_function_signature(fresh.ctx(), f.function.value());
  EXPECT_EQ(version_type(fresh.ctx(), f.first, 0), ValueType::number());
}

// A global that LIB writes: by the name route (deferred_global_keys) and by the writer route.
struct GlobalFixture {
  TestStoreBuilder b;
  // The global starts as `any`, which a seed may replace; compare the record table below, which it
  // may not.
  SymbolIndex global = b.global("Shared", {ValueType::any()});

  // This route takes the type from the `global_types` entry that LIB's harvest holds for the
  // global. Both the key and the site with its path are filled in here.
  void name_route() {
    b.fields().deferred_global_keys[global] = "Shared";
    model::ValueGlobalSite site;
    site.path = LIB;
    site.name = "Shared";
    b.fields().value_global_sites[global] = site;
  }
  // The assignment replaces an earlier list, so one call must name all writers. Each gets tag 0,
  // which `has_dependency` expects.
  void writer_route(std::vector<std::string> paths) {
    std::vector<model::WriterEntry> writers;
    for (std::string& path : paths) writers.push_back({std::move(path), 0});
    b.fields().deferred_global_writers[global] = std::move(writers);
  }
};

// Both routes are open in both rounds, and LIB's cached write of a number is there each time. Only
// the second round adds a named type, so in the first a fallback to the writers would show as a
// copy of the symbol.
TEST(SeedDeferredGlobalType, TheNameRouteWinsOverTheWriterRouteEvenWithoutAType) {
  for (const bool named_type : {false, true}) {
    SCOPED_TRACE(named_type);
    GlobalFixture f;
    f.name_route();
    f.writer_route({LIB});
    StoreRef store = f.b.build();
    FileHarvest harvest = path_write_harvest(1, f.global.value(), {ValueType::number()});
    if (named_type) harvest.global_types[f.global.value()] = ValueType::string();
    cache_harvest(store, LIB, std::move(harvest));

    ContextBuilder c(store);
    c.ctx().current_path = READER;
    seed_deferred_global_type(c.ctx(), f.global);
    if (named_type) {
      EXPECT_EQ(version_type(c.ctx(), f.global, 0), ValueType::string());
      EXPECT_TRUE(has_dependency(c.ctx(), LIB));
    } else {
      // The writers' number is never asked for.
      EXPECT_FALSE(c.ctx().shared_symbol_copies.contains(f.global));
    }
  }
}

// The `symbol_name_ids` entry links the global to a table. The seeded type is then string
// intersected with that table, not plain string.
TEST(SeedDeferredGlobalType, TheNameRouteTiesTheAnswerToTheGlobalsTable) {
  GlobalFixture f;
  f.name_route();
  const TableIndex table = f.b.table();
  f.b.fields().symbol_name_ids[f.global] = table;
  StoreRef store = f.b.build();
  FileHarvest harvest;
  harvest.global_types[f.global.value()] = ValueType::string();
  cache_harvest(store, LIB, std::move(harvest));

  ContextBuilder c(store);
  // No current path is set here; the name route answers without one.
  seed_deferred_global_type(c.ctx(), f.global);
  EXPECT_EQ(version_type(c.ctx(), f.global, 0), intersect_with_global_table(ValueType::string(), table));
}

// One call folds number from LIB and nil from the other file into a union. Both harvests must be
// cached before it, since the copy it makes blocks a later seed.
TEST(SeedDeferredGlobalType, TheWriterRouteFoldsEveryWriterAndKeepsAnEarlierCopy) {
  const std::string other = "/w/other.lua";
  GlobalFixture f;
  f.writer_route({LIB, other});
  StoreRef store = f.b.build();
  cache_harvest(store, LIB, path_write_harvest(1, f.global.value(), {ValueType::number()}));
  cache_harvest(store, other, path_write_harvest(1, f.global.value(), {ValueType::nil()}));

  ContextBuilder c(store);
  c.ctx().current_path = READER;
  seed_deferred_global_type(c.ctx(), f.global);
  // Both writers count (nil kept), and both are dependencies.
  EXPECT_EQ(version_type(c.ctx(), f.global, 0), ValueType::union_of({ValueType::number(), ValueType::nil()}));
  EXPECT_TRUE(has_dependency(c.ctx(), LIB));
  EXPECT_TRUE(has_dependency(c.ctx(), other));

  // A symbol the file already holds a copy of is not seeded again.
  c.ctx().shared_symbol_copies.at(f.global).versions[0].resolved = ValueType::boolean();
  seed_deferred_global_type(c.ctx(), f.global);
  EXPECT_EQ(version_type(c.ctx(), f.global, 0), ValueType::boolean());
}

// The store already knows the global as one particular table. The writers offer only a table
// without an index, or a number, and taking that would lose the link to the known table, so no
// copy is made.
TEST(SeedDeferredGlobalType, ARecordTableIsNotReplacedByABareOne) {
  GlobalFixture f;
  const TableIndex record = f.b.table();
  f.b.symbol_at(f.global).versions.back().resolved = ValueType::table(record);
  f.writer_route({LIB});
  StoreRef store = f.b.build();
  cache_harvest(store, LIB, path_write_harvest(1, f.global.value(), {ValueType::table(), ValueType::number()}));

  ContextBuilder c(store);
  seed_deferred_global_type(c.ctx(), f.global);
  EXPECT_FALSE(c.ctx().shared_symbol_copies.contains(f.global));
}

// LIB's number is cached from the start, yet the lookup gives nothing until the context has a
// path. The empty result is not remembered: the same context answers once the path is set.
TEST(WriterUnionLookups, WithoutAPathThereIsNoTypeAndNoOwnDefinition) {
  GlobalFixture f;
  f.writer_route({LIB});
  const FunctionIndex shared = f.b.function();
  f.b.fields().file_function_ids.write()[READER] = {shared};
  StoreRef store = f.b.build();
  cache_harvest(store, LIB, path_write_harvest(1, f.global.value(), {ValueType::number()}));

  ContextBuilder c(store);
  c.function();
  EXPECT_FALSE(deferred_type_for_path_access(c.ctx(), f.global));
  EXPECT_TRUE(own_definitions_of_shared_functions(c.ctx()).empty());
  // With the path, the same lookup answers.
  c.ctx().current_path = READER;
  EXPECT_EQ(deferred_type_for_path_access(c.ctx(), f.global), ValueType::number());
}

TEST(WriterUnionLookups, OnlyTheExpressionLookupRecordsItsWriters) {
  GlobalFixture f;
  f.writer_route({LIB});
  const ExprId value = f.b.expr(model::Expr::Constant{ValueType::any()});
  f.b.fields().deferred_value_exprs.write().insert(value);
  // Tag 3 differs from the 0 used elsewhere in these tests, so a lookup that dropped the tag would
  // be noticed.
  f.b.fields().expr_writer_records.write()[value] = {{LIB, 3}};
  StoreRef store = f.b.build();
  FileHarvest harvest = path_write_harvest(1, f.global.value(), {ValueType::number()});
  // Expression writes are keyed with 0 and the expression's id, while the global's entry was made
  // with 1. One harvest thus holds string for the expression and number for the global, and the
  // result tells which entry was read.
  harvest.path_writes[{0, value.value()}].types = {ValueType::string()};
  cache_harvest(store, LIB, std::move(harvest));

  ContextBuilder c(store);
  c.ctx().current_path = READER;
  // This lookup has to run before the expression lookup, whose recorded writer would otherwise
  // fill the dependency set checked next.
  EXPECT_EQ(deferred_type_for_path_access(c.ctx(), f.global), ValueType::number());
  EXPECT_TRUE(c.ctx().resolve.dependency_files.empty());

  EXPECT_EQ(deferred_expression_type(c.ctx(), value), ValueType::string());
  // The store's tag of the writer goes with it.
  EXPECT_TRUE(c.ctx().resolve.dependency_files.contains(DependencyFile{LIB, 3}));

  // Unlisted ids give nothing.
  EXPECT_FALSE(deferred_expression_type(c.ctx(), f.b.expr(model::Expr::Constant{ValueType::any()})));
  EXPECT_FALSE(deferred_type_for_path_access(c.ctx(), f.b.global("Unlisted")));
}

// READER defines the shared function `shared` (parameter untyped in the store) at offset 40;
// `called` is a shared function the file only calls.
struct OwnDefinitionFixture {
  TestStoreBuilder b;
  SymbolIndex param = b.symbol(parameter(1));
  FunctionIndex shared, called;
  SymbolIndex called_param = b.symbol(parameter(1));

  OwnDefinitionFixture() {
    model::Function f;
    f.args = {param};
    shared = b.function(f);
    f.args = {called_param};
    called = b.function(f);
    core::ExternalLocation at;
    at.path = READER;
    at.start = 40;
    b.fields().function_locations.get_mut_copy(shared) = at;
    // Only the path changes. `called` also starts at offset 40, but in LIB, so an offset without
    // its path does not identify a function.
    at.path = LIB;
    b.fields().function_locations.get_mut_copy(called) = at;
    b.fields().file_function_ids.write()[READER] = {shared};
    // Being listed here and not as marked limits both functions to parameter types. A test that
    // wants returns and overloads replaced adds the mark itself.
    b.fields().untyped_param_functions.insert(shared);
    b.fields().untyped_param_functions.insert(called);
  }
};

// The pass does two jobs: it settles the shared functions the file refers to, and it publishes the
// file's own definitions of shared functions. An active deferred frame stops only the second.
TEST(FinishDeferredGlobals, OwnDefinitionsArePublishedOnlyOutsideADeferredContext) {
  for (const bool inside : {false, true}) {
    SCOPED_TRACE(inside);
    OwnDefinitionFixture f;
    StoreRef store = f.b.build();
    FileHarvest harvest;
    harvest.function_signatures[f.called.value()] = {{}, {}, {ValueType::string()}, {}};
    cache_harvest(store, LIB, std::move(harvest));

    ContextBuilder c(store);
    c.ctx().current_path = READER;
    const SymbolIndex own_param = c.local("p", c.root());
    c.resolve(own_param, 0, ValueType::number());
    model::Function own;
    own.args = {own_param};
    // Offset 40 in READER is where the store places `shared`; this match pairs the file's function
    // with the shared one.
    own.def_node.start = 40;
    own.def_node.node_id = core::NodeId(1);
    const FunctionIndex mine = c.function(own);
    c.function();  // a function without definition node is no candidate
    // The file calls `called`.
    ResolvedCall call;
    call.function = f.called;
    // The constant merely serves as a key for the call. What matters to the pass is the shared
    // function stored in the call.
    c.ctx().calls.resolved_calls[c.constant(ValueType::nil())] = call;

    const auto defined = own_definitions_of_shared_functions(c.ctx());
    ASSERT_EQ(defined.size(), 1u);
    EXPECT_EQ(defined.at(f.shared), mine);

    {
      // The guard is created only in the inside round, and the block ends it right after the pass,
      // so the checks below and the next round run without the frame.
      std::optional<DeferredFrameGuard> frame;
      if (inside) frame.emplace(std::vector<std::string>{"/w/asker.lua"}, nullptr, nullptr);
      finish_deferred_globals(c.ctx());
    }
    // The referenced function is settled in both cases.
    EXPECT_TRUE(c.ctx().deferred.attempted_functions.contains(f.called));
    EXPECT_EQ(version_type(c.ctx(), f.called_param, 0), ValueType::string());
    // The file's own definition types the shared parameter only outside.
    EXPECT_EQ(c.ctx().deferred.attempted_functions.contains(f.shared), !inside);
    EXPECT_EQ(version_type(c.ctx(), f.param, 0), inside ? std::nullopt : std::optional(ValueType::number()));
    // Neither function is one whose whole signature other files ask for.
    EXPECT_TRUE(c.ctx().shared_function_copies.empty());
  }
}

// No harvest is cached, so the new returns and overloads can come only from the file's own
// function. It has no return annotations of its own; boolean is taken from its return-only
// overload.
TEST(FinishDeferredGlobals, AnOwnDefinitionOfAMarkedFunctionReplacesItsReturnsAndOverloads) {
  OwnDefinitionFixture f;
  f.b.fields().marked_functions.insert(f.shared);
  f.b.function_at(f.shared).return_annotations = {ValueType::any()};
  f.b.function_at(f.shared).overloads = {core::ResolvedOverload{}};
  StoreRef store = f.b.build();
  ContextBuilder c(store);
  c.ctx().current_path = READER;
  // A return-only overload gives the file's function its returns.
  core::ResolvedOverload returns_boolean;
  returns_boolean.is_return_only = true;
  returns_boolean.returns = {ValueType::boolean()};
  model::Function own;
  own.def_node.start = 40;
  own.def_node.node_id = core::NodeId(1);
  own.overloads = {returns_boolean};
  c.function(own);

  finish_deferred_globals(c.ctx());
  ASSERT_TRUE(c.ctx().shared_function_copies.contains(f.shared));
  const model::Function& seen = c.ctx().function(f.shared);
  // Comparing with a list of one shows that the store's overload was replaced and not kept beside
  // the new one.
  EXPECT_EQ(seen.overloads, std::vector<core::ResolvedOverload>{returns_boolean});
  EXPECT_EQ(seen.return_annotations, std::vector<ValueType>{ValueType::boolean()});
}

}  // namespace global_lookups_test
}  // namespace orvane::engine::analysis::deferred
