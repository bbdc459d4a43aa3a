// Test and benchmark helper: every file of a workspace analysed on plain threads that take
// files from one counter, each file's probes written as text for comparison.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/cross_file/scanned_workspace.hpp"

namespace orvane::engine::analysis::cross_file {

// "name = shown type" for every `probe_*` local of the file, sorted.
std::vector<std::string> probe_lines(const FileAnalysis& analysis);

// Per file (in the workspace's order) its probe lines; a file whose analysis failed gives the
// one line "<failed: message>", an unreadable one "<unreadable>".
std::vector<std::vector<std::string>> analyse_all_files(const ScannedWorkspace& workspace,
                                                        const model::StoreRef& store, unsigned threads);

}  // namespace orvane::engine::analysis::cross_file
