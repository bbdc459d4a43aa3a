// Global path resolution during a build: the type or the function that a dotted path of
// segments denotes in the store under construction. Read-only.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/value_type.hpp"
#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals {

// The build's stores and maps that the walks read.
struct GlobalPathContext {
  const Tables& tables;
  const Exprs& exprs;
  const Functions& functions;
  // Globals whose value is a table.
  const NamedTables& global_tables;
  const ClassMap& classes;
  const model::SymbolMap& scope0_symbols;
  const Symbols& symbols;
};

// The type the path denotes: a one-segment path is a global's latest version, a longer one a
// walk through a global table or class; no type when nothing is found.
std::optional<core::ValueType> resolve_global_path_type(std::span<const std::string> path,
                                                        const GlobalPathContext& context);
// The same walk from a known root table; the path's first segment names the root.
std::optional<core::ValueType> resolve_table_path_type(TableIndex root, std::span<const std::string> path,
                                                       const GlobalPathContext& context);
// The function the path denotes (a global function, or a member holding a function literal).
std::optional<FunctionIndex> resolve_global_path_function(std::span<const std::string> path,
                                                          const GlobalPathContext& context);

}  // namespace orvane::engine::pre_globals
