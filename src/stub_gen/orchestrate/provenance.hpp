// The provenance text beside the blobs: when they were made, from which commits of
// which repositories, and how large the result is. Nothing reads it back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "stub_gen/orchestrate/regeneration_run.hpp"

namespace orvane::stub_gen {

inline constexpr std::string_view PROVENANCE_FILE_NAME = "precomputed-provenance.txt";

struct ProvenanceCounts {
  std::uint64_t symbols = 0;
  std::uint64_t functions = 0;
  std::uint64_t tables = 0;
  std::uint64_t embedded_files = 0;
};

// The seven kinds of line, each ending in a line feed: the title, "# Generated: ",
// the annotations source, one line per UI-source head, one per resource commit,
// the store's counts and the embedded-file count.
std::string provenance_text(const RegenerationRun& run, std::string_view timestamp, const ProvenanceCounts& counts);

// Writes the text (timestamped now) into `stubs_root` through a temporary file
// and a rename, then logs "Provenance written to: <path>".
platform::Result<void> write_provenance(const RegenerationRun& run, const ProvenanceCounts& counts);

}  // namespace orvane::stub_gen
