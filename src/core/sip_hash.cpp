// SipHash-1-3 (one round per block, three in finalisation), zero key.
#include "core/sip_hash.hpp"

#include <bit>
#include <cstring>

namespace orvane::core {
namespace {

constexpr std::uint64_t rotl(std::uint64_t x, int b) noexcept { return (x << b) | (x >> (64 - b)); }

struct State {
  std::uint64_t v0 = 0x736f6d6570736575ull;
  std::uint64_t v1 = 0x646f72616e646f6dull;
  std::uint64_t v2 = 0x6c7967656e657261ull;
  std::uint64_t v3 = 0x7465646279746573ull;

  void round() noexcept {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  void compress(std::uint64_t m) noexcept {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

std::uint64_t load_le(const unsigned char* p, std::size_t n) noexcept {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= std::uint64_t{p[i]} << (8 * i);
  return m;
}

// A whole block in one load: the byte loop above costs several times the round on long texts.
std::uint64_t load_block(const unsigned char* p) noexcept {
  if constexpr (std::endian::native != std::endian::little) return load_le(p, 8);
  std::uint64_t m;
  std::memcpy(&m, p, sizeof m);
  return m;
}

}  // namespace

std::uint64_t hash_bytes_sip13(std::string_view bytes) noexcept {
  // The key is zero, so k0 and k1 leave the initial constants unchanged.
  State s;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) s.compress(load_block(p + i));
  std::uint64_t last = load_le(p + i, n - i) | (static_cast<std::uint64_t>(n & 0xFF) << 56);
  s.compress(last);
  s.v2 ^= 0xFF;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace orvane::core
