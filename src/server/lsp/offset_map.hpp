// Carries byte ranges computed on one version of a text over to another version, through
// a line diff refined to characters inside small changed regions.
//
// Usage: auto map = OffsetMap::build(old_text, new_text); auto [s, e] = map.map_range(s0, e0);
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::server::lsp {

class OffsetMap {
 public:
  struct Entry {
    std::size_t source_from, source_to, target_from, target_to;
    bool operator==(const Entry&) const = default;
  };

  // Spends at most about 100 ms diffing; past that the entries get coarser, never wrong.
  static OffsetMap build(std::string_view source, std::string_view target);

  // (start, end) in target offsets; the end is never before the start.
  std::pair<std::size_t, std::size_t> map_range(std::size_t start, std::size_t end) const;

  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::size_t source_length_ = 0;
};

}  // namespace orvane::server::lsp
