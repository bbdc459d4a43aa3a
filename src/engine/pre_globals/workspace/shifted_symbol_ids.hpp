// Moving every symbol id of a layer copy from one position on by one delta, when one function's
// records come to need another number of symbols.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

struct FunctionIdIndex;
struct RecordMoves;

// The symbols at store positions [replaced_from, shifted_from) give way to `replacement`, and
// every symbol from `shifted_from` on moves by `replacement.size() - (shifted_from -
// replaced_from)`.
struct SymbolIdShift {
  std::uint64_t replaced_from = 0;
  std::uint64_t shifted_from = 0;
  std::vector<analysis::model::Symbol> replacement;
  // A dropped symbol whose location goes with it (a removed global's).
  std::optional<analysis::model::SymbolIndex> unlocated;

  std::int64_t delta() const noexcept {
    return static_cast<std::int64_t>(replacement.size()) - static_cast<std::int64_t>(shifted_from - replaced_from);
  }
};

// Applies the shift to `layer` (a copy of a finished layer built on `stub_store`): the symbol
// list takes the replacement and moves its later symbols (within its own copies of their
// chunks), the symbol locations are remade over the stub store's shared map, and
// every other field holding a symbol id (one table names them) renumbers it. The function `replaced` and its
// scope are skipped: the caller installs their new records. False, the layer half changed, when
// some other record holds an id the shift drops or the layer's symbols are not over the stub
// store's; the caller then builds in full. The symbol keys of `moves` (planned on the layer
// before the shift, or null) are renumbered alike. The records `index` (of some layer before,
// or null) still reads are tested by their symbol reach.
bool shift_layer_symbol_ids(const analysis::model::PreResolvedGlobals& stub_store,
                            analysis::model::PreResolvedGlobals& layer, SymbolIdShift&& shift,
                            core::FunctionIndex replaced, core::ScopeIndex replaced_scope, RecordMoves* moves,
                            const FunctionIdIndex* index = nullptr);

// One past the highest global symbol position a record holds where a symbol shift renumbers
// it (a scope's map, a function's parameters and results, a symbol reference), 0 for none.
std::uint64_t shifted_symbol_reach(const analysis::model::Scope& scope);
std::uint64_t shifted_symbol_reach(const analysis::model::Function& function);
std::uint64_t shifted_symbol_reach(const analysis::model::Expr& expr);

}  // namespace orvane::engine::pre_globals::workspace
