// MentionDigest: the three-byte runs of the texts a name-mention test reads in a list of
// records, hashed into bits, so the test can pass over a file no name can be mentioned in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/workspace/global_name_mentions.hpp"

namespace orvane::engine::pre_globals::workspace {

// The runs are those starting at even offsets of each text. A name inside a text has all its
// runs of one start parity among them, so a name lacking a run of each parity in the digest is
// in no text of the records. The bits grow with the runs held (four to eight per run, up to 4096),
// which keeps a chance hit per run below one in five up to a thousand runs.
class MentionDigest {
 public:
  MentionDigest() = default;

  static MentionDigest of(std::span<const annotations::ExternalGlobal> records);
  static MentionDigest of(std::span<const annotations::ClassDeclaration> declarations);

  // The runs of the names under each start parity, hashed once for a test of many digests.
  class Query {
   public:
    explicit Query(const MentionNames& names);

   private:
    friend class MentionDigest;
    // One list per name and parity.
    std::vector<std::vector<std::uint32_t>> runs_;
    // A name too short to have a run of each parity: every digest may mention it.
    bool any_ = false;
  };

  // False only when `global_mentions_any` (or `class_mentions_any`) is false for every record
  // of the list; true errs towards testing them.
  bool may_mention(const Query& query) const { return may_mention(bits_, every_, query); }
  bool may_mention(const MentionNames& names) const { return may_mention(Query(names)); }
  // The same for a digest's bits and flag kept elsewhere.
  static bool may_mention(std::span<const std::uint64_t> bits, bool every, const Query& query);

  std::span<const std::uint64_t> bits() const noexcept { return bits_; }
  bool every() const noexcept { return every_; }

 private:

  std::vector<std::uint64_t> bits_;
  // Some record's texts are not walked (secret facts): it counts as mentioning every name.
  bool every_ = false;
};

// The digests of a row of record lists in one block: a few bytes of bookkeeping per list beside
// its bits, where a digest of its own would hold a heap block and a holder.
class MentionDigestRow {
 public:
  std::size_t size() const noexcept { return ends_.size(); }
  // Room for `lists` digests of `words` bits-words in all, so the row keeps no spare capacity.
  void reserve(std::size_t lists, std::size_t words);
  void push_back(const MentionDigest& digest) { append(digest.bits(), digest.every()); }
  // Entry `i` of another row.
  void push_back(const MentionDigestRow& other, std::size_t i) { append(other.bits(i), other.every(i)); }

  std::size_t words(std::size_t i) const noexcept { return bits(i).size(); }
  bool may_mention(std::size_t i, const MentionDigest::Query& query) const {
    return MentionDigest::may_mention(bits(i), every(i), query);
  }

 private:
  static constexpr std::uint32_t kEvery = std::uint32_t{1} << 31;

  std::span<const std::uint64_t> bits(std::size_t i) const noexcept {
    const std::uint32_t start = i == 0 ? 0 : ends_[i - 1] & ~kEvery;
    return std::span<const std::uint64_t>(words_).subspan(start, (ends_[i] & ~kEvery) - start);
  }
  bool every(std::size_t i) const noexcept { return (ends_[i] & kEvery) != 0; }
  void append(std::span<const std::uint64_t> bits, bool every);

  std::vector<std::uint64_t> words_;
  // Each entry's end in `words_`, its top bit set for a digest that rules nothing out.
  std::vector<std::uint32_t> ends_;
};

}  // namespace orvane::engine::pre_globals::workspace
