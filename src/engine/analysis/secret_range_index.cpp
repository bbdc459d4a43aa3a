// The index over a file's secret ranges and field-assignment records, and its lookups.
#include "engine/analysis/secret_range_index.hpp"

#include <algorithm>
#include <memory>
#include <numeric>
#include <utility>

#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::analysis {

// Sorts the secret ranges by start under a tree of maximum ends, groups field writes by root
// symbol, and answers lookups on both. The build records how many entries it took in; a lookup
// uses the index up to that count and scans the rest of the list directly. Entries already counted
// must therefore keep their place and content until the next build.
void build_secret_range_index(AnalysisData& data) {
  SecretRangeIndex index;
  const std::vector<SecretRange>& ranges = data.narrowing.secret_ranges;
  const std::size_t n = ranges.size();
  index.ranges = n;
  index.by_start.resize(n);
  std::iota(index.by_start.begin(), index.by_start.end(), std::uint32_t{0});
  std::stable_sort(index.by_start.begin(), index.by_start.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return ranges[a].start < ranges[b].start; });
  index.starts.reserve(n);
  for (std::uint32_t p : index.by_start) index.starts.push_back(ranges[p].start);
  std::size_t leaves = 1;
  while (leaves < n) leaves *= 2;
  index.leaves = leaves;
  // Heap layout: the root is node 1, the children of k are 2k and 2k+1, and the leaves start at
  // `leaves`. Three ranges give four leaves, with their ends in slots 4 to 6 and slot 7 as
  // padding.
  index.max_end.assign(2 * leaves, 0);
  for (std::size_t i = 0; i < n; ++i) index.max_end[leaves + i] = ranges[index.by_start[i]].end;
  // Runs downwards so that both children are final before their parent reads them. With no range
  // or one, `leaves` is 1 and the loop does not run.
  for (std::size_t node = leaves - 1; node >= 1; --node)
    index.max_end[node] = std::max(index.max_end[2 * node], index.max_end[2 * node + 1]);

  const auto& writes = data.ir.field_assignments;
  index.assignments = writes.size();
  for (std::size_t i = 0; i < writes.size(); ++i)
    if (writes[i].root_symbol) index.assignments_by_root[*writes[i].root_symbol].push_back(static_cast<std::uint32_t>(i));
  // This locator keeps `growable_` false, so current_scope_locator replaces it instead of
  // extending it once more scope ranges are appended.
  index.scopes = std::make_shared<const ScopeLocator>(data, RangeTie::Later);
  data.narrowing.secret_index = std::move(index);
}

std::vector<std::uint32_t> secret_ranges_containing(const AnalysisData& data, TextSize offset) {
  const std::vector<SecretRange>& ranges = data.narrowing.secret_ranges;
  const SecretRangeIndex& index = data.narrowing.secret_index;
  std::vector<std::uint32_t> out;
  const std::size_t covered = std::min(index.ranges, ranges.size());
  if (covered > 0 && index.leaves > 0) {
    // Only ranges starting at or before the offset can hold it: a prefix of `by_start`.
    const std::size_t prefix =
        static_cast<std::size_t>(std::upper_bound(index.starts.begin(), index.starts.end(), offset) -
                                 index.starts.begin());
    struct Node {
      std::size_t id, lo, hi;
    };
    std::vector<Node> stack;
    if (prefix > 0) stack.push_back({1, 0, index.leaves});
    while (!stack.empty()) {
      const Node node = stack.back();
      stack.pop_back();
      // Drops subtrees that start past the prefix or whose ends all lie at or before the offset.
      // For [0,10), [2,4), [5,8) and offset 6 the prefix is 3: the second leaf falls by its end,
      // the padding leaf by its position, and positions 0 and 2 remain.
      if (node.lo >= prefix || index.max_end[node.id] <= offset) continue;
      if (node.hi - node.lo == 1) {
        out.push_back(index.by_start[node.lo]);
        continue;
      }
      const std::size_t mid = (node.lo + node.hi) / 2;
      stack.push_back({2 * node.id + 1, mid, node.hi});
      stack.push_back({2 * node.id, node.lo, mid});
    }
    // The tree yields matches in order of start, so list order has to be restored. The positions
    // appended below are all larger and need no further sort.
    std::sort(out.begin(), out.end());
  }
  for (std::size_t i = covered; i < ranges.size(); ++i)
    if (ranges[i].start <= offset && offset < ranges[i].end) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

std::vector<std::uint32_t> field_assignments_of_root(const AnalysisData& data, SymbolIndex root) {
  const auto& writes = data.ir.field_assignments;
  const SecretRangeIndex& index = data.narrowing.secret_index;
  const std::size_t covered = std::min(index.assignments, writes.size());
  std::vector<std::uint32_t> out;
  if (covered > 0) {
    if (auto it = index.assignments_by_root.find(root); it != index.assignments_by_root.end())
      for (std::uint32_t p : it->second)
        if (p < covered) out.push_back(p);
  }
  for (std::size_t i = covered; i < writes.size(); ++i)
    if (writes[i].root_symbol == root) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

}  // namespace orvane::engine::analysis
