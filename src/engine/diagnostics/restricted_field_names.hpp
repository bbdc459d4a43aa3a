// The names of the private and protected fields one file's lookups can meet: a chain that
// names none of them holds no read the access rule could report.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::diagnostics {

// A set of names behind a bit filter: most names asked are in no set, and the filter turns
// them away in a few steps.
class FieldNameFilter {
 public:
  void add(std::string_view name);
  // Sorts the names for `contains`; called once after the last `add`.
  void seal();
  bool empty() const noexcept { return names_.empty(); }
  // In line: every field name of every chain is asked, and nearly all stop at the bit.
  bool contains(std::string_view name) const noexcept {
    if (names_.empty()) return false;
    const std::uint32_t bit = bit_of(name);
    return (bits_[bit >> 6] >> (bit & 63) & 1) != 0 && holds(name);
  }

 private:
  // From the length and three of the bytes, without a loop over the name: the names behind
  // the filter are told apart by the search that follows.
  static std::uint32_t bit_of(std::string_view name) noexcept {
    if (name.empty()) return 0;
    const auto first = static_cast<unsigned char>(name.front());
    const auto middle = static_cast<unsigned char>(name[name.size() / 2]);
    const auto last = static_cast<unsigned char>(name.back());
    const std::uint32_t mixed = static_cast<std::uint32_t>(name.size()) * 0x9e3779b1u ^ first * 0x85ebca6bu ^
                                middle * 0x27d4eb2fu ^ last * 0xc2b2ae35u;
    return mixed >> 20;
  }
  bool holds(std::string_view name) const noexcept;
  std::array<std::uint64_t, 64> bits_{};
  std::vector<std::string> names_;
};

class RestrictedFieldNames {
 public:
  // The store's restricted names (listed once per store) and those of the file's tables and
  // of its overlays on the store's tables: the places `analysis::find_field` reads.
  explicit RestrictedFieldNames(const analysis::AnalysisData& data);
  bool empty() const noexcept { return (!store_ || store_->empty()) && own_.empty(); }
  // Whether some field of that name is private or protected.
  bool contains(std::string_view name) const noexcept {
    return (store_ && store_->contains(name)) || own_.contains(name);
  }

 private:
  std::shared_ptr<const FieldNameFilter> store_;
  FieldNameFilter own_;
};

}  // namespace orvane::engine::diagnostics
