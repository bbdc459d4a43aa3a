// The profile command's edit simulation: the scans, the layer build and the per-file work
// that one edit of the slowest file causes, each repeated on its unchanged text and averaged.
#pragma once

#include <filesystem>

#include "cli/profile/profile_run.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/scan_index.hpp"
#include "workspace/scan/workspace_class_scan.hpp"

namespace orvane::cli {

struct EditSimulationInputs {
  std::filesystem::path file;  // the slowest file
  std::filesystem::path folder;
  engine::analysis::StoreRef stub_store;
  engine::analysis::StoreRef workspace_store;
  const engine::annotations::StubScanIndex* stub_index = nullptr;
  const workspace::WorkspaceClassScan* scan = nullptr;
};

// Records lines 12 to 15 as their measurements end. A file that can no longer be read logs a
// warning and records nothing; a stop inside logs "PANIC: " and the display path and records
// no further line.
void edit_simulation(const EditSimulationInputs& inputs, const ProfileSteps& steps);

}  // namespace orvane::cli
