// The digest of a record list's texts and its test against a set of names.
#include "engine/pre_globals/workspace/mention_digest.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>

#include "engine/pre_globals/workspace/record_text_walk.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

constexpr std::size_t kDigestRun = 3;
// A text's runs are taken at every other start: a name inside the text has all of its runs of
// one start parity among them.
constexpr std::size_t kDigestStride = 2;
// Runs are first set in bits of this many (a 12-bit hash), then folded to the digest's size.
constexpr std::size_t kDigestWideBits = std::size_t{1} << 12;
constexpr std::size_t kDigestWords = kDigestWideBits / 64;

// The 12-bit hash of the run at `at`; the digest's bit is its low bits.
inline std::uint32_t digest_run_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i])); };
  return ((byte(0) | (byte(1) << 8) | (byte(2) << 16)) * 0x9E3779B1U) >> 20;
}

// Calls `each` with the hash of every run of `text` starting at `first`, `first` + 2, ...
template <class Each>
void for_each_digest_run(std::string_view text, std::size_t first, Each&& each) {
  for (std::size_t at = first; at + kDigestRun <= text.size(); at += kDigestStride) each(digest_run_at(text, at));
}

// Sets the bit of every run of every text; a record not walked stops the walk.
struct DigestProbe {
  std::array<std::uint64_t, kDigestWords>& wide;
  bool text(std::string_view value) const {
    for_each_digest_run(value, 0, [&](std::uint32_t run) { wide[run / 64] |= std::uint64_t{1} << (run % 64); });
    return false;
  }
  bool every() const { return true; }
};

template <class Record, class Walk>
void digest_of(std::span<const Record> records, Walk walk_one, bool& every, std::vector<std::uint64_t>& bits) {
  std::array<std::uint64_t, kDigestWords> wide{};
  DigestProbe probe{wide};
  const detail::RecordTextWalk<DigestProbe> walk{probe};
  for (const Record& record : records) {
    if (walk_one(walk, record)) {
      every = true;
      return;
    }
  }
  std::size_t set = 0;
  for (std::uint64_t word : wide) set += static_cast<std::size_t>(std::popcount(word));
  if (set == 0) return;
  // About four bits per run, a power of two so folding keeps the low bits of each hash.
  std::size_t words = 1;
  while (words * 64 < set * 4 && words < kDigestWords) words *= 2;
  bits.assign(words, 0);
  for (std::size_t i = 0; i < kDigestWords; ++i) bits[i & (words - 1)] |= wide[i];
}

// Whether the digest `bits` (a power of two of words) holds the run.
bool digest_holds(std::span<const std::uint64_t> bits, std::uint32_t run) {
  const std::size_t bit = run & (bits.size() * 64 - 1);
  return (bits[bit / 64] >> (bit % 64) & 1U) != 0;
}

}  // namespace

MentionDigest MentionDigest::of(std::span<const annotations::ExternalGlobal> records) {
  MentionDigest digest;
  digest_of(records, [](const auto& walk, const annotations::ExternalGlobal& record) { return walk.global(record); },
            digest.every_, digest.bits_);
  return digest;
}

MentionDigest MentionDigest::of(std::span<const annotations::ClassDeclaration> declarations) {
  MentionDigest digest;
  digest_of(declarations,
            [](const auto& walk, const annotations::ClassDeclaration& record) { return walk.declared_class(record); },
            digest.every_, digest.bits_);
  return digest;
}

MentionDigest::Query::Query(const MentionNames& names) {
  if (names.shortest() < kDigestRun + kDigestStride - 1) {
    any_ = true;
    return;
  }
  for (std::string_view name : names.names()) {
    for (std::size_t parity = 0; parity < kDigestStride; ++parity) {
      std::vector<std::uint32_t>& runs = runs_.emplace_back();
      for_each_digest_run(name, parity, [&](std::uint32_t run) { runs.push_back(run); });
    }
  }
}

bool MentionDigest::may_mention(std::span<const std::uint64_t> bits, bool every, const Query& query) {
  if (every || query.any_) return true;
  if (bits.empty()) return false;
  for (const std::vector<std::uint32_t>& runs : query.runs_) {
    if (std::all_of(runs.begin(), runs.end(), [&](std::uint32_t run) { return digest_holds(bits, run); }))
      return true;
  }
  return false;
}

void MentionDigestRow::reserve(std::size_t lists, std::size_t words) {
  ends_.reserve(lists);
  words_.reserve(words);
}

void MentionDigestRow::append(std::span<const std::uint64_t> bits, bool every) {
  words_.insert(words_.end(), bits.begin(), bits.end());
  ends_.push_back(static_cast<std::uint32_t>(words_.size()) | (every ? kEvery : 0));
}

}  // namespace orvane::engine::pre_globals::workspace
