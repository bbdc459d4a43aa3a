// The matcher: pattern items, sets and classes, captures, %b, %f, back-references, and the
// quantifiers' expansion, each step counted in the match state.
#include "server/plugins/pattern/matcher.hpp"

#include <cstring>

#include "platform/grow_stack.hpp"

namespace orvane::server::plugins {

namespace {

// Matches by recursion with backtracking: match_pattern counts the depth and runs match_items,
// which walks plain items in a loop and recurses through match_nested where a choice may have to
// be undone. A helper that recurses matches the whole rest of the pattern, so its non-null result
// is the end of the full match, and nullptr tells the caller to try another way. Captures sit in
// the shared MatchState, and a failed attempt takes back its change to them.
constexpr char kPatternEscape = '%';

// Read as unsigned, so bytes from 128 up compare as 128-255 and not as negative numbers where char
// is signed.
inline unsigned char pattern_byte(const char* p) { return static_cast<unsigned char>(*p); }

// Character classes are fixed ASCII whatever the locale: bytes 128-255 belong to none.
bool in_ascii_class(int c, int cl) {
  switch (cl) {
    case 'a': return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    case 'c': return c < 32 || c == 127;
    case 'd': return c >= '0' && c <= '9';
    case 'l': return c >= 'a' && c <= 'z';
    case 'p': return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
    case 's': return c == ' ' || (c >= 9 && c <= 13);
    case 'u': return c >= 'A' && c <= 'Z';
    case 'w': return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    case 'x': return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    case 'z': return c == 0;
    default: return false;
  }
}

// `%cl` against byte c: a class, its upper-case complement, or the character itself.
bool match_class_byte(int c, int cl) {
  // For %D, lower becomes 'd': the byte '7' is in that class, so the complement gives false.
  const bool upper = cl >= 'A' && cl <= 'Z';
  const int lower = upper ? cl - 'A' + 'a' : cl;
  switch (lower) {
    case 'a': case 'c': case 'd': case 'l': case 'p': case 's': case 'u': case 'w': case 'x': case 'z': {
      const bool res = in_ascii_class(c, lower);
      return upper ? !res : res;
    }
    // Compares cl and not lower, so %G matches only 'G', and %. only a dot.
    default: return cl == c;
  }
}

// The end of the single-character item at p (one past it); for a set, one past its `]`.
const char* item_end(MatchState& ms, const char* p) {
  switch (*p++) {
    case kPatternEscape:
      if (*p == '\0') pattern_fault("malformed pattern (ends with '%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      // The first element is taken literally, even a `]`.
      do {
        if (*p == '\0') pattern_fault("malformed pattern (missing ']')");
        ms.step();
        // An escape takes the next byte along, so the first ] in [%]] does not close the set. A %
        // at the pattern's end is not skipped over, which leaves the zero byte for the test above.
        if (*(p++) == kPatternEscape && *p != '\0') p++;
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

// Byte c against the set [p, ec] (p at its `[`, ec at its closing `]`).
bool match_set(MatchState& ms, int c, const char* p, const char* ec) {
  // The answer for a byte found in the set; falling out of the loop gives the opposite.
  bool sig = true;
  if (*(p + 1) == '^') {
    sig = false;
    p++;
  }
  while (++p < ec) {
    ms.step();
    if (*p == kPatternEscape) {
      p++;
      if (match_class_byte(c, pattern_byte(p))) return sig;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      // p moves to the range's upper end, with the lower end two bytes back. In [a-] no upper end
      // comes before the ], so a and - stand for themselves.
      p += 2;
      if (pattern_byte(p - 2) <= c && c <= pattern_byte(p)) return sig;
    } else if (pattern_byte(p) == c) {
      return sig;
    }
  }
  return !sig;
}

// The caller must have checked that a subject byte exists. ep is what item_end returned for p, so
// ep - 1 is a set's closing bracket.
bool single_match(MatchState& ms, int c, const char* p, const char* ep) {
  switch (*p) {
    case '.': return true;
    case kPatternEscape: return match_class_byte(c, pattern_byte(p + 1));
    case '[': return match_set(ms, c, p, ep - 1);
    default: return pattern_byte(p) == c;
  }
}

// Every recursion of the matcher passes here, so grow_stack wraps each nested level.
const char* match_nested(MatchState& ms, const char* s, const char* p) {
  return platform::grow_stack([&] { return match_pattern(ms, s, p); });
}

const char* match_balance(MatchState& ms, const char* s, const char* p) {
  if (*p == '\0' || *(p + 1) == '\0') pattern_fault("unbalanced pattern");
  if (s >= ms.src_end || *s != *p) return nullptr;
  const char open = *p;
  const char close = *(p + 1);
  int depth = 1;
  while (++s < ms.src_end) {
    ms.step();
    // close is tested first, so when both delimiters are the same character the next one ends the
    // match. For %b() on "(a(b)c)" depth runs 1, 2, 1, 0.
    if (*s == close) {
      if (--depth == 0) return s + 1;
    } else if (*s == open) {
      depth++;
    }
  }
  return nullptr;
}

const char* max_expand(MatchState& ms, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;
  while (s + i < ms.src_end && single_match(ms, static_cast<unsigned char>(s[i]), p, ep)) {
    i++;
    ms.step();
  }
  // Gives back one repetition at a time, down to none. With a*ab on "aab", i reaches 2, the rest
  // fails there and matches at i = 1. i is signed because the loop ends at -1.
  while (i >= 0) {
    if (const char* res = match_nested(ms, s + i, ep + 1)) return res;
    i--;
  }
  return nullptr;
}

const char* min_expand(MatchState& ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    // The rest is tried first and one more byte is taken only when it fails, which gives the
    // shortest repetition. The nested call counts the steps.
    if (const char* res = match_nested(ms, s, ep + 1)) return res;
    if (s < ms.src_end && single_match(ms, static_cast<unsigned char>(*s), p, ep)) {
      s++;
    } else {
      return nullptr;
    }
  }
}

const char* start_capture(MatchState& ms, const char* s, const char* p, std::ptrdiff_t what) {
  const int level = ms.level;
  if (level >= kMaxPatternCaptures) pattern_fault("too many captures");
  // Filled before the rest is matched, because end_capture and back-references read the slot
  // during that match.
  ms.capture[static_cast<std::size_t>(level)] = {s, what};
  ms.level = level + 1;
  const char* res = match_nested(ms, s, p);
  if (res == nullptr) ms.level--;
  return res;
}

int capture_to_close(const MatchState& ms) {
  // Searches from the newest slot down, so in ((a)b) the first ) closes slot 1 and the second
  // closes slot 0.
  for (int level = ms.level - 1; level >= 0; level--) {
    if (ms.capture[static_cast<std::size_t>(level)].len == MatchState::kCaptureOpen) return level;
  }
  pattern_fault("invalid pattern capture");
}

const char* end_capture(MatchState& ms, const char* s, const char* p) {
  const auto l = static_cast<std::size_t>(capture_to_close(ms));
  ms.capture[l].len = s - ms.capture[l].init;
  const char* res = match_nested(ms, s, p);
  // Open again, so that a later attempt can close this capture at another place.
  if (res == nullptr) ms.capture[l].len = MatchState::kCaptureOpen;
  return res;
}

const char* match_back_reference(MatchState& ms, const char* s, int digit) {
  // %1 is slot 0; %0 gives -1 and faults below.
  const int l = digit - '1';
  if (l < 0 || l >= ms.level || ms.capture[static_cast<std::size_t>(l)].len == MatchState::kCaptureOpen) {
    pattern_fault("invalid capture index");
  }
  const MatchState::CaptureSlot& slot = ms.capture[static_cast<std::size_t>(l)];
  // A position capture has no text and never matches.
  if (slot.len == MatchState::kCapturePosition) return nullptr;
  const auto len = static_cast<std::size_t>(slot.len);
  ms.step_bytes(len);
  // The remaining length is tested first, which keeps memcmp from reading past the subject's end.
  if (static_cast<std::size_t>(ms.src_end - s) >= len && std::memcmp(slot.init, s, len) == 0) return s + len;
  return nullptr;
}

const char* match_items(MatchState& ms, const char* s, const char* p) {
  // Items that need no choice go round this loop, so a long plain pattern adds no recursion depth.
  for (;;) {
    ms.step();
    switch (*p) {
      case '(':
        if (*(p + 1) == ')') return start_capture(ms, s, p + 2, MatchState::kCapturePosition);
        return start_capture(ms, s, p + 1, MatchState::kCaptureOpen);
      case ')':
        return end_capture(ms, s, p + 1);
      case '\0':
        return s;
      case '$':
        // An anchor only as the pattern's last character; anywhere else $ is an ordinary
        // character.
        if (*(p + 1) == '\0') return s == ms.src_end ? s : nullptr;
        break;
      case kPatternEscape:
        if (*(p + 1) == 'b') {
          s = match_balance(ms, s, p + 2);
          if (s == nullptr) return nullptr;
          // Skips %b and its two delimiters.
          p += 4;
          continue;
        }
        if (*(p + 1) == 'f') {
          p += 2;
          if (*p != '[') pattern_fault("missing '[' after '%f' in pattern");
          const char* ep = item_end(ms, p);
          // Both edges of the subject count as a zero byte. For %f[%a] on "ab", offset 0 matches
          // (0, then 'a') and offset 1 does not, since 'a' comes before it. s stays put, as a
          // frontier takes up no bytes.
          const int previous = s == ms.src_init ? 0 : static_cast<unsigned char>(*(s - 1));
          const int current = s < ms.src_end ? static_cast<unsigned char>(*s) : 0;
          if (match_set(ms, previous, p, ep - 1) || !match_set(ms, current, p, ep - 1)) return nullptr;
          p = ep;
          continue;
        }
        if (*(p + 1) >= '0' && *(p + 1) <= '9') {
          s = match_back_reference(ms, s, pattern_byte(p + 1));
          if (s == nullptr) return nullptr;
          p += 2;
          continue;
        }
        break;
      default:
        break;
    }
    // A single-character item, possibly quantified.
    const char* ep = item_end(ms, p);
    // False at the subject's end, where ?, * and - can still succeed with no repetition.
    const bool m = s < ms.src_end && single_match(ms, static_cast<unsigned char>(*s), p, ep);
    switch (*ep) {
      case '?':
        if (m) {
          if (const char* res = match_nested(ms, s + 1, ep + 1)) return res;
        }
        p = ep + 1;
        continue;
      case '*':
        return max_expand(ms, s, p, ep);
      case '+':
        if (!m) return nullptr;
        ms.step();
        // One repetition is already taken, so max_expand may add none.
        return max_expand(ms, s + 1, p, ep);
      case '-':
        return min_expand(ms, s, p, ep);
      default:
        if (!m) return nullptr;
        s++;
        p = ep;
        continue;
    }
  }
}

}  // namespace

const char* match_pattern(MatchState& ms, const char* s, const char* p) {
  if (ms.depth >= kMaxMatcherDepth) pattern_fault("pattern too complex");
  // Counts calls open at once, not calls in total: abc stays at 1, while (a) reaches 3, one level
  // each for the start, the opening and the closing.
  ms.depth++;
  const char* res = match_items(ms, s, p);
  ms.depth--;
  return res;
}

}  // namespace orvane::server::plugins
