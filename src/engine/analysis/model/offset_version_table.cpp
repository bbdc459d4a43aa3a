// The offset table's fold of its write log: a stable sort of the new writes, merged into the ordered run.
#include "engine/analysis/model/offset_version_table.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace orvane::engine::analysis::model {

void OffsetVersionTable::seal() {
  if (ordered_) return;
  const std::size_t first = ordered_size_;
  sort_log_by_offset(first);
  // Fold the new writes among themselves; an entry keeps `if_absent` only while every
  // write to its offset was one, as the ordered run may still hold that offset.
  auto out = log_.begin() + static_cast<std::ptrdiff_t>(first);
  for (auto it = out; it != log_.end(); ++it) {
    if (out != log_.begin() + static_cast<std::ptrdiff_t>(first) && std::prev(out)->offset == it->offset) {
      if (!it->if_absent) *std::prev(out) = Write{it->offset, false, it->version};
      continue;
    }
    *out = *it;
    ++out;
  }
  log_.erase(out, log_.end());
  // Merge from the back: the ordered run moves up only as far as the new writes it passes,
  // and what an offset written on both sides leaves is closed up at the end.
  std::vector<Write> added(log_.begin() + static_cast<std::ptrdiff_t>(first), log_.end());
  std::size_t i = first;
  std::size_t j = added.size();
  std::size_t w = log_.size();
  while (j > 0) {
    const Write& next = added[j - 1];
    if (i > 0 && log_[i - 1].offset > next.offset) {
      log_[--w] = log_[--i];
    } else if (i > 0 && log_[i - 1].offset == next.offset) {
      const std::uint64_t version = next.if_absent ? log_[i - 1].version : next.version;
      --i;
      log_[--w] = Write{next.offset, false, version};
      --j;
    } else {
      log_[--w] = Write{next.offset, false, next.version};
      --j;
    }
  }
  log_.erase(log_.begin() + static_cast<std::ptrdiff_t>(i), log_.begin() + static_cast<std::ptrdiff_t>(w));
  ordered_ = true;
  folded_size_ = log_.size();
}

namespace {

// Sorts [begin, end) by offset by insertion while it moves at most about three entries
// per entry, and says whether it finished: the writes past the ordered run are rising
// runs a few entries apart (a join re-points a branch's reads just before them), but a
// body walked after its block may jump far back. An unfinished sort leaves the range a
// permutation that kept the order of equal offsets, so a stable sort may take it from there.
template <class It>
bool insertion_sort_if_near(It begin, It end) {
  const auto size = static_cast<std::size_t>(end - begin);
  std::size_t budget = 3 * size + 16;
  for (It next = begin + (size != 0); next < end; ++next) {
    if (!(next->offset < std::prev(next)->offset)) continue;
    const auto moving = *next;
    It at = next;
    do {
      *at = *std::prev(at);
      --at;
    } while (at != begin && moving.offset < std::prev(at)->offset);
    *at = moving;
    const auto moved = static_cast<std::size_t>(next - at);
    if (moved >= budget) return next + 1 == end;
    budget -= moved;
  }
  return true;
}

}  // namespace

void OffsetVersionTable::sort_log_by_offset(std::size_t first) {
  const auto by_offset = [](const Write& a, const Write& b) { return a.offset < b.offset; };
  const auto begin = log_.begin() + static_cast<std::ptrdiff_t>(first);
  const std::size_t size = log_.size() - first;
  if (insertion_sort_if_near(begin, log_.end())) return;
  // Below this a comparison sort costs less than the digit counts.
  constexpr std::size_t SMALL = 256;
  if (size < SMALL) {
    std::stable_sort(begin, log_.end(), by_offset);
    return;
  }
  // Least significant digit first, 11 bits a pass; each pass keeps the order of equal
  // digits, so writes to one offset stay in the order they were made.
  constexpr unsigned BITS = 11;
  constexpr std::size_t BUCKETS = std::size_t{1} << BITS;
  syntax::TextSize all_bits = 0;
  for (auto it = begin; it != log_.end(); ++it) all_bits |= it->offset;
  std::vector<Write> other(size);
  Write* from = &*begin;
  Write* to = other.data();
  for (unsigned shift = 0; shift < 32 && (all_bits >> shift) != 0; shift += BITS) {
    std::array<std::size_t, BUCKETS> start{};
    for (std::size_t k = 0; k < size; ++k) ++start[(from[k].offset >> shift) & (BUCKETS - 1)];
    // A digit every entry shares moves nothing.
    if (start[(from[0].offset >> shift) & (BUCKETS - 1)] == size) continue;
    std::size_t sum = 0;
    for (std::size_t& count : start) sum += std::exchange(count, sum);
    for (std::size_t k = 0; k < size; ++k) to[start[(from[k].offset >> shift) & (BUCKETS - 1)]++] = from[k];
    std::swap(from, to);
  }
  if (from != &*begin) std::copy(from, from + size, begin);
}

}  // namespace orvane::engine::analysis::model
