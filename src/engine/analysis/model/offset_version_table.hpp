// OffsetVersionTable: byte offsets of name tokens to symbol version positions, kept as
// a log of writes (one append per token instead of a hash node) read by binary search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::engine::analysis::model {

// Answers as a map written with the same calls would: `assign` replaces what an offset
// holds, `assign_if_absent` writes only an offset that holds nothing. While writes come
// in ascending offset order the log stays one entry per offset and is searched directly;
// an earlier offset turns it into a plain log, which `seal` sorts and folds back (reads
// stay right before that, by a scan); only the writes past the leading ordered run are
// sorted, then merged into it. The walk writes function bodies after their enclosing
// block, so a built file is sealed once at the end. Joins may re-point one read
// many times: a plain log that doubles past its last folded size is folded, so it stays
// within about twice the offsets it holds.
class OffsetVersionTable {
 public:
  [[gnu::always_inline]] void assign(syntax::TextSize offset, std::uint64_t version) { write(offset, version, false); }
  [[gnu::always_inline]] void assign_if_absent(syntax::TextSize offset, std::uint64_t version) {
    write(offset, version, true);
  }

  std::optional<std::uint64_t> find(syntax::TextSize offset) const {
    if (ordered_) {
      const auto it = std::lower_bound(log_.begin(), log_.end(), offset,
                                       [](const Write& w, syntax::TextSize o) { return w.offset < o; });
      if (it == log_.end() || it->offset != offset) return std::nullopt;
      return it->version;
    }
    std::optional<std::uint64_t> found;
    for (const Write& w : log_) {
      if (w.offset == offset && !(w.if_absent && found)) found = w.version;
    }
    return found;
  }
  bool contains(syntax::TextSize offset) const { return find(offset).has_value(); }
  bool empty() const noexcept { return log_.empty(); }
  bool sealed() const noexcept { return ordered_; }

  // Folds the log into one entry per offset, in ascending order.
  void seal();

  // Calls f(offset, version) for each offset that holds a version, in ascending offset order.
  template <class F>
  void for_each(F&& f) const {
    if (!ordered_) {
      OffsetVersionTable copy = *this;
      copy.seal();
      copy.for_each(f);
      return;
    }
    for (const Write& w : log_) f(w.offset, w.version);
  }

  friend bool operator==(const OffsetVersionTable& a, const OffsetVersionTable& b) {
    std::vector<std::pair<syntax::TextSize, std::uint64_t>> left, right;
    a.for_each([&](syntax::TextSize o, std::uint64_t v) { left.push_back({o, v}); });
    b.for_each([&](syntax::TextSize o, std::uint64_t v) { right.push_back({o, v}); });
    return left == right;
  }

 private:
  struct Write {
    syntax::TextSize offset = 0;
    bool if_absent = false;
    std::uint64_t version = 0;
  };

  // A stable sort by offset of the log from `first` on: by insertion while the entries
  // lie a few places from their own, as a walk writes them, else a radix sort.
  void sort_log_by_offset(std::size_t first);

  // The usual write, a new offset past every earlier one, is one append in line; so is
  // a write to a plain log that does not fold it (a function body's, walked after its block).
  [[gnu::always_inline]] void write(syntax::TextSize offset, std::uint64_t version, bool if_absent) {
    const bool appends = ordered_ ? log_.empty() || log_.back().offset < offset
                                  : log_.size() + 1 < 2 * folded_size_ + FOLD_SLACK;
    if (appends && log_.size() < log_.capacity()) [[likely]] {
      log_.push_back(Write{offset, if_absent, version});
      return;
    }
    write_slow(offset, version, if_absent);
  }
  [[gnu::noinline]] void write_slow(syntax::TextSize offset, std::uint64_t version, bool if_absent) {
    if (ordered_ && !log_.empty() && log_.back().offset >= offset) {
      if (log_.back().offset == offset) {
        if (!if_absent) log_.back().version = version;
        return;
      }
      ordered_ = false;
      ordered_size_ = log_.size();
    }
    log_.push_back(Write{offset, if_absent, version});
    if (!ordered_ && log_.size() >= 2 * folded_size_ + FOLD_SLACK) seal();
  }

  // Room a plain log gets past twice its last folded size before it is folded again.
  static constexpr std::size_t FOLD_SLACK = 4096;

  std::vector<Write> log_;
  // Strictly ascending offsets, one folded entry each.
  bool ordered_ = true;
  std::size_t folded_size_ = 0;
  // While not ordered: the length of the leading run that is still ordered and folded.
  std::size_t ordered_size_ = 0;
};

}  // namespace orvane::engine::analysis::model
