// Test helper: the maps a GlobalStoreView borrows, and the view over a store with them.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/pre_globals/shared/global_store_view.hpp"

namespace orvane::engine::pre_globals::testing {

struct ViewMaps {
  NamedTables named;
  NamedTables fallback;
  PathTables paths;
  DeclaredFieldSet open;
  DeclaredFieldSet claimed;
  analysis::model::IdSet<SymbolIndex> excluded;
  analysis::model::SymbolMap stub_scope;
};

// The view over the store's vectors; file-scope names are the store's unless given.
inline shared::GlobalStoreView view_over(const analysis::model::PreResolvedGlobals& store, const ViewMaps& maps,
                                         std::optional<TableIndex> addon = std::nullopt, bool with_stubs = false,
                                         std::uint64_t stub_symbols_end = 0) {
  return shared::GlobalStoreView{addon,        store.tables,         store.exprs,   store.symbols,
                                 maps.named,   maps.paths,           maps.open,     maps.claimed,
                                 store.scope0_symbols, maps.excluded, maps.fallback,
                                 with_stubs ? &maps.stub_scope : nullptr, stub_symbols_end};
}

}  // namespace orvane::engine::pre_globals::testing
