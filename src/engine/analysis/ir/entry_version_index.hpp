// What a function body's entry asks about a captured local, answered without a pass over
// all its versions and sites: many closures of one local would otherwise each pay for
// every version the others made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/open_map.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"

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

  // An entry version a body's scan decided to make, once the scan is done.
  struct ToCreate {
    SymbolIndex symbol;
    std::uint64_t outer = 0;
    std::size_t sites = 0;
  };
  // Room each body's scan reuses for the names it reads and the versions it makes: two
  // or three allocations per function body otherwise.
  NameReadRoom& names_room() { return names_room_; }
  std::vector<ToCreate>& to_create_room() { return to_create_room_; }

 private:
  // No version: the newest of a scope without one, the one before a scope's first.
  static constexpr std::uint32_t kNoVersion = ~std::uint32_t{0};
  struct SymbolVersions {
    // Versions taken in so far (versions are only appended during the walk).
    std::size_t taken = 0;
    // Per scope (by id) its newest version taken in, and per version the one before it in
    // its scope: a scope's versions newest first without a list (an allocation) per scope.
    // A local captured by many closures has a version in each closure's scope, and a
    // hashed node per scope cost an allocation per closure.
    core::OpenMap<std::uint64_t, std::uint32_t, core::IdHash> newest_in_scope;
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
  NameReadRoom names_room_;
  std::vector<ToCreate> to_create_room_;
};

}  // namespace orvane::engine::analysis::ir
