// Untyped version retyping: versions with a source but no type, left by the iterations,
// get their source resolved again once the closing steps added fields and copies.
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/version_operations.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

// Returns keys, not references, because resolving a source may change the symbols while the caller
// walks the list.
std::vector<VersionKey> untyped_versions(const AnalysisContext& ctx) {
  std::vector<VersionKey> out;
  for (std::size_t s = 0; s < ctx.symbols.size(); ++s) {
    const std::vector<SymbolVersion>& versions = ctx.symbols[s].versions;
    for (std::size_t v = 0; v < versions.size(); ++v) {
      if (versions[v].source && !versions[v].resolved) out.emplace_back(SymbolIndex(s), v);
    }
  }
  return out;
}

}  // namespace

void retype_untyped_versions(AnalysisContext& ctx) {
  // A type stored in one pass can give a type to a version that reads it. If `b` reads `a` and is
  // listed first, it may stay untyped in pass one and get its type in pass two. The loop ends
  // early when nothing is listed or a pass stores nothing.
  for (std::uint32_t pass = 0; pass < UNTYPED_RETYPE_PASSES; ++pass) {
    const std::vector<VersionKey> listed = untyped_versions(ctx);
    if (listed.empty()) return;
    bool stored = false;
    for (const auto& [symbol, v] : listed) {
      const std::optional<ExprId> source =
          platform::checked_at(ctx.symbol(symbol).versions, v, "symbol version").source;
      if (!source) continue;
      // Without this, resolving could return the result remembered from before the closing steps.
      forget(ctx, *source);
      std::optional<core::ValueType> type = resolve_expr(ctx, *source);
      if (!type) continue;
      core::ValueType result = nil_from_symbol_pair(ctx, symbol, v, std::move(*type));
      // The version is looked up again, since resolving may have moved the records.
      platform::checked_at(ctx.symbol_mut(symbol).versions, v, "symbol version").resolved = std::move(result);
      stored = true;
    }
    if (!stored) return;
  }
}

}  // namespace orvane::engine::analysis::resolve
