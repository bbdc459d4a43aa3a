// The texts of the stub files, loaded once per process from `precomputed-files.bin.zst`
// (STUB_FILE_CONTENTS). Loading never stops anything: a missing or unusable file is
// logged and leaves the table empty, and only the editor's view of stub files is lost.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pre_globals/blob/stub_blob_frames.hpp"

namespace orvane::engine::pre_globals::blob {

// Stub path to shared file text, behind a reader-writer lock.
class StubFileContents {
 public:
  StubFileContents() = default;
  explicit StubFileContents(StubFileTexts texts) : texts_(std::move(texts)) {}

  // The text stored for `path` (compared by components) with one more holder, or null.
  std::shared_ptr<const std::string> get(std::string_view path) const;
  void insert(std::string path, std::shared_ptr<const std::string> text);
  std::size_t size() const;
  // Every entry, taken under the read lock; the texts stay shared.
  std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> entries() const;

 private:
  mutable std::shared_mutex mutex_;
  StubFileTexts texts_;
};

// The table read from the stubs folder (none: not found), logging each failure.
StubFileTexts load_stub_file_contents_from(const std::optional<std::filesystem::path>& stubs_dir);
// The one-time initialiser of STUB_FILE_CONTENTS: the stubs folder next to the executable.
StubFileTexts load_stub_file_contents();
// Logs the decoding failure and gives the empty table.
StubFileTexts stub_file_contents_decode_failed(std::string_view failure);

// The process-wide table: the first thread that needs it loads it while the
// others wait (a static of the function), and afterwards every thread reads it.
class StubFileContentsCell {
 public:
  StubFileContents& table() const;
};
inline constexpr StubFileContentsCell STUB_FILE_CONTENTS{};

}  // namespace orvane::engine::pre_globals::blob
