// After the walk: captured-local merges and queued links to store tables.
#include "engine/analysis/ir/after_walk.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "engine/analysis/ir/lower_bound_near.hpp"
#include "engine/analysis/ir/table_merging.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::ir {
namespace {

// Body scopes' start offsets: by scope index as the walk keeps them, and ascending.
class BodyStarts {
 public:
  explicit BodyStarts(const AnalysisContext& ctx) : state_(ctx.ir_state) {
    for (const TextSize start : state_.scope_start_offsets)
      if (start != IrState::NO_BODY_START) sorted_.push_back(start);
    std::sort(sorted_.begin(), sorted_.end());
  }

  std::optional<TextSize> of(ScopeIndex scope) const { return state_.body_start(scope); }

  // The start offset of the function whose body holds the scope; none at file level.
  std::optional<TextSize> enclosing(const AnalysisContext& ctx, ScopeIndex scope) const {
    std::optional<ScopeIndex> current = scope;
    while (current) {
      if (const std::optional<TextSize> start = of(*current)) return start;
      current = ctx.scope(*current).parent;
    }
    return std::nullopt;
  }

  // Every body's start offset, ascending.
  const std::vector<TextSize>& sorted() const { return sorted_; }

 private:
  const IrState& state_;
  std::vector<TextSize> sorted_;
};

// Where each entry version of one symbol sits in the merges' list, by version index: the
// merges ask it of every version and of every entry's outer version, and a probe of the
// map per question misses the cache once the map outgrows it.
class EntryPositions {
 public:
  void reset(std::size_t version_count) { at_.assign(version_count, kNone); }
  void set(std::uint64_t version, std::size_t position) {
    if (version < at_.size()) at_[version] = static_cast<std::uint32_t>(position);
  }
  std::optional<std::size_t> of(std::uint64_t version) const {
    if (version >= at_.size() || at_[version] == kNone) return std::nullopt;
    return at_[version];
  }

 private:
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::vector<std::uint32_t> at_;
};

// One symbol's versions as the entry-version merges read them, gathered once for all of
// its entry versions: the assigning versions with their place, and the marked indices.
struct SymbolVersionFacts {
  struct Assigning {
    std::uint64_t index = 0;
    ExprId source;
    std::uint32_t order = 0;
    bool same_function = false;
    TextSize def_start = 0;
    TextSize def_end = 0;
    // The source stands for more than one version; only then is a repeat possible.
    bool shared_source = false;
  };
  std::vector<Assigning> assigning;
  // The same sources side by side, so a run every body takes is sliced or copied at once.
  std::vector<ExprId> sources;
  // Whether creation orders rise with the index: then the versions made since a body's
  // scope opened are a suffix of any range.
  bool orders_ascending = false;
  // Per position, where the run of entries from it ends that no body can refuse: neither a
  // shared source nor an assignment holding a body's start; and of those that also are
  // not in the declaring function, which an earlier body takes.
  std::vector<std::size_t> unshared_run_end;
  std::vector<std::size_t> foreign_run_end;
  // Marked (redeclared) version indices, ascending.
  std::vector<std::uint64_t> marked;
  // `sources` as one list the merges share, made for the first merge that takes at least
  // half of it (a smaller slice gets its own copy, so a long list is not kept for a few).
  std::optional<MergeSources::Shared> shared;
  // Where the last merge's versions made since its body's scope opened began: the next
  // body's begin next to it.
  std::size_t later_from_hint = 0;

  // `entries`: the symbol's entry versions by version index. They are synthetic, so never
  // assigning: passed over without asking the synthetic set, a probe each that misses
  // the cache once the set outgrows it.
  SymbolVersionFacts(const AnalysisContext& ctx, SymbolIndex symbol, std::vector<std::uint64_t> marked_indices,
                     const EntryPositions& entries, const BodyStarts& starts)
      : marked(std::move(marked_indices)) {
    const Symbol& s = ctx.symbols[symbol.value()];
    const std::optional<TextSize> declaring = starts.enclosing(ctx, s.scope);
    for (std::uint64_t i = 0; i < s.versions.size(); ++i) {
      if (entries.of(i)) continue;
      const SymbolVersion& version = s.versions[i];
      if (!version.source || !version_assigns_value(ctx, symbol, i)) continue;
      assigning.push_back(Assigning{i, *version.source, version.order,
                                    starts.enclosing(ctx, version.scope) == declaring, version.def.start,
                                    version.def.end, false});
    }
    const std::size_t count = assigning.size();
    sources.reserve(count);
    for (const Assigning& a : assigning) sources.push_back(a.source);
    // Sources met more than once, side by side in a sorted copy: a hashed slot per
    // assigning version of a local assigned in thousands of closures made a table many
    // times the list's size, probed at random.
    std::vector<ExprId> sorted(sources);
    std::sort(sorted.begin(), sorted.end());
    std::vector<ExprId> repeated;
    for (std::size_t i = 1; i < sorted.size(); ++i)
      if (sorted[i] == sorted[i - 1] && (repeated.empty() || repeated.back() != sorted[i])) repeated.push_back(sorted[i]);
    if (!repeated.empty())
      for (Assigning& a : assigning) a.shared_source = std::binary_search(repeated.begin(), repeated.end(), a.source);
    orders_ascending = std::is_sorted(assigning.begin(), assigning.end(),
                                      [](const Assigning& a, const Assigning& b) { return a.order < b.order; });
    const std::vector<TextSize>& body_starts = starts.sorted();
    unshared_run_end.resize(count);
    foreign_run_end.resize(count);
    auto start = body_starts.end();
    for (std::size_t i = count; i-- > 0;) {
      const Assigning& a = assigning[i];
      // Only an assignment whose text holds a body's start can be inside one.
      start = lower_bound_near(body_starts.begin(), body_starts.end(), start, a.def_start, std::less<>());
      const bool may_hold_body = start != body_starts.end() && *start < a.def_end;
      const bool single = a.shared_source || may_hold_body;
      unshared_run_end[i] = single ? i : (i + 1 < count ? unshared_run_end[i + 1] : count);
      foreign_run_end[i] = single || a.same_function ? i : (i + 1 < count ? foreign_run_end[i + 1] : count);
    }
  }

