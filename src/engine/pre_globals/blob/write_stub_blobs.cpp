// The stage that writes both stub blobs.
#include "engine/pre_globals/blob/write_stub_blobs.hpp"

#include <fmt/format.h>

#include <future>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "engine/pre_globals/blob/generation_path.hpp"
#include "engine/pre_globals/blob/replace_file.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/stub_payloads.hpp"
#include "platform/log.hpp"
#include "platform/mapped_file.hpp"
#include "platform/utf8.hpp"

namespace orvane::engine::pre_globals::blob {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Counts in units of 1048576 bytes with one decimal: 1572864 bytes gives 1.5. Used for log text.
std::string mib(std::uint64_t bytes) { return fmt::format("{:.1f}", static_cast<double>(bytes) / 1048576.0); }

// The header stays uncompressed in front of the body, so it can be examined before anything is
// decompressed.
Bytes framed(std::span<const std::uint8_t> header, const Bytes& compressed) {
  Bytes file;
  file.reserve(header.size() + compressed.size());
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), compressed.begin(), compressed.end());
  return file;
}

// The file's text exactly as it is on disk; a file that is not UTF-8 cannot be embedded.
platform::Result<std::string> read_stub_text(const fs::path& path) {
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::open(path, ec);
  // The error code is tested before the mapping is touched, since its bytes mean something only
  // after a successful open.
  if (ec) return platform::fail(fmt::format("{} (os error {})", ec.message(), ec.value()));
  // Copies the bytes, because the mapping ends with this function while the text lives on in the
  // table.
  std::string text(reinterpret_cast<const char*>(file.bytes().data()), file.bytes().size());
  if (!platform::is_valid_utf8(text)) return platform::fail("stream did not contain valid UTF-8");
  return text;
}

// The texts of the referred stub files and the rewrite of every distinct path;
// a path outside the roots stops the stage.
struct Embedding {
  // Keyed by the shipped relative path, whereas rewrites is keyed by the path as the bundle holds
  // it.
  StubFileContentsTable contents;
  std::unordered_map<std::string, std::string> rewrites;
  std::uint64_t unreadable = 0;
};

platform::Result<Embedding> embed_stub_files(const PrecomputedStubs& bundle, const StubRoots& roots) {
  // Sorted, so the stop and the warnings come in the same order on every run.
  std::set<std::string> distinct;
  bundle.for_each_path([&](const std::string& path) { distinct.insert(path); });
  Embedding embedding;
  embedding.rewrites.reserve(distinct.size());
  for (const std::string& path : distinct) {
    // With the vendor root /w/v, the path /w/v/a/b.lua becomes vendor/a/b.lua.
    std::optional<std::string> relative = stub_relative_path(path, roots);
    if (!relative) {
      return platform::fail(fmt::format(
          "Stub file {} is outside the vendor/overrides/generated roots, so its absolute path would ship in the blob",
          path));
    }
    // Two spellings such as /w/v/a.lua and /w/v/./a.lua share one relative path, so a text already
    // held is not read again.
    if (!embedding.contents.contains(*relative)) {
      platform::Result<std::string> text = read_stub_text(path);
      if (text.ok()) {
        embedding.contents.emplace(*relative, std::move(text).value());
      } else {
        // An unreadable file does not stop the stage; it is left out of the contents and counted,
        // so go-to-definition has no text for it.
        platform::log_warn(STUB_WRITER_LOG_TARGET, "Could not read stub file for go-to-def: {}: {}", path,
                           text.failure().message);
        ++embedding.unreadable;
      }
    }
    // Recorded for unreadable files too, as their paths must be rewritten all the same. The move
    // comes last because the relative path is used above.
    embedding.rewrites.emplace(path, std::move(*relative));
  }
  return embedding;
}

platform::Result<void> write_blob(const fs::path& path, const Bytes& file) {
  std::error_code ec;
  // A folder that already exists is not an error, so repeated runs pass here.
  fs::create_directories(path.parent_path(), ec);
  if (ec) return platform::fail("failed to create " + path.parent_path().string() + ": " + ec.message());
  return replace_file(path, file);
}

}  // namespace

