// Return-only overload consolidation: the alternative return lists of a function reduced
// to the fewest that still tell the alternatives apart.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/return_positions.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ResolvedOverload;
using core::ValueType;

std::size_t count_return_only(const std::vector<ResolvedOverload>& overloads) {
  return static_cast<std::size_t>(
      std::count_if(overloads.begin(), overloads.end(), [](const ResolvedOverload& o) { return o.is_return_only; }));
}

// Ordinary overloads pass through untouched and order is kept; among return-only ones the first of
// each equal list stays.
void drop_duplicates(std::vector<ResolvedOverload>& overloads) {
  std::vector<ResolvedOverload> kept;
  kept.reserve(overloads.size());
  for (ResolvedOverload& o : overloads) {
    // The search runs over `kept` and not over `overloads`, because the earlier elements there
    // have already been moved from.
    const bool repeat = o.is_return_only && std::any_of(kept.begin(), kept.end(), [&](const ResolvedOverload& k) {
                          return k.is_return_only && k.returns == o.returns;
                        });
    if (!repeat) kept.push_back(std::move(o));
  }
  overloads = std::move(kept);
}

// Either kind at the one differing position stops that pair from merging.
bool blocks_merge(const ValueType& t) { return t.is(core::TypeKind::Any) || t.is(core::TypeKind::TypeVariable); }

// One merge of two return-only overloads whose lists differ in exactly one position.
bool merge_one_pair(std::vector<ResolvedOverload>& overloads) {
  // (number, nil) and (string, nil) differ only at position 0 and become (number | string, nil).
  // Lists that differ in two places stay apart: merging (true, number) with (false, string) would
  // also admit (true, string), losing the link between the results.
  for (std::size_t i = 0; i < overloads.size(); ++i) {
    if (!overloads[i].is_return_only) continue;
    for (std::size_t j = i + 1; j < overloads.size(); ++j) {
      const std::vector<ValueType>& a = overloads[i].returns;
      const std::vector<ValueType>& b = overloads[j].returns;
      if (!overloads[j].is_return_only || a.size() != b.size()) continue;
      std::size_t differing = 0;
      std::size_t position = 0;
      // The scan gives up at the second difference, so `position` is meaningful only when
      // `differing` ends at 1.
      for (std::size_t k = 0; k < a.size() && differing < 2; ++k) {
        if (a[k] == b[k]) continue;
        ++differing;
        position = k;
      }
      if (differing != 1 || blocks_merge(a[position]) || blocks_merge(b[position])) continue;
      // `a` and `b` refer into `overloads`, so the union is built in full before `a`'s element is
      // overwritten. The erase then ends the use of both references; since j > i, it does not
      // shift entry i.
      ValueType merged = ValueType::union_of({a[position], b[position]});
      overloads[i].returns[position] = std::move(merged);
      overloads.erase(overloads.begin() + static_cast<std::ptrdiff_t>(j));
      return true;
    }
  }
  return false;
}

// One absorption between two lists, either way round.
bool absorb_one_pair(std::vector<std::vector<ValueType>>& lists) {
  for (std::size_t a = 0; a < lists.size(); ++a) {
    for (std::size_t b = a + 1; b < lists.size(); ++b) {
      if (absorb_return_list(lists, a, b) || absorb_return_list(lists, b, a)) return true;
    }
  }
  return false;
}

// Works on copies of the lists, so `overloads` stays as it was unless at least one absorption
// succeeds.
void absorb_lists(std::vector<ResolvedOverload>& overloads) {
  std::vector<std::vector<ValueType>> lists;
  for (const ResolvedOverload& o : overloads) {
    if (o.is_return_only) lists.push_back(o.returns);
  }
  if (lists.size() < 2) return;
  for (const auto& list : lists) {
    // A single Any in one list cancels absorption for all of them.
    if (std::any_of(list.begin(), list.end(), [](const ValueType& t) { return t.is(core::TypeKind::Any); })) return;
  }
  bool absorbed = false;
  while (absorb_one_pair(lists)) absorbed = true;
  if (!absorbed) return;
  // The surviving lists replace the old return-only entries and end up behind the ordinary
  // overloads.
  std::erase_if(overloads, [](const ResolvedOverload& o) { return o.is_return_only; });
  for (std::vector<ValueType>& list : lists) {
    ResolvedOverload rebuilt;
    rebuilt.returns = std::move(list);
    rebuilt.is_return_only = true;
    overloads.push_back(std::move(rebuilt));
  }
}

}  // namespace

// Duplicates go first because neither later step removes them: equal lists have no differing
// position to merge on and nothing to absorb. The merge loop ends because each merge removes one
// overload.
void consolidate_return_only_overloads(std::vector<ResolvedOverload>& overloads) {
  if (count_return_only(overloads) < 2) return;
  drop_duplicates(overloads);
  while (merge_one_pair(overloads)) {
  }
  absorb_lists(overloads);
  // A lone return-only overload has no alternative to be told apart from, so it is dropped as
  // well.
  if (count_return_only(overloads) < 2) {
    std::erase_if(overloads, [](const ResolvedOverload& o) { return o.is_return_only; });
  }
}

void consolidate_return_only_overloads(AnalysisContext& ctx) {
  for (std::size_t f = 0; f < ctx.functions.size(); ++f) {
    // Checked before `function_mut`, so functions with nothing to consolidate are never opened for
    // editing.
    if (count_return_only(ctx.functions[f].overloads) < 2) continue;
    consolidate_return_only_overloads(ctx.function_mut(FunctionIndex(f)).overloads.edit());
  }
}

}  // namespace orvane::engine::analysis::resolve
