// A name looked up by its text alone, the lookup the lowering makes for every name it
// reads, and the version such a read sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/ids.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// What lookup_name_text answers for a name no scope holds: no record has this id.
inline constexpr core::SymbolIndex NO_NAME_SYMBOL{~std::uint64_t{0}};

namespace name_text_detail {

// A scope of either id space; none past the end of its list.
[[gnu::always_inline]] inline const Scope* find_scope(const AnalysisData& data, core::ScopeIndex id) {
  if (!id.is_global()) return data.scopes.find(id.value());
  return data.store().scopes.find(id.position());
}

// Byte by byte: names are short, and a call to memcmp cost more than the loop.
[[gnu::always_inline]] inline bool same_name_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

#if defined(__GLIBCXX__)
// A name walks its bucket in line: the library's find went through two calls and a
// memcmp call for every name read. The bucket of a hash is its remainder here.
[[gnu::always_inline]] inline std::optional<core::SymbolIndex> probe_name_text(const SymbolMap& map,
                                                                             std::string_view text, std::size_t hash) {
  if (map.empty()) return std::nullopt;
  const std::size_t bucket = hash % map.bucket_count();
  for (auto it = map.begin(bucket), end = map.end(bucket); it != end; ++it) {
    // Each node keeps its key's hash: a node whose hash differs is passed without a
    // look at its text.
    if (it._M_cur->_M_hash_code != hash) continue;
    const std::string* stored = it->first.text();
    if (stored && name_text_detail::same_name_text(*stored, text)) return it->second;
  }
  return std::nullopt;
}
#else
[[gnu::always_inline]] inline std::optional<core::SymbolIndex> probe_name_text(const SymbolMap& map,
                                                                             std::string_view text, std::size_t) {
  auto it = map.find(SymbolNameRef::name(text));
  if (it == map.end()) return std::nullopt;
  return it->second;
}
#endif

// The scopes a read probes one by one before the chain index answers the rest.
inline constexpr int NEAR_STEPS = 4;

// The parts of a name read's walk that few reads reach, out of line: the store's globals
// past the file's root, and the scopes past the near steps.
std::optional<core::SymbolIndex> store_globals_by_text(const AnalysisData& data, std::string_view text,
                                                       std::size_t hash);
std::optional<core::SymbolIndex> far_scopes_by_text(const AnalysisContext& ctx, std::string_view text,
                                                    std::size_t hash, core::ScopeIndex current);

}  // namespace name_text_detail

// lookup_name(ctx, SymbolNameRef::name(text), scope) for a plain name, the answer in one
// register (NO_NAME_SYMBOL for none). In line with the hash and the near probes: the
// lowering reads every name through it, and a call cost a frame of six saved registers.
[[gnu::always_inline]] inline core::SymbolIndex lookup_name_text(const AnalysisContext& ctx, std::string_view text,
                                                                 core::ScopeIndex scope) {
  namespace detail = name_text_detail;
  const std::size_t hash = hash_name_text(text);
  std::optional<core::ScopeIndex> current = scope;
  for (int step = 0; step < detail::NEAR_STEPS; ++step) {
    if (!current) return NO_NAME_SYMBOL;
    const Scope* s = detail::find_scope(ctx, *current);
    if (!s) return NO_NAME_SYMBOL;
    if (auto hit = detail::probe_name_text(s->symbols, text, hash)) return *hit;
    if (*current == core::ScopeIndex(0)) {
      if (auto hit = detail::store_globals_by_text(ctx, text, hash)) return *hit;
    }
    current = s->parent;
  }
  if (!current) return NO_NAME_SYMBOL;
  return detail::far_scopes_by_text(ctx, text, hash, *current).value_or(NO_NAME_SYMBOL);
}

// lookup_name(data, SymbolNameRef::name(text), scope) and lookup_name_at(data, ..., offset)
// for a caller that already holds the text's hash_name_text: a memo that keys its own table
// by that hash then hashes a name once, not again for the walk.
std::optional<core::SymbolIndex> lookup_name_text(const AnalysisData& data, std::string_view text, std::size_t hash,
                                                  core::ScopeIndex scope);
std::optional<core::SymbolIndex> lookup_name_text_at(const AnalysisData& data, std::string_view text,
                                                     std::size_t hash, core::ScopeIndex scope, TextSize offset);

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
