// gmatch_next: the matcher tried from one position on, with the empty-match rule.
#include "server/plugins/pattern/gmatch.hpp"

#include "server/plugins/pattern/matcher.hpp"

namespace orvane::server::plugins {

PatternResult<std::optional<GmatchStep>> gmatch_next(std::string_view subject, std::string_view pattern,
                                                     std::uint64_t position, RunLimits& limits) {
  if (subject.data() == nullptr) subject = std::string_view("", 0);
  if (pattern.data() == nullptr) pattern = std::string_view("", 0);
  try {
    MatchState ms(subject, pattern, limits);
    std::optional<GmatchStep> step;
    if (position <= subject.size()) {
      const char* p = ms.pattern.c_str();
      for (const char* src = ms.src_init + position;; src++) {
        ms.level = 0;
        if (const char* e = match_pattern(ms, src, p)) {
          GmatchStep found;
          found.next_position = static_cast<std::size_t>(e - ms.src_init) + (e == src ? 1 : 0);
          found.values = ms.capture_values(src, e);
          step = std::move(found);
          break;
        }
        if (src == ms.src_end) break;
      }
    }
    ms.charge();
    return step;
  } catch (PatternFault& fault) {
    return std::move(fault.error);
  }
}

}  // namespace orvane::server::plugins
