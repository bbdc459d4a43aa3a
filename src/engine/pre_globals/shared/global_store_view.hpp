// GlobalStoreView: the borrowed parts of a store under construction that the global-path
// and writer passes read; each build fills it from its own state.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::shared {

struct GlobalStoreView {
  // The add-on namespace table.
  std::optional<TableIndex> addon_table;
  const Tables& tables;
  const Exprs& exprs;
  const Symbols& symbols;
  // Global name to table: consulted first.
  const NamedTables& named_tables;
  // The build's path cache.
  const PathTables& path_tables;
  // (table, field) pairs of untyped `any` placeholders that stay open to writers.
  const DeclaredFieldSet& open_field_keys;
  // (table, field) pairs whose type another step settles.
  const DeclaredFieldSet& claimed_field_keys;
  const model::SymbolMap& file_scope_symbols;
  const model::IdSet<SymbolIndex>& excluded_symbols;
  // Global name to table: consulted second.
  const NamedTables& fallback_named_tables;
  // The stub store's file-scope names; none in the stub store build.
  const model::SymbolMap* stub_file_scope_symbols = nullptr;
  // Symbols below this position are the stubs' (0 in the stub store build).
  std::uint64_t stub_symbols_end = 0;
};

}  // namespace orvane::engine::pre_globals::shared
