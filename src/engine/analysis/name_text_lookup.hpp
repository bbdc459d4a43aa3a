// A name looked up by its text alone, the lookup the lowering makes for every name it
// reads, and the version such a read sees.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/ids.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// What lookup_name_text answers for a name no scope holds: no record has this id.
inline constexpr core::SymbolIndex NO_NAME_SYMBOL{~std::uint64_t{0}};

// lookup_name(ctx, SymbolNameRef::name(text), scope), with the key built in the callee: a
// caller passes the text in two registers instead of a key through the stack, and the
// answer comes back in one (NO_NAME_SYMBOL for none).
core::SymbolIndex lookup_name_text(const AnalysisContext& ctx, std::string_view text, core::ScopeIndex scope);

// visible_version's first answer: most reads see the newest version, made in the reading
// scope itself, with no chain to walk; none when the full rules must answer.
[[gnu::always_inline]] inline std::optional<std::uint64_t> newest_version_made_in(const AnalysisContext& ctx,
                                                                                 core::SymbolIndex symbol,
                                                                                 core::ScopeIndex scope) {
  if (symbol.is_global() || !ctx.scopes.find(scope.value())) return std::nullopt;
  const Symbol* s = ctx.symbols.find(symbol.value());
  if (s && !s->versions.empty() && s->versions.back().scope == scope) return s->versions.size() - 1;
  return std::nullopt;
}

// visible_version's answer where newest_version_made_in has none.
std::uint64_t visible_version_past_newest(const AnalysisContext& ctx, core::SymbolIndex symbol,
                                          core::ScopeIndex scope);

// visible_version(ctx, symbol, scope) with its common answer in line: a name read then
// makes no call for it, and the others do not test it twice.
[[gnu::always_inline]] inline std::uint64_t read_version(const AnalysisContext& ctx, core::SymbolIndex symbol,
                                                         core::ScopeIndex scope) {
  if (const std::optional<std::uint64_t> newest = newest_version_made_in(ctx, symbol, scope)) return *newest;
  return visible_version_past_newest(ctx, symbol, scope);
}

}  // namespace orvane::engine::analysis
