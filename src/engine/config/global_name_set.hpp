// A set of global names: exact names in a hash set, wildcard names ("*", "?")
// in a list tried in order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvane::engine::config {

// True when the text holds "*" or "?".
bool is_wildcard_name(std::string_view name);

// Byte-wise, case-sensitive: "?" one byte, "*" any run of bytes.
bool wildcard_name_matches(std::string_view pattern, std::string_view name);

// Lets the exact set be probed with a string_view without a copy.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct GlobalNameSet {
  std::vector<std::string> wildcards;
  std::unordered_set<std::string, NameHash, std::equal_to<>> exact;

  static GlobalNameSet from_names(const std::vector<std::string>& names);

  bool matches(std::string_view name) const;
  // Exact names united; wildcard names appended unless already listed.
  void merge(const GlobalNameSet& other);
  // Sorts each name into the wildcard list (repeats kept) or the exact set.
  void add_names(std::vector<std::string> names);
  void clear() {
    wildcards.clear();
    exact.clear();
  }
  bool empty() const { return wildcards.empty() && exact.empty(); }
};

}  // namespace orvane::engine::config
