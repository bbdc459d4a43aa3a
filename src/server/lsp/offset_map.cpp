// Building the offset map: line diff, then character diff inside small changed regions.
#include "server/lsp/offset_map.hpp"

#include <algorithm>
#include <chrono>

#include "workspace/sequence_diff.hpp"
#include "server/lsp/utf8_text.hpp"

namespace orvane::server::lsp {

namespace {

// Computes which byte ranges differ between two texts and shifts ranges from one to the other.
// build diffs whole lines first and gathers neighbouring changed runs into a region, which
// Builder::close_region trims and, if small enough, diffs again by character. The result is a list
// of entries in ascending source order; bytes between entries are equal on both sides apart from a
// constant shift. map_range relies on that order and shift to place an offset with one binary
// search.
constexpr std::size_t kMaxRefinedBytes = 4096;
constexpr std::size_t kShortEqualChars = 3;

struct Lines {
  std::vector<std::string_view> keys;  // content without "\n" and then without "\r"
  std::vector<std::size_t> starts;     // one more than keys: the text length last
  std::vector<std::size_t> full;       // full length with the terminator
};

// For "a\r\nb" the keys are "a" and "b", the starts 0, 3, 4 and the full lengths 3 and 1. The
// extra last start lets a region that reaches the end of the text be closed without a special
// case; an empty text has no keys and the single start 0.
Lines split_lines(std::string_view text) {
  Lines out;
  std::size_t start = 0;
  while (start < text.size()) {
    auto nl = text.find('\n', start);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
    std::string_view line = text.substr(start, end - start);
    std::string_view key = line;
    if (!key.empty() && key.back() == '\n') key.remove_suffix(1);
    if (!key.empty() && key.back() == '\r') key.remove_suffix(1);
    out.keys.push_back(key);
    out.starts.push_back(start);
    out.full.push_back(line.size());
    start = end;
  }
  out.starts.push_back(text.size());
  return out;
}

// Code points of a byte range with their byte offsets (one extra: the end).
void split_chars(std::string_view text, std::size_t from, std::size_t to, std::vector<std::string_view>& chars,
                 std::vector<std::size_t>& offsets) {
  std::size_t i = from;
  while (i < to) {
    // At least one byte, so the loop advances even when no sequence length is reported, and never
    // past `to`.
    const std::size_t len = std::min(std::max<std::size_t>(1, utf8_sequence_length(text, i)), to - i);
    chars.push_back(text.substr(i, len));
    offsets.push_back(i);
    i += len;
  }
  offsets.push_back(to);
}

struct Builder {
  std::string_view source, target;
  std::chrono::steady_clock::time_point deadline;
  std::vector<OffsetMap::Entry> entries;

