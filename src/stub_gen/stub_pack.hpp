// Packing a folder of game-API stub files into the two stub blobs without the rest of a
// regeneration: one scan-and-build pass, the finished bundle written, then loaded back.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::stub_gen {

struct StubPackOptions {
  // The root of an annotations checkout: its Annotations/Core and Annotations/FrameXML.
  std::filesystem::path vendor;
  std::filesystem::path overrides;
  // Our own generated stub files; without them the vendor files they would replace stay in.
  std::optional<std::filesystem::path> generated;
  std::filesystem::path out;
};

// The six figures a stub build is judged by.
struct StubPackCounts {
  std::uint64_t symbols = 0;
  std::uint64_t functions = 0;
  std::uint64_t tables = 0;
  std::uint64_t files = 0;
  std::uint64_t globals = 0;
  std::uint64_t classes = 0;
};

struct StubPackPhase {
  std::string label;
  std::chrono::steady_clock::duration time{};
};

struct StubPackReport {
  StubPackCounts counts;
  std::filesystem::path files_blob;
  std::filesystem::path main_blob;
  std::uint64_t files_blob_bytes = 0;
  std::uint64_t main_blob_bytes = 0;
  // In run order: the scan, the build, the finish, each blob's encode and write, the load.
  std::vector<StubPackPhase> phases;
};

// Writes `precomputed-files.bin.zst` and `precomputed.bin.zst` into `out` (created when
// missing). The blobs are written and loaded in a folder of their own inside `out` and
// only then moved over the old ones, so any stop leaves the old blobs as they were. A
// vendor folder without Annotations/Core, an override that shadows several vendor files,
// a stub file the scan cannot read (each logged as "Data source failure: "), a write
// failure or blobs that do not load back are stops.
platform::Result<StubPackReport> pack_stubs(const StubPackOptions& options);

}  // namespace orvane::stub_gen
