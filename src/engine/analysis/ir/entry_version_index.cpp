// Entry questions about captured locals: versions by scope, redeclarations, site summaries.
#include "engine/analysis/ir/entry_version_index.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {

namespace {

// Beyond this many enclosing scopes the plain scan asks less than the per-scope lists.
constexpr std::size_t MAX_ENCLOSING = 32;

bool proper_ancestor(const AnalysisContext& ctx, ScopeIndex outer, ScopeIndex inner) {
  return outer != inner && scope_at_or_inside(ctx, inner, outer);
}

}  // namespace

EntryVersionIndex::SymbolVersions& EntryVersionIndex::taken_in(const AnalysisContext& ctx, SymbolIndex symbol) {
  SymbolVersions& own = symbols_[symbol];
  const auto& versions = ctx.symbol(symbol).versions;
  // Fewer versions than taken in means another list: start again.
  if (own.taken > versions.size()) own = SymbolVersions{};
  for (; own.taken < versions.size(); ++own.taken) {
    std::uint32_t& newest = own.newest_in_scope.insert(versions[own.taken].scope.value(), kNoVersion).first;
    own.previous_in_scope.push_back(newest);
    newest = static_cast<std::uint32_t>(own.taken);
    if (own.taken >= 1 && ctx.marked_versions.contains({symbol, own.taken})) own.marked.push_back(own.taken);
  }
  return own;
}

std::uint64_t EntryVersionIndex::visible_at_entry(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex body) {
  const Scope* queried = ctx.scopes.find(body.value());
  if (symbol.is_global() || ctx.hidden_versions.active || !queried || !ctx.symbols.find(symbol.value()) ||
      ctx.symbol(symbol).versions.size() >= UINT32_MAX)
    return visible_version(ctx, symbol, body);
  const auto& versions = ctx.symbol(symbol).versions;
  if (versions.empty()) return 0;
  // At most MAX_ENCLOSING of them, kept in place: this runs for every captured local at
  // every function body's entry.
  std::array<ScopeIndex, MAX_ENCLOSING> enclosing_scopes;
  std::size_t enclosing_count = 0;
  for (std::optional<ScopeIndex> parent = queried->parent; parent; parent = ctx.scope(*parent).parent) {
    if (enclosing_count == MAX_ENCLOSING || !ctx.scopes.find(parent->value()))
      return visible_version(ctx, symbol, body);
    enclosing_scopes[enclosing_count++] = *parent;
  }
  const std::span<const ScopeIndex> enclosing(enclosing_scopes.data(), enclosing_count);

  // Versions made since the body's scope opened, newest first, by visible_version's rules.
  std::size_t since = versions.size();
  while (since > 0 && versions[since - 1].order > queried->version_mark) --since;
  for (std::size_t i = versions.size(); i-- > since;) {
    const SymbolVersion& v = versions[i];
    if (v.scope == body) return i;
    if (proper_ancestor(ctx, v.scope, body)) {
      const Scope* owner = ctx.scopes.find(v.scope.value());
      if (!owner || !owner->is_loop) continue;
      return i;
    }
    if (proper_ancestor(ctx, body, v.scope) && !version_is_refinement(ctx, symbol, i)) return i;
  }
  // The older ones were made in scopes opened before the body's: only its enclosing
  // scopes hold one it sees, and the newest of those wins.
  const SymbolVersions& own = taken_in(ctx, symbol);
  std::optional<std::uint32_t> best;
  for (ScopeIndex scope : enclosing) {
    // The ones at or past `since` were made since the body's scope opened: as few as the
    // scan above looked at.
    const std::uint32_t* in_scope = own.newest_in_scope.find(scope.value());
    std::uint32_t newest = in_scope ? *in_scope : kNoVersion;
    while (newest != kNoVersion && newest >= since) newest = own.previous_in_scope[newest];
    if (newest == kNoVersion) continue;
    if (!best || newest > *best) best = newest;
  }
  return best ? *best : 0;
}

std::uint64_t EntryVersionIndex::latest_marked(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version) {
  if (version == 0 || ctx.marked_versions.empty()) return 0;
  if (symbol.is_global() || !ctx.symbols.find(symbol.value())) return latest_marked_version(ctx, symbol, version);
  const SymbolVersions& own = taken_in(ctx, symbol);
  // Versions past the ones taken in (none in practice) are asked the plain way.
  if (version >= own.taken) return latest_marked_version(ctx, symbol, version);
  const auto after = std::upper_bound(own.marked.begin(), own.marked.end(), version);
  return after == own.marked.begin() ? 0 : *std::prev(after);
}

bool EntryVersionIndex::any_site_relevant(const CaptureEntry& entry, TextSize start, bool visible_is_nil) {
  auto [it, fresh] = sites_.try_emplace(&entry);
  SiteSummary& s = it->second;
  if (fresh) {
    for (const AssignmentSite& site : entry.sites) {
      if (site.function == entry.declaring_function) {
        s.own_latest_start = s.any_own ? std::max(s.own_latest_start, site.start) : site.start;
        s.own_latest_end = s.any_own ? std::max(s.own_latest_end, site.end) : site.end;
        s.any_own = true;
      } else {
        s.foreign_latest_start = s.any_foreign ? std::max(s.foreign_latest_start, site.start) : site.start;
        s.foreign_earliest_end = s.any_foreign ? std::min(s.foreign_earliest_end, site.end) : site.end;
        s.any_foreign = true;
      }
    }
  }
  // A site of the declaring function counts when it ends after the start and, unless the
  // visible value is nil, does not hold it; another function's site unless it holds it.
  if (s.any_own && (s.own_latest_start > start || (visible_is_nil && s.own_latest_end > start))) return true;
  return s.any_foreign &&
         (visible_is_nil || s.foreign_latest_start > start || s.foreign_earliest_end <= start);
}

}  // namespace orvane::engine::analysis::ir
