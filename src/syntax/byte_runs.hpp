// The lexer's byte runs (names, blanks, string bodies, line comments), found sixteen bytes at a time.
#pragma once

#include <cstdint>

#include "syntax/text_range.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvane::syntax::byte_runs {

// A loop that tests byte by byte leaves it with a mispredicted branch at a length that
// varies from token to token; a mask over sixteen bytes finds the end without one. The
// masks read only whole blocks inside the text; the last few bytes go byte by byte.

inline bool is_ident(unsigned char c) {
  return static_cast<unsigned char>((c | 0x20) - 'a') < 26 || static_cast<unsigned char>(c - '0') < 10 || c == '_';
}
inline bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == 0x0B || c == 0x0C; }

#if defined(__SSE2__)
namespace detail {

inline __m128i load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i eq(__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); }
// Bytes in [lo, lo + n), compared as unsigned through a shift into the signed range.
inline __m128i in_range(__m128i v, unsigned char lo, unsigned char n) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(lo + 128)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(n - 128)));
}
inline unsigned mask(__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); }

inline unsigned ident_mask(const char* p) {
  const __m128i v = load(p);
  const __m128i letter = in_range(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 26);
  return mask(_mm_or_si128(_mm_or_si128(letter, in_range(v, '0', 10)), eq(v, '_')));
}
inline unsigned blank_mask(const char* p) {
  const __m128i v = load(p);
  return mask(_mm_or_si128(_mm_or_si128(eq(v, ' '), eq(v, '\t')), _mm_or_si128(eq(v, 0x0B), eq(v, 0x0C))));
}
inline unsigned string_stop_mask(const char* p, char quote) {
  const __m128i v = load(p);
  return mask(_mm_or_si128(_mm_or_si128(eq(v, quote), eq(v, '\\')), _mm_or_si128(eq(v, '\n'), eq(v, '\r'))));
}
inline unsigned line_end_mask(const char* p) {
  const __m128i v = load(p);
  return mask(_mm_or_si128(eq(v, '\n'), eq(v, '\r')));
}

}  // namespace detail
#endif

// End of the run of name bytes [A-Za-z0-9_] from `i`.
inline TextSize ident_end(const char* p, TextSize i, TextSize len) {
#if defined(__SSE2__)
  while (len - i >= 16) {
    const unsigned outside = ~detail::ident_mask(p + i) & 0xFFFFu;
    if (outside != 0) return i + static_cast<TextSize>(__builtin_ctz(outside));
    i += 16;
  }
#endif
  while (i < len && is_ident(static_cast<unsigned char>(p[i]))) ++i;
  return i;
}

// End of the run of blanks (space, tab, vertical tab, form feed) from `i`.
inline TextSize blank_end(const char* p, TextSize i, TextSize len) {
#if defined(__SSE2__)
  while (len - i >= 16) {
    const unsigned outside = ~detail::blank_mask(p + i) & 0xFFFFu;
    if (outside != 0) return i + static_cast<TextSize>(__builtin_ctz(outside));
    i += 16;
  }
#endif
  while (i < len && is_blank(static_cast<unsigned char>(p[i]))) ++i;
  return i;
}

// The first `quote`, backslash or line break at or after `i`, or `len`.
inline TextSize string_stop(const char* p, TextSize i, TextSize len, char quote) {
#if defined(__SSE2__)
  while (len - i >= 16) {
    const unsigned hit = detail::string_stop_mask(p + i, quote);
    if (hit != 0) return i + static_cast<TextSize>(__builtin_ctz(hit));
    i += 16;
  }
#endif
  while (i < len && p[i] != quote && p[i] != '\\' && p[i] != '\n' && p[i] != '\r') ++i;
  return i;
}

// The first line break (`\n` or `\r`) at or after `i`, or `len`.
inline TextSize line_end(const char* p, TextSize i, TextSize len) {
#if defined(__SSE2__)
  while (len - i >= 16) {
    const unsigned hit = detail::line_end_mask(p + i);
    if (hit != 0) return i + static_cast<TextSize>(__builtin_ctz(hit));
    i += 16;
  }
#endif
  while (i < len && p[i] != '\n' && p[i] != '\r') ++i;
  return i;
}

}  // namespace orvane::syntax::byte_runs
