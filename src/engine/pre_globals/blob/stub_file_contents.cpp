// The stub file texts of the files blob.
#include "engine/pre_globals/blob/stub_file_contents.hpp"

#include <mutex>

#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/log.hpp"
#include "platform/mapped_file.hpp"

namespace orvane::engine::pre_globals::blob {

// Keeps the stub texts in a locked map and fills it from disk on first use. The loader takes the
// stubs folder, maps the blob, rejects pointer files, short files and foreign versions in that
// order, and only then decodes. Lookups share the lock while inserts hold it alone, and the texts
// are handed out as shared pointers, so a caller keeps its text after the lock is gone.
std::shared_ptr<const std::string> StubFileContents::get(std::string_view path) const {
  std::shared_lock lock(mutex_);
  auto it = texts_.find(path);
  return it == texts_.end() ? nullptr : it->second;
}

// Replaces the text when the path is already present; a reader that fetched the old text still
// holds it.
void StubFileContents::insert(std::string path, std::shared_ptr<const std::string> text) {
  std::unique_lock lock(mutex_);
  texts_.insert_or_assign(std::move(path), std::move(text));
}

std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> StubFileContents::entries() const {
  std::shared_lock lock(mutex_);
  // The copy is built before the lock is released, so callers can walk it slowly without blocking
  // inserts.
  return {texts_.begin(), texts_.end()};
}

std::size_t StubFileContents::size() const {
  std::shared_lock lock(mutex_);
  return texts_.size();
}

StubFileTexts stub_file_contents_decode_failed(std::string_view failure) {
  platform::log_error(STUB_LOADING_LOG_TARGET, "Failed to decode stub file contents: {}", failure);
  return {};
}

StubFileTexts load_stub_file_contents_from(const std::optional<std::filesystem::path>& stubs_dir) {
  if (!stubs_dir) {
    platform::log_warn(STUB_LOADING_LOG_TARGET, "Stubs directory not found next to executable");
    return {};
  }
  const std::filesystem::path path = *stubs_dir / STUB_FILES_BLOB_FILE_NAME;
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::open(path, ec);
  if (ec) {
    platform::log_error(STUB_LOADING_LOG_TARGET, "Failed to read stub file contents from disk: {}", ec.message());
    return {};
  }
  const std::span<const std::uint8_t> bytes = file.bytes();
  // Must come before the version check: a pointer file starts with "vers", which would read as
  // version 1936876918 and be logged as a mismatch.
  if (is_git_lfs_pointer(bytes)) {
    platform::log_error(STUB_LOADING_LOG_TARGET, "{}", PrecomputedStubsError::lfs_pointer(path.string()).text());
    return {};
  }
  if (bytes.size() < STUB_FILES_BLOB_HEADER.size()) return {};
  // Little-endian: bytes 49, 0, 0, 0 give 49. Each byte is widened before shifting so that a high
  // last byte can't reach the sign bit of an int.
  const std::uint32_t version = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  if (version != STUB_BLOB_VERSION) {
    platform::log_warn(STUB_LOADING_LOG_TARGET, "Stub file contents blob version mismatch (got v{}, expected v{})",
                       version, STUB_BLOB_VERSION);
    return {};
  }
  auto texts = decode_stub_file_contents(bytes.subspan(STUB_FILES_BLOB_HEADER.size()));
  if (!texts.ok()) return stub_file_contents_decode_failed(texts.failure().message);
  return std::move(texts).value();
}

StubFileTexts load_stub_file_contents() { return load_stub_file_contents_from(find_stubs_dir()); }

StubFileContents& StubFileContentsCell::table() const {
  static StubFileContents contents(load_stub_file_contents());
  return contents;
}

}  // namespace orvane::engine::pre_globals::blob
