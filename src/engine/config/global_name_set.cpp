// Global name sets and their wildcard matching.
#include "engine/config/global_name_set.hpp"

#include <algorithm>

namespace orvane::engine::config {

bool is_wildcard_name(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// "?" one byte, "*" any run; single-backtrack scan, linear in practice. Path patterns
// use it per path segment too.
bool wildcard_name_matches(std::string_view p, std::string_view t) {
  // `star` is the index of the last "*" seen and `star_t` the place in the text where its run
  // currently ends.
  std::size_t pi = 0, ti = 0;
  std::size_t star = std::string_view::npos, star_t = 0;
  while (ti < t.size()) {
    // A "*" in the pattern is kept out of the literal comparison, or a "*" in the name would use
    // it up as one byte.
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && p[pi] == t[ti]))) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      star_t = ti;
    } else if (star != std::string_view::npos) {
      // The last "*" takes one more byte and the rest of the pattern is retried. With "a*c" on
      // "abcc", the run grows over "b", then over the first "c", until the final "c" ends both.
      pi = star + 1;
      ti = ++star_t;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The name is used up here, so anything but trailing "*" left in the pattern means no match.
  return pi == p.size();
}

GlobalNameSet GlobalNameSet::from_names(const std::vector<std::string>& names) {
  GlobalNameSet out;
  for (const auto& n : names) {
    if (is_wildcard_name(n)) {
      out.wildcards.push_back(n);
    } else {
      out.exact.insert(n);
    }
  }
  return out;
}

bool GlobalNameSet::matches(std::string_view name) const {
  if (!exact.empty() && exact.find(name) != exact.end()) return true;
  for (const auto& w : wildcards)
    if (wildcard_name_matches(w, name)) return true;
  return false;
}

void GlobalNameSet::merge(const GlobalNameSet& other) {
  exact.insert(other.exact.begin(), other.exact.end());
  for (const auto& w : other.wildcards)
    if (std::find(wildcards.begin(), wildcards.end(), w) == wildcards.end()) wildcards.push_back(w);
}

// Takes the vector by value so each name can be moved into place.
void GlobalNameSet::add_names(std::vector<std::string> names) {
  for (auto& n : names) {
    if (is_wildcard_name(n)) {
      wildcards.push_back(std::move(n));
    } else {
      exact.insert(std::move(n));
    }
  }
}

}  // namespace orvane::engine::config
