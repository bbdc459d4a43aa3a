// The last stage of a stub regeneration: the bundle's paths made relative to the
// stub roots, the referred stub files' texts gathered, both payloads encoded and
// checked for folders of the generating machine, then compressed, framed and
// written into the stubs folder (each through a temporary file and a rename).
// Nothing is written when the stage stops before the files blob; its stops are
// returned, never acted on.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/stub_relative_path.hpp"
#include "platform/result.hpp"

namespace orvane::engine::pre_globals::blob {

// The target of the stage's progress lines.
inline constexpr std::string_view STUB_WRITER_LOG_TARGET = "orvane_stub_gen::stub_gen::orchestrate";

// The labels of the stage's two timed spans.
inline constexpr std::string_view FILES_BLOB_SPAN_LABEL = "embed file contents + serialize/compress files blob";
inline constexpr std::string_view MAIN_BLOB_SPAN_LABEL = "serialize/compress main blob + write";

struct StubBlobStage {
  // The roots the stub files were scanned from.
  StubRoots roots;
  // Folders of the generating machine whose path text must not occur in either payload.
  std::vector<std::filesystem::path> generation_folders;
  // Where both blobs are written (created when missing).
  std::filesystem::path stubs_dir;
  // Runs once the paths are relative, given the number of embedded files; a failure
  // stops the stage before anything is written.
  std::function<platform::Result<void>(const PrecomputedStubs&, std::uint64_t embedded_files)> after_paths_rewritten;
  // Runs once the file-text body is compressed, before it is written.
  std::function<void()> files_body_compressed;
  // Runs between writing the files blob and the main blob (given the stubs folder);
  // a failure stops the stage with the files blob already in place.
  std::function<platform::Result<void>(const std::filesystem::path&)> between_blobs;
};

struct TimedSpan {
  std::string_view label;
  std::chrono::steady_clock::duration time{};
};

struct StubBlobsWritten {
  std::filesystem::path files_blob;
  std::filesystem::path main_blob;
  std::uint64_t files_blob_bytes = 0;
  std::uint64_t main_blob_bytes = 0;
  std::uint64_t embedded_files = 0;
  std::uint64_t unreadable_files = 0;
  // The files-blob span, then the main-blob span.
  std::vector<TimedSpan> spans;
};

// Writes `precomputed-files.bin.zst` and `precomputed.bin.zst` from `bundle`,
// whose paths it rewrites in place.
platform::Result<StubBlobsWritten> write_stub_blobs(PrecomputedStubs& bundle, const StubBlobStage& stage);

}  // namespace orvane::engine::pre_globals::blob