// Works in a fixed order: collect texts, rewrite paths, encode, check both payloads, compress,
// write. The bundle is rewritten in place and stays rewritten if a later step stops the stage, so
// a second call with the same bundle would look for the relative paths under the roots.
platform::Result<StubBlobsWritten> write_stub_blobs(PrecomputedStubs& bundle, const StubBlobStage& stage) {
  StubBlobsWritten written;
  platform::log_info(STUB_WRITER_LOG_TARGET, "Embedding stub file contents for go-to-definition...");
  const auto files_started = Clock::now();

  platform::Result<Embedding> embedded = embed_stub_files(bundle, stage.roots);
  if (!embedded.ok()) return embedded.failure();
  Embedding& embedding = embedded.value();
  if (embedding.unreadable != 0) {
    platform::log_error(STUB_WRITER_LOG_TARGET, "{} stub file(s) could not be read for go-to-definition embedding",
                        embedding.unreadable);
  }
  bool missing = false;
  // The rewrites came from the for_each_path walk, so a path met only by this one has no entry.
  // The callback cannot stop the walk, so it sets a flag and the stage ends afterwards.
  bundle.for_each_path_mut([&](std::string& path) {
    const auto it = embedding.rewrites.find(path);
    if (it == embedding.rewrites.end()) {
      missing = true;
      return;
    }
    path = it->second;
  });
  if (missing) return platform::fail("no entry found for key");
  // The hooks are optional and skipped when unset; a failure from this one stops the stage before
  // anything is encoded.
  if (stage.after_paths_rewritten) {
    if (platform::Result<void> go_on = stage.after_paths_rewritten(bundle, embedding.contents.size()); !go_on.ok()) return go_on.failure();
  }

  platform::log_info(STUB_WRITER_LOG_TARGET, "Serializing stub file contents ({} files)...",
                     embedding.contents.size());
  platform::Result<Bytes> files_payload = encode_stub_file_contents(embedding.contents);
  if (!files_payload.ok()) return platform::fail("failed to serialize stub file contents: " + files_payload.failure().message);
  platform::log_info(STUB_WRITER_LOG_TARGET, "  Uncompressed: {} MB", mib(files_payload.value().size()));

  const auto main_started = Clock::now();
  platform::log_info(STUB_WRITER_LOG_TARGET, "Serializing main stubs...");
  platform::Result<Bytes> bundle_payload = encode_stub_bundle(bundle);
  if (!bundle_payload.ok()) return platform::fail("failed to serialize main stubs: " + bundle_payload.failure().message);
  platform::log_info(STUB_WRITER_LOG_TARGET, "  Uncompressed: {} MB", mib(bundle_payload.value().size()));

  // Both payloads are searched before either blob is written, so a stop here leaves the blobs on
  // disk as they were. The search needs the uncompressed bytes, where paths still appear as plain
  // text. The pairs hold pointers to avoid copying the payloads.
  for (const auto& [payload, name] : {std::pair{&files_payload.value(), STUB_FILES_BLOB_FILE_NAME},
                                      std::pair{&bundle_payload.value(), STUB_BLOB_FILE_NAME}}) {
    if (std::optional<fs::path> folder = find_generation_path(*payload, stage.generation_folders)) {
      return platform::fail(fmt::format(
          "{} would contain the generation path {}; add the field holding it to PrecomputedStubs::for_each_path_mut",
          name, folder->string()));
    }
  }

  // The main payload is compressed on a thread of its own meanwhile: the two compressions are
  // the stage's longest steps and share nothing. A stop below waits for it before the payload goes.
  std::future<platform::Result<Bytes>> compressing = std::async(std::launch::async, [&] {
    // Reads bundle_payload by reference, so that payload must not change until get() returns. The
    // future is declared after it and therefore destroyed first, and its destructor waits for the
    // thread.
    return zstd_compress_all(bundle_payload.value(), STUB_BLOB_COMPRESSION_LEVEL);
  });
  platform::Result<Bytes> files_compressed = zstd_compress_all(files_payload.value(), STUB_BLOB_COMPRESSION_LEVEL);
  if (!files_compressed.ok()) return platform::fail("zstd compress files failed: " + files_compressed.failure().message);
  platform::log_info(STUB_WRITER_LOG_TARGET, "  Compressed files blob: {} MB", mib(files_compressed.value().size()));
  if (stage.files_body_compressed) stage.files_body_compressed();
  const Bytes files_blob = framed(STUB_FILES_BLOB_HEADER, files_compressed.value());
  written.files_blob = stage.stubs_dir / STUB_FILES_BLOB_FILE_NAME;
  // The files blob goes to disk before the main compression is known to have succeeded, so a later
  // stop leaves the new files blob in place.
  if (platform::Result<void> put = write_blob(written.files_blob, files_blob); !put.ok()) return put.failure();
  written.files_blob_bytes = files_blob.size();
  platform::log_info(STUB_WRITER_LOG_TARGET, "Files blob written to: {} ({} MB)", written.files_blob.string(),
                     mib(files_blob.size()));
  written.spans.push_back({FILES_BLOB_SPAN_LABEL, Clock::now() - files_started});

  platform::log_info(STUB_WRITER_LOG_TARGET, "Compressing with zstd...");
  // Waits for the thread and would rethrow an exception from it; a future gives up its result just
  // once.
  platform::Result<Bytes> compressed = compressing.get();
  if (!compressed.ok()) return platform::fail("zstd compress failed: " + compressed.failure().message);
  platform::log_info(STUB_WRITER_LOG_TARGET, "  Compressed:   {} MB", mib(compressed.value().size()));
  const Bytes main_blob = framed(STUB_BLOB_HEADER, compressed.value());

  // Runs with the files blob in place and the main one not yet written; a failure here keeps the
  // main blob from being replaced.
  if (stage.between_blobs) {
    if (platform::Result<void> go_on = stage.between_blobs(stage.stubs_dir); !go_on.ok()) return go_on.failure();
  }
  written.main_blob = stage.stubs_dir / STUB_BLOB_FILE_NAME;
  if (platform::Result<void> put = write_blob(written.main_blob, main_blob); !put.ok()) return put.failure();
  written.main_blob_bytes = main_blob.size();
  platform::log_info(STUB_WRITER_LOG_TARGET, "Blob written to: {} ({} MB)", written.main_blob.string(),
                     mib(main_blob.size()));
  // Measured from before the main payload was encoded, so this span overlaps the files span and
  // the two do not add up to the stage's running time.
  written.spans.push_back({MAIN_BLOB_SPAN_LABEL, Clock::now() - main_started});
  written.embedded_files = embedding.contents.size();
  written.unreadable_files = embedding.unreadable;
  return written;
}

}  // namespace orvane::engine::pre_globals::blob
