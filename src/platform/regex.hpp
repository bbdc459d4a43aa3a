// The one wrapper over RE2 for the patterns the stub generator reads texts with:
// compiled once, shared read-only between threads, `\s` meaning the ASCII blanks
// with the vertical tab (RE2's own `\s` lacks it).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace re2 {
class RE2;
}

namespace orvane::platform {

struct RegexMatch {
  // The whole match, a view into the searched text.
  std::string_view text;
  std::size_t offset = 0;
  // Group 1 first; a group that took no part in the match has no text.
  std::vector<std::optional<std::string_view>> groups;

  // Group `n` (1-based); nothing for a group that took no part or does not exist.
  std::optional<std::string_view> group(std::size_t n) const {
    return n >= 1 && n <= groups.size() ? groups[n - 1] : std::nullopt;
  }
};

class Regex {
 public:
  // A pattern of the program's own: one that does not compile is a broken invariant.
  explicit Regex(std::string_view pattern);
  // A pattern that may be wrong: RE2's complaint as the failure.
  static Result<Regex> compile(std::string_view pattern);

  // The leftmost match, or nothing.
  std::optional<RegexMatch> find(std::string_view text) const;
  // Every non-overlapping match, left to right; after an empty match the search
  // goes on one UTF-8 character further.
  std::vector<RegexMatch> find_all(std::string_view text) const;

  std::size_t group_count() const;
  const std::string& pattern() const { return pattern_; }

 private:
  Regex(std::string pattern, std::shared_ptr<const re2::RE2> compiled)
      : pattern_(std::move(pattern)), compiled_(std::move(compiled)) {}
  std::optional<RegexMatch> find_from(std::string_view text, std::size_t start) const;

  std::string pattern_;
  std::shared_ptr<const re2::RE2> compiled_;
};

// `pattern` with every `\s` spelled as the blanks tab, line feed, vertical tab,
// form feed, carriage return and space, and `\S` as their negation, inside
// brackets too; everything else unchanged.
std::string spell_ascii_space_classes(std::string_view pattern);

}  // namespace orvane::platform
