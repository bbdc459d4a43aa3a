// Test and benchmark input: a generated workspace of any size with cross-file globals,
// classes whose fields and methods several files write, and cyclic groups of files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/analysis/cross_file/scanned_workspace.hpp"

namespace orvane::engine::analysis::cross_file {

struct GeneratedWorkspace {
  std::vector<LuaSource> files;
  // Per file: whether it belongs to a group of files that read each other in a cycle.
  std::vector<bool> cyclic;
};

// About three fifths of the files form cycles of three (global functions calling each other
// around the group, a class declared in the first and written by all three); the rest form
// acyclic chains of five (a class, its methods and fields written in later files, globals
// assigned from calls, readers at the end). Every file holds `probe_*` locals to compare.
GeneratedWorkspace generated_workspace(std::size_t files);

}  // namespace orvane::engine::analysis::cross_file
