// search_pattern: find and match, plain or through the matcher, charging every step.
#include "server/plugins/pattern/find_match.hpp"

#include <cmath>
#include <cstring>
#include <limits>

#include "server/plugins/pattern/matcher.hpp"

namespace orvane::server::plugins {

namespace {

constexpr const char* kPatternSpecials = "^$*+?.([%-";

bool has_pattern_specials(std::string_view pattern_cut) {
  return pattern_cut.find_first_of(kPatternSpecials) != std::string_view::npos;
}

// The 0-based start offset of a 1-based (or end-relative) init, within [0, n].
std::size_t start_offset(std::int64_t init, std::size_t n) {
  const auto len = static_cast<std::int64_t>(n);
  if (init < 0) init += len + 1;
  if (init < 1) init = 1;
  if (init > len + 1) init = len + 1;
  return static_cast<std::size_t>(init - 1);
}

// The first occurrence of `needle` in subject from `from` on, or npos; one step per candidate
// position, one per 64 bytes skipped to reach it and compared there, and one per 64 positions
// left when there is no further candidate.
std::size_t plain_search(MatchState& ms, std::string_view subject, std::size_t from, std::string_view needle) {
  if (needle.empty()) return from;
  if (needle.size() > subject.size() - from) {
    ms.step_bytes(subject.size() - from);
    return std::string_view::npos;
  }
  const std::size_t last = subject.size() - needle.size();  // the last possible start
  std::size_t at = from;
  while (at <= last) {
    const void* hit = std::memchr(subject.data() + at, needle[0], last - at + 1);
    if (hit == nullptr) {
      ms.step_bytes(last - at + 1);
      return std::string_view::npos;
    }
    const auto pos = static_cast<std::size_t>(static_cast<const char*>(hit) - subject.data());
    ms.step(1);
    ms.step_bytes(pos - at + needle.size());
    if (std::memcmp(subject.data() + pos + 1, needle.data() + 1, needle.size() - 1) == 0) return pos;
    at = pos + 1;
  }
  return std::string_view::npos;
}

SearchResult search_in_state(MatchState& ms, std::string_view subject, std::string_view pattern, std::size_t init,
                             bool plain, SearchMode mode) {
  SearchResult out;
  if (mode == SearchMode::find && (plain || !has_pattern_specials(pattern_before_zero(pattern)))) {
    const std::size_t pos = plain_search(ms, subject, init, pattern);
    if (pos != std::string_view::npos) {
      out.found = true;
      out.begin = pos;
      out.end = pos + pattern.size();
    }
    return out;
  }
  const char* p = ms.pattern.c_str();
  const bool anchored = *p == '^';
  if (anchored) p++;
  // Every start from init up to and including the subject's end (the empty rest is tried too).
  for (const char* s1 = ms.src_init + init;; s1++) {
    ms.level = 0;
    if (const char* res = match_pattern(ms, s1, p)) {
      out.found = true;
      out.begin = static_cast<std::size_t>(s1 - ms.src_init);
      out.end = static_cast<std::size_t>(res - ms.src_init);
      out.values = mode == SearchMode::find ? ms.capture_values(nullptr, nullptr) : ms.capture_values(s1, res);
      return out;
    }
    if (anchored || s1 == ms.src_end) return out;
  }
}

}  // namespace

std::int64_t integer_argument(double number) {
  if (std::isnan(number)) return 0;
  // 2^63 is exact as a double; everything at or beyond it saturates.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (number >= kTwo63) return std::numeric_limits<std::int64_t>::max();
  if (number < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(number);
}

PatternResult<SearchResult> search_pattern(std::string_view subject, std::string_view pattern, std::int64_t init,
                                           bool plain, SearchMode mode, RunLimits& limits) {
  if (subject.data() == nullptr) subject = std::string_view("", 0);
  if (pattern.data() == nullptr) pattern = std::string_view("", 0);
  try {
    MatchState ms(subject, pattern, limits);
    SearchResult result = search_in_state(ms, subject, pattern, start_offset(init, subject.size()), plain, mode);
    ms.charge();
    return result;
  } catch (PatternFault& fault) {
    return std::move(fault.error);
  }
}

}  // namespace orvane::server::plugins
