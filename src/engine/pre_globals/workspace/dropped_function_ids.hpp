// Taking one function, its scope and its literal out of a layer copy, every later function,
// scope and expression id moving down by one, or putting one in, every later id moving up.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

struct FunctionIdIndex;
struct RecordMoves;

// Removes function `function`, scope `scope` and expression `literal` (the layer's own, past
// the stub store's) from `layer`, a copy of a finished layer built on `stub_store`: the three
// lists lose them and every other field holding a function, scope or expression id (one table
// names them, types within records included) renumbers the later ones. The function's
// location, its file's entry and its marks go with it. False, the layer half changed, when
// some other record still holds a dropped id or the lists are not over the stub store's; the
// caller then builds in full. The function and expression keys of `moves` (planned on the
// layer before, or null) are renumbered alike; a dropped one among them is doubt too. The
// records `index` (of some layer before, or null) still reads are tested by their reach. The
// symbols from `symbols_written_from` on are the layer's own already (a symbol shift just
// wrote them): they are renumbered without the read that spares a shared one its copy.
// `shift_first` (empty for none), the symbol shift that wrote them, runs within the drop: before
// every step but the function locations', which read no symbol and go on beside it; false from
// it is the drop's false.
bool drop_layer_function(const analysis::model::PreResolvedGlobals& stub_store,
                         analysis::model::PreResolvedGlobals& layer, core::FunctionIndex function,
                         core::ScopeIndex scope, core::ExprId literal, RecordMoves* moves = nullptr,
                         const FunctionIdIndex* index = nullptr,
                         std::uint64_t symbols_written_from = std::numeric_limits<std::uint64_t>::max(),
                         const std::function<bool()>& shift_first = {});

// The records a function the build makes brings: itself, its scope and its literal.
struct InsertedFunction {
  analysis::model::Function function;
  analysis::model::Scope scope;
  analysis::model::Expr literal;
};

// Puts `records` into `layer` (as `drop_layer_function` takes it) at `function`, `scope` and
// `literal`, each at most one past the list's end: every field holding a function, scope or
// expression id at or after them moves it up by one, through the same walks as a drop. The
// records come in as they are: they must hold the ids they take already. False, the layer half
// changed, when the lists are not over the stub store's; `moves` and `index` as there.
// `shift_after` (empty for none), a symbol shift that must see the records in, runs within the
// insertion: after every step but the function locations', which go on beside both.
bool insert_layer_function(const analysis::model::PreResolvedGlobals& stub_store,
                           analysis::model::PreResolvedGlobals& layer, core::FunctionIndex function,
                           core::ScopeIndex scope, core::ExprId literal, InsertedFunction&& records,
                           RecordMoves* moves = nullptr, const FunctionIdIndex* index = nullptr,
                           const std::function<bool()>& shift_after = {});

}  // namespace orvane::engine::pre_globals::workspace
