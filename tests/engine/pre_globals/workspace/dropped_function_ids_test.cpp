// A function's drop and insertion with the symbol shift run inside them: the function
// locations go on beside the shift, whose refusal refuses the whole, and the result equals the
// full build.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../scanned_stubs.hpp"
#include "../store_pair.hpp"
#include "engine/pre_globals/blob/codec_helpers.hpp"
#include "engine/pre_globals/blob/store_codec.hpp"
#include "engine/pre_globals/workspace/build_on_stubs.hpp"
#include "engine/pre_globals/workspace/dropped_function_ids.hpp"
#include "engine/pre_globals/workspace/shifted_symbol_ids.hpp"

namespace orvane::engine::pre_globals::workspace {
namespace {

using model::PreResolvedGlobals;
using testing::ScannedStubs;

// Edits a built layer in place, dropping or inserting the function Gone, and compares its encoding
// with that of a layer built from the matching sources. One small stub store lies under each
// layer, and the ids the edits need are read from the layer that still holds Gone. Each edit takes
// the symbol shift as a callback, so each test runs twice: once with the callback's own result
// passed on, once with it turned into a refusal. Entries kept by name are handled by the tests
// themselves, before the drop and after the insertion.
const char* const kDropStubText = "---@param text string\nfunction print(text) end\n";

PreResolvedGlobals drop_stub_store() {
  ScannedStubs stubs;
  ++stubs.files;
  testing::scan_stub_text(stubs, "stubs/Api.lua", kDropStubText);
  PreResolvedGlobals store = testing::build_scanned(stubs);
  // Set by hand once the store is built, so the end equals the function count and every function
  // here falls below it.
  store.stub_functions_end = store.functions.len();
  return store;
}

// Scans the files in list order into one set of globals, classes and aliases and lays that over
// the stubs. The order matters: the tests need the functions of b.lua to come after those of
// a.lua.
PreResolvedGlobals drop_build_layer(const PreResolvedGlobals& stubs, const std::vector<std::pair<std::string, std::string>>& files) {
  ScannedStubs ws;
  for (const auto& [path, text] : files) {
    ++ws.files;
    testing::scan_stub_text(ws, path, text);
  }
  return build_on_stubs(stubs, ws.globals, ws.classes, ws.aliases, false, {}, {});
}

// A plain global function's ids in the layer: its global symbol, function, scope, literal, and
// the first of its parameter symbols.
struct DropFunctionIds {
  SymbolIndex symbol;
  FunctionIndex function;
  ScopeIndex scope;
  ExprId literal;
  // Equals the global symbol's own position when the function has no parameters.
  std::uint64_t first_symbol = 0;
};

// Walks from the name to its global symbol, to the function its last version resolves to, and from
// that record to scope and parameters. The name must be in the layer and that version must resolve
// to a function, because the lookups are dereferenced without a check.
DropFunctionIds drop_ids_of(const PreResolvedGlobals& layer, std::string_view name) {
  DropFunctionIds ids;
  ids.symbol = layer.scope0_symbols.find(model::SymbolNameRef::name(name))->second;
  ids.function = *layer.symbols.get(ids.symbol.position()).versions.back().resolved->function_index();
  const model::Function& function = layer.functions.get(ids.function.position());
  ids.scope = function.scope;
  ids.first_symbol = function.args.empty() ? ids.symbol.position() : function.args.front().position();
  // Nothing in the function record used here leads to its literal, so all expressions are searched
  // for the one naming this function.
  for (std::uint64_t i = 0; i < layer.exprs.len(); ++i) {
    const auto* literal = layer.exprs.get(i).as<model::Expr::FunctionLiteral>();
    if (literal && literal->function == ids.function) ids.literal = ExprId::global(i);
  }
  return ids;
}

// Gone stands between First and Later, so taking it out moves Later's ids while First's stay.
// LaterRef adds a global whose value refers to a function that moves.
const std::vector<std::pair<std::string, std::string>> kDropFiles = {
    {"/w/a.lua", "function First(x) return x end\nfunction Gone(y) return y end\n"},
    {"/w/b.lua", "function Later(z) return z end\nLaterRef = Later\n"},
};

TEST(DroppedFunctionIds, ADropWithItsShiftInsideEqualsTheFullBuildAndARefusedShiftRefusesIt) {
  const PreResolvedGlobals stubs = drop_stub_store();
  const PreResolvedGlobals before = drop_build_layer(stubs, kDropFiles);
  const PreResolvedGlobals full =
      drop_build_layer(stubs, {{"/w/a.lua", "function First(x) return x end\n"}, kDropFiles[1]});
  // Read before any edit, because the lookup goes through the name entry that each pass erases.
  const DropFunctionIds gone = drop_ids_of(before, "Gone");

  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the shift refused" : "the shift done");
    PreResolvedGlobals layer = before;
    layer.scope0_symbols.erase(layer.scope0_symbols.find(model::SymbolNameRef::name("Gone")));
    layer.workspace_global_sites.write().erase("Gone");
    // Counted so that a callback skipped or run twice fails the test in either pass.
    int shifts = 0;
    const bool dropped = drop_layer_function(stubs, layer, gone.function, gone.scope, gone.literal, nullptr, nullptr,
                                             gone.first_symbol, [&] {
                                               ++shifts;
                                               // The end is exclusive: with y at 5 and Gone at 6
                                               // the range is 5 to 7, two symbols go, and the empty
                                               // list puts nothing in their place.
                                               SymbolIdShift shift{gone.first_symbol, gone.symbol.position() + 1, {},
                                                                   gone.symbol};
                                               // The shift runs in the refusing pass too; only its
                                               // answer is overruled, so the refusal arrives after
                                               // the work has been done.
                                               return shift_layer_symbol_ids(stubs, layer, std::move(shift),
                                                                             gone.function, gone.scope, nullptr) &&
                                                      !refused;
                                             });
    EXPECT_EQ(shifts, 1);
    EXPECT_EQ(dropped, !refused);
    if (!refused) {
      // The later file's function moved down, its location with it.
      EXPECT_EQ(layer.function_locations.to_map(), full.function_locations.to_map());
      EXPECT_EQ(blob::testing::encode_ok(layer), blob::testing::encode_ok(full));
    }
  }
}

// The insertion's shift must see the records in: put back, the layer is the first build's.
TEST(DroppedFunctionIds, AnInsertionRunsItsShiftAfterTheRecordsAreInAndARefusedShiftRefusesIt) {
  const PreResolvedGlobals stubs = drop_stub_store();
  const PreResolvedGlobals full = drop_build_layer(stubs, kDropFiles);
  const PreResolvedGlobals without =
      drop_build_layer(stubs, {{"/w/a.lua", "function First(x) return x end\n"}, kDropFiles[1]});
  // Taken from the full build, so these are the positions Gone must have again after the
  // insertion.
  const DropFunctionIds put = drop_ids_of(full, "Gone");

  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the shift refused" : "the shift done");
    PreResolvedGlobals layer = without;
    InsertedFunction records{full.functions.get(put.function.position()), full.scopes.get(put.scope.position()),
                             full.exprs.get(put.literal.position())};
    std::vector<model::Symbol> symbols;
    // The bound is inclusive because the global symbol itself is the last one to put back, after
    // its parameter.
    for (std::uint64_t i = put.first_symbol; i <= put.symbol.position(); ++i) symbols.push_back(full.symbols.get(i));
    // Starts false, so a callback that never runs fails the check as well.
    bool saw_records = false;
    const bool inserted =
        insert_layer_function(stubs, layer, put.function, put.scope, put.literal, std::move(records), nullptr, nullptr,
                              [&] {
                                // The length shows that a record went in, and the comparison shows
                                // that it went in at Gone's position and not at the end.
                                saw_records = layer.functions.len() == full.functions.len() &&
                                              layer.functions.get(put.function.position()) ==
                                                  full.functions.get(put.function.position());
                                // Start and end are equal, so no symbol is replaced and the list
                                // goes in at that position. The list is moved out, so the callback
                                // can serve one call only.
                                SymbolIdShift shift{put.first_symbol, put.first_symbol, std::move(symbols),
                                                    std::nullopt};
                                return shift_layer_symbol_ids(stubs, layer, std::move(shift), put.function, put.scope,
                                                              nullptr) &&
                                       !refused;
                              });
    EXPECT_TRUE(saw_records);
    EXPECT_EQ(inserted, !refused);
    if (!refused) {
      // These entries wait until the insertion is done: before it, Gone's function id still
      // belongs to Later, whose location would be overwritten.
      layer.scope0_symbols.emplace(model::SymbolName::name("Gone"), put.symbol);
      layer.function_locations.get_mut_copy(put.function) = *full.function_locations.get(put.function);
      layer.symbol_locations.get_mut_copy(put.symbol) = *full.symbol_locations.get(put.symbol);
      layer.workspace_global_sites.write()["Gone"] = *full.workspace_global_sites.lookup("Gone");
      layer.file_function_ids.write()["/w/a.lua"] = full.file_function_ids->at("/w/a.lua");
      EXPECT_EQ(layer.function_locations.to_map(), full.function_locations.to_map());
      EXPECT_EQ(blob::testing::encode_ok(layer), blob::testing::encode_ok(full));
    }
  }
}

}  // namespace
}  // namespace orvane::engine::pre_globals::workspace
