// One inline hash of short texts (names, paths, keys) for the text-keyed hash containers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvane::core {

// Names are short and most lookups hash one, so a call into the library's general hash costs
// more than the name. Eight bytes at a time, each mixed by a multiply, and the tail in two
// loads; the buckets take the value modulo a prime. Always inlined: the compiler kept it out
// of line for its loop, and the call cost about a fifth of a short name's hash.
[[gnu::always_inline]] inline std::size_t text_hash(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  // The length is spread first, so it never cancels against the bytes of a shorter text.
  std::uint64_t h = (0x9E3779B97F4A7C15ULL ^ n) * 0xD6E8FEB86659FD93ULL;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  if (n > 0) {
    // The last one to seven bytes in at most two loads: from four bytes on, the first four and
    // the last four (overlapping); below, the first, middle and last byte. For one length the
    // bytes give one word each.
    std::uint64_t word = 0;
    if (n >= 4) {
      std::uint32_t first = 0;
      std::uint32_t last = 0;
      std::memcpy(&first, p, 4);
      std::memcpy(&last, p + n - 4, 4);
      word = (std::uint64_t{first} << 32) | last;
    } else {
      word = std::uint64_t{p[0]} | (std::uint64_t{p[n >> 1]} << 8) | (std::uint64_t{p[n - 1]} << 16);
    }
    h = (h ^ word) * 0xC4CEB9FE1A85EC53ULL;
  }
  h ^= h >> 29;
  return static_cast<std::size_t>(h);
}

}  // namespace orvane::core