  // The latest marked version at or before `version` (never version 0), else 0.
  std::uint64_t latest_marked(std::uint64_t version) const {
    if (version == 0) return 0;
    auto it = std::upper_bound(marked.begin(), marked.end(), version);
    if (it == marked.begin()) return 0;
    const std::uint64_t k = *std::prev(it);
    return k >= 1 ? k : 0;
  }
  // The first marked version after `version`, else `count`.
  std::uint64_t next_marked(std::uint64_t version, std::uint64_t count) const {
    auto it = std::upper_bound(marked.begin(), marked.end(), version);
    return it == marked.end() ? count : std::min(*it, count);
  }
};

// The entry versions in key order, sorted where they are kept (the merges add none), with
// the flags as the merges have left them so far.
class EntryVersionList {
 public:
  using Key = std::pair<SymbolIndex, std::uint64_t>;

  explicit EntryVersionList(std::vector<EntryVersionRecord>& records) : records_(records) {
    const auto before = [](const EntryVersionRecord& a, const EntryVersionRecord& b) {
      return a.symbol.value() != b.symbol.value() ? a.symbol.value() < b.symbol.value() : a.version < b.version;
    };
    // One captured local's entries are made in version order: often sorted already.
    if (!std::is_sorted(records_.begin(), records_.end(), before)) std::sort(records_.begin(), records_.end(), before);
  }

  std::size_t size() const { return records_.size(); }
  Key key(std::size_t at) const { return {records_[at].symbol, records_[at].version}; }
  const EntryVersionSource& held(std::size_t at) const { return records_[at].source; }
  bool flag(std::size_t at) const { return records_[at].source.flag; }
  void set_flag(std::size_t at, bool flag) { records_[at].source.flag = flag; }

