// Test helper: symbols by name text.
#include "symbol_lookup.hpp"

#include <gtest/gtest.h>

#include "engine/analysis/names.hpp"
#include "expr_printer.hpp"

namespace orvane::engine::analysis::testing {

// Finds symbols by name, either by scanning the whole symbol list from its end or by a lookup from
// the root scope, and prints the source of their newest version.
SymbolIndex symbol_named(const AnalysisData& data, std::string_view name) {
  for (std::size_t i = data.symbols.size(); i-- > 0;) {
    const std::string* text = data.symbols[i].name.text();
    if (text && *text == name) return SymbolIndex(i);
  }
  ADD_FAILURE() << "no symbol " << name;
  // The failure is already recorded; index 0 only lets the caller go on.
  return SymbolIndex(0);
}

std::string newest_source(const AnalysisData& data, std::string_view name) {
  const SymbolVersion& version = data.last_version(symbol_named(data, name));
  return version.source ? show(data, *version.source) : "none";
}

SymbolIndex root_symbol(const AnalysisContext& ctx, std::string_view name) {
  // Dereferenced unchecked, so the name must resolve from the root scope.
  return *lookup_name(ctx, SymbolNameRef::name(name), ScopeIndex(0));
}

std::string newest_root_source(const AnalysisContext& ctx, std::string_view name) {
  const SymbolVersion& v = ctx.last_version(root_symbol(ctx, name));
  return v.source ? show(ctx, *v.source) : "none";
}

}  // namespace orvane::engine::analysis::testing