  void close_region(std::size_t s_from, std::size_t s_to, std::size_t t_from, std::size_t t_to) {
    // Cuts the common start and end off the region byte by byte, then backs out of any split
    // character. The suffix loop stops at the prefix, so the two can't overlap in either text.
    std::size_t prefix = 0;
    while (s_from + prefix < s_to && t_from + prefix < t_to && source[s_from + prefix] == target[t_from + prefix]) {
      ++prefix;
    }
    while (prefix > 0 && !is_char_boundary(source, s_from + prefix)) --prefix;
    std::size_t suffix = 0;
    while (s_to - suffix > s_from + prefix && t_to - suffix > t_from + prefix &&
           source[s_to - suffix - 1] == target[t_to - suffix - 1]) {
      ++suffix;
    }
    while (suffix > 0 && !is_char_boundary(source, s_to - suffix)) --suffix;
    const std::size_t s1 = s_from + prefix, s2 = s_to - suffix;
    const std::size_t t1 = t_from + prefix, t2 = t_to - suffix;
    // A pure insertion or deletion has nothing left to compare, and a region over the limit on
    // either side is too costly; both become one entry.
    if (s1 == s2 || t1 == t2 || std::max(s2 - s1, t2 - t1) > kMaxRefinedBytes) {
      entries.push_back({s1, s2, t1, t2});
      return;
    }
    std::vector<std::string_view> a, b;
    std::vector<std::size_t> ao, bo;
    split_chars(source, s1, s2, a, ao);
    split_chars(target, t1, t2, b, bo);
    const auto runs = workspace::diff_sequences(a, b, std::equal_to<>{}, deadline);
    std::size_t i = 0, j = 0;
    bool open = false;
    std::size_t open_i = 0, open_j = 0;
    for (const auto& run : runs) {
      // Equal runs of up to three characters are swallowed into the surrounding change, so
      // scattered chance matches don't split it into tiny entries. A change, two equal characters
      // and another change give one entry; with four equal characters they give two.
      if (!run.equal || run.source_count <= kShortEqualChars) {
        if (!open) {
          open = true;
          open_i = i;
          open_j = j;
        }
      } else if (open) {
        entries.push_back({ao[open_i], ao[i], bo[open_j], bo[j]});
        open = false;
      }
      i += run.source_count;
      j += run.target_count;
    }
    if (open) entries.push_back({ao[open_i], ao[i], bo[open_j], bo[j]});
  }
};

}  // namespace

OffsetMap OffsetMap::build(std::string_view source, std::string_view target) {
  OffsetMap map;
  map.source_length_ = source.size();
  const Lines src = split_lines(source);
  const Lines tgt = split_lines(target);
  // One deadline covers the line diff and all character diffs together.
  Builder builder{source, target, std::chrono::steady_clock::now() + std::chrono::milliseconds(100), {}};
  const auto runs = workspace::diff_sequences(src.keys, tgt.keys, std::equal_to<>{}, builder.deadline);

  std::size_t si = 0, ti = 0;
  bool pending = false;
  std::size_t pa = 0, pc = 0;
  auto close = [&] {
    if (!pending) return;
    builder.close_region(src.starts[pa], src.starts[si], tgt.starts[pc], tgt.starts[ti]);
    pending = false;
  };
  for (const auto& run : runs) {
    if (!run.equal) {
      if (!pending) {
        pending = true;
        pa = si;
        pc = ti;
      }
      si += run.source_count;
      ti += run.target_count;
      continue;
    }
    close();
    for (std::size_t k = 0; k < run.source_count; ++k, ++si, ++ti) {
      // The keys ignore terminators, so equal lines may still differ there. "a\r\n" against "a\n"
      // yields the entry 1..3 to 1..2, covering the terminator alone.
      if (src.full[si] != tgt.full[ti]) {
        const std::size_t content = src.keys[si].size();
        builder.entries.push_back(
            {src.starts[si] + content, src.starts[si + 1], tgt.starts[ti] + content, tgt.starts[ti + 1]});
      }
    }
  }
  // A change in the last lines has no equal run after it to close it.
  close();
  map.entries_ = std::move(builder.entries);
  return map;
}

std::pair<std::size_t, std::size_t> OffsetMap::map_range(std::size_t start, std::size_t end) const {
  start = std::min(start, source_length_);
  end = std::min(end, source_length_);
  auto last_at_or_below = [&](std::size_t pos) -> const Entry* {
    // Finds the last entry that starts at or before `pos`; entries must be sorted by source_from.
    auto it = std::upper_bound(entries_.begin(), entries_.end(), pos,
                               [](std::size_t p, const Entry& e) { return p < e.source_from; });
    return it == entries_.begin() ? nullptr : &*(it - 1);
  };
  std::size_t mapped_start = start;
  if (const Entry* e = last_at_or_below(start)) {
    // Inside a changed range the start falls back to the beginning of the replacement; behind it,
    // it keeps its distance from the end. With the entry 2..4 to 2..7, start 3 maps to 2 and start
    // 5 to 8.
    mapped_start = start < e->source_to ? e->target_from : start - e->source_to + e->target_to;
  }
  std::size_t mapped_end = end;
  if (const Entry* e = last_at_or_below(end)) {
    // An end exactly at an insertion stays before the inserted text, while a start there moves
    // behind it. With the entry 3..3 to 3..5, range 1..3 stays 1..3 and 3..4 becomes 5..6. The
    // empty range 3..3 would map to 5..3, which the final max turns into 5..5.
    const bool inside = end < e->source_to || (e->source_from == e->source_to && end == e->source_from);
    mapped_end = inside ? e->target_from : end - e->source_to + e->target_to;
  }
  return {mapped_start, std::max(mapped_start, mapped_end)};
}

}  // namespace orvane::server::lsp
