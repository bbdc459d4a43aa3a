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
  bool may_mention(const Query& query) const;
  bool may_mention(const MentionNames& names) const { return may_mention(Query(names)); }

  // The heap bytes the digest holds.
  std::size_t heap_bytes() const noexcept { return bits_.capacity() * sizeof(std::uint64_t); }

 private:
  bool holds(std::uint32_t run) const noexcept;

  std::vector<std::uint64_t> bits_;
  // Some record's texts are not walked (secret facts): it counts as mentioning every name.
  bool every_ = false;
};

}  // namespace orvane::engine::pre_globals::workspace
