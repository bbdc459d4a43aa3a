// The offset table's stable sort of its write log.
#include "engine/analysis/model/offset_version_table.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace orvane::engine::analysis::model {

void OffsetVersionTable::sort_log_by_offset() {
  const auto by_offset = [](const Write& a, const Write& b) { return a.offset < b.offset; };
  // Below this a comparison sort costs less than the digit counts.
  constexpr std::size_t SMALL = 256;
  if (log_.size() < SMALL) {
    std::stable_sort(log_.begin(), log_.end(), by_offset);
    return;
  }
  // Least significant digit first, 11 bits a pass; each pass keeps the order of equal
  // digits, so writes to one offset stay in the order they were made.
  constexpr unsigned BITS = 11;
  constexpr std::size_t BUCKETS = std::size_t{1} << BITS;
  syntax::TextSize all_bits = 0;
  for (const Write& w : log_) all_bits |= w.offset;
  std::vector<Write> other(log_.size());
  std::vector<Write>* from = &log_;
  std::vector<Write>* to = &other;
  for (unsigned shift = 0; shift < 32 && (all_bits >> shift) != 0; shift += BITS) {
    std::array<std::size_t, BUCKETS> start{};
    for (const Write& w : *from) ++start[(w.offset >> shift) & (BUCKETS - 1)];
    // A digit every entry shares moves nothing.
    if (start[((*from)[0].offset >> shift) & (BUCKETS - 1)] == from->size()) continue;
    std::size_t sum = 0;
    for (std::size_t& count : start) sum += std::exchange(count, sum);
    Write* out = to->data();
    for (const Write& w : *from) out[start[(w.offset >> shift) & (BUCKETS - 1)]++] = w;
    std::swap(from, to);
  }
  if (from != &log_) log_.swap(*from);
}

}  // namespace orvane::engine::analysis::model