 private:
  std::vector<EntryVersionRecord>& records_;
};

// The entry version at `position` of the list; `entries`: its symbol's.
void widen_entry_version(AnalysisContext& ctx, EntryVersionList& list, std::size_t position,
                         const EntryPositions& entries, SymbolVersionFacts& facts, const BodyStarts& starts) {
  const SymbolIndex symbol = list.key(position).first;
  const EntryVersionSource source = list.held(position);
  const std::uint64_t v = source.outer_version;
  const std::uint64_t d = facts.latest_marked(v);
  const std::uint64_t end = facts.next_marked(v, ctx.symbols[symbol.value()].versions.size());
  const bool unset = version_is_nil(ctx, symbol, v);
  bool flag = false;
  if (v == d && unset) {
    flag = true;
  } else if (const std::optional<std::size_t> outer = entries.of(v)) {
    flag = list.flag(*outer);
  }

  const std::optional<TextSize> body_start = starts.of(source.scope);
  const std::uint32_t body_order = ctx.scope(source.scope).version_mark;

  IdSet<ExprId> seen;
  const auto by_index = [](const SymbolVersionFacts::Assigning& a, std::uint64_t i) { return a.index < i; };
  const auto first = std::lower_bound(facts.assigning.begin(), facts.assigning.end(), d, by_index);
  const auto last = std::lower_bound(first, facts.assigning.end(), end, by_index);
  // While the entries taken are one stretch [slice_from, slice_to) of `facts.sources`, they
  // stay a slice: many closures of one local each take nearly all of its assignments, and
  // share them instead of copying. The first gap copies them out into `taken`.
  std::size_t slice_from = 0;
  std::size_t slice_to = 0;
  bool sliced = true;
  std::vector<ExprId> taken;
  const auto take = [&](std::size_t from, std::size_t to) {
    if (sliced) {
      if (slice_from == slice_to) {
        slice_from = from;
        slice_to = to;
        return;
      }
      if (from == slice_to) {
        slice_to = to;
        return;
      }
      // Room for every candidate and the outer version.
      taken.reserve(static_cast<std::size_t>(last - first) + 1);
      taken.assign(facts.sources.begin() + static_cast<std::ptrdiff_t>(slice_from),
                   facts.sources.begin() + static_cast<std::ptrdiff_t>(slice_to));
      sliced = false;
    }
    taken.insert(taken.end(), facts.sources.begin() + static_cast<std::ptrdiff_t>(from),
                 facts.sources.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const auto keep = [&](const SymbolVersionFacts::Assigning& a, bool later) {
    const bool inside = body_start && a.def_start <= *body_start && *body_start < a.def_end;
    if (!((later || !a.same_function) && (unset || !body_start || !inside))) return false;
    return !a.shared_source || seen.insert(a.source).second;
  };
  using Position = std::vector<SymbolVersionFacts::Assigning>::const_iterator;
  const auto at = [&](Position it) { return static_cast<std::size_t>(it - facts.assigning.begin()); };
  if (facts.orders_ascending) {
    // Versions made since the body's scope opened are a suffix; the runs every body takes
    // go in at once, the other entries one by one as below.
    const auto hint = facts.assigning.begin() + static_cast<std::ptrdiff_t>(facts.later_from_hint);
    const std::size_t later_from = at(lower_bound_near(
        first, last, hint, body_order,
        [](const SymbolVersionFacts::Assigning& a, std::uint32_t order) { return a.order < order; }));
    facts.later_from_hint = later_from;
    const std::size_t stop = at(last);
    for (std::size_t i = at(first); i < stop;) {
      const bool later = i >= later_from;
      const std::size_t run = later ? std::min(facts.unshared_run_end[i], stop)
                                    : std::min(facts.foreign_run_end[i], later_from);
      if (run > i) {
        take(i, run);
        i = run;
        continue;
      }
      if (keep(facts.assigning[i], later)) take(i, i + 1);
      ++i;
    }
  } else {
    for (auto it = first; it != last; ++it)
      if (keep(*it, it->order >= body_order)) take(at(it), at(it) + 1);
  }

  const std::size_t count = sliced ? slice_to - slice_from : taken.size();
  if (count > 0) {
    if (sliced && !facts.shared && 2 * count < facts.sources.size()) {
      taken.assign(facts.sources.begin() + static_cast<std::ptrdiff_t>(slice_from),
                   facts.sources.begin() + static_cast<std::ptrdiff_t>(slice_to));
      sliced = false;
    }
    MergeSources merged;
    if (sliced) {
      if (!facts.shared) facts.shared.emplace(facts.sources);
      merged = flag ? MergeSources(*facts.shared, slice_from, count)
                    : MergeSources(ctx.push_expr(Expr::SymbolRef{symbol, v}), *facts.shared, slice_from, count);
    } else {
      if (!flag) taken.insert(taken.begin(), ctx.push_expr(Expr::SymbolRef{symbol, v}));
      merged = MergeSources(taken);
    }
    ctx.expr_mut(source.reference) = Expr::BranchMerge{std::move(merged)};
    ctx.merge_exprs.insert(source.reference);
  }
  list.set_flag(position, flag);
}

void merge_captured_locals(AnalysisContext& ctx) {
  auto& sources = ctx.ir_state.entry_version_sources;
  if (sources.empty()) return;
  // Enclosing functions' entry versions have lower indices than nested ones: sorted, they come first.
  EntryVersionList list(sources);
  // Marked versions of the symbols that have entry versions, in one pass.
  IdMap<SymbolIndex, std::vector<std::uint64_t>> marked;
  for (std::size_t i = 0; i < list.size(); ++i) marked.try_emplace(list.key(i).first);
  for (const auto& [symbol, index] : ctx.marked_versions) {
    if (auto it = marked.find(symbol); it != marked.end()) it->second.push_back(index);
  }
  const BodyStarts starts(ctx);
  // Entry versions are never assigning versions, so rewriting their sources leaves the
  // gathered facts of their symbol as they were.
  std::optional<SymbolVersionFacts> facts;
  EntryPositions entries;
  for (std::size_t group = 0; group < list.size();) {
    const SymbolIndex symbol = list.key(group).first;
    entries.reset(ctx.symbols[symbol.value()].versions.size());
    std::size_t group_end = group;
    for (; group_end < list.size() && list.key(group_end).first == symbol; ++group_end)
      entries.set(list.key(group_end).second, group_end);
    std::vector<std::uint64_t>& indices = marked.at(symbol);
    std::sort(indices.begin(), indices.end());
    facts.emplace(ctx, symbol, std::move(indices), entries, starts);
    for (; group < group_end; ++group) widen_entry_version(ctx, list, group, entries, *facts, starts);
  }
}

void apply_pending_stub_links(AnalysisContext& ctx) {
  auto links = std::exchange(ctx.ir_state.pending_stub_links, {});
  for (const auto& [stub, value] : links) link_local_table_to_shared(ctx, stub, value, 0, false, false);
}

}  // namespace

void after_walk(AnalysisContext& ctx) {
  merge_captured_locals(ctx);
  apply_pending_stub_links(ctx);
}

}  // namespace orvane::engine::analysis::ir
