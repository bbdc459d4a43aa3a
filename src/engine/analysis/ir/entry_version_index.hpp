// What a function body's entry asks about a captured local, answered without a pass over
// all its versions and sites: many closures of one local would otherwise each pay for
// every version the others made.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::ir {

class EntryVersionIndex {
 public:
  // visible_version's answer for `symbol` at the entry of the body scope `body`. The
  // versions made before the body's scope opened are taken in per scope as they are
  // appended, so only those made since are looked at one by one.
  std::uint64_t visible_at_entry(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex body);
  // latest_marked_version's answer, from the same versions taken in.
  std::uint64_t latest_marked(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version);
  // Whether a site of `entry` can change what a body starting at `start` sees (the test
  // the entry versions make for each site), from a summary of the sites made once.
  bool any_site_relevant(const CaptureEntry& entry, TextSize start, bool visible_is_nil);

 private:
  struct SymbolVersions {
    // Versions taken in so far (versions are only appended during the walk).
    std::size_t taken = 0;
    // Per scope its newest version taken in, and per version the one before it in its
    // scope: a scope's versions newest first without a list (an allocation) per scope.
    model::IdMap<ScopeIndex, std::uint32_t> newest_in_scope;
    std::vector<std::uint32_t> previous_in_scope;
    // Redeclared (marked) version indices, ascending.
    std::vector<std::uint64_t> marked;
  };
  // Sites in the declaring function (own) and in others (foreign).
  struct SiteSummary {
    bool any_own = false;
    TextSize own_latest_start = 0;
    TextSize own_latest_end = 0;
    bool any_foreign = false;
    TextSize foreign_latest_start = 0;
    TextSize foreign_earliest_end = 0;
  };

  SymbolVersions& taken_in(const AnalysisContext& ctx, SymbolIndex symbol);

  model::IdMap<SymbolIndex, SymbolVersions> symbols_;
  std::unordered_map<const CaptureEntry*, SiteSummary> sites_;
};

}  // namespace orvane::engine::analysis::ir
