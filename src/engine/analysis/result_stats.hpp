// A finished analysis's counts for the check summary, and the completion of its
// name-offset index before cross-file consumers read it.
#pragma once

#include <cstdint>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

struct FileStats {
  std::uint64_t functions = 0;
  std::uint64_t annotated_functions = 0;
  std::uint64_t classes = 0;
  std::uint64_t symbols_counted = 0;
  std::uint64_t symbols_resolved = 0;
  friend bool operator==(const FileStats&, const FileStats&) = default;
};
FileStats count_functions_with_docs(const AnalysisData& data);

// Adds the build-time name offsets to the kept ones; existing entries win.
void merge_offset_index(AnalysisData& data);

}  // namespace orvane::engine::analysis
