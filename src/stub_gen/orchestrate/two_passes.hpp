// Rows 14 to 20: pass 1 of scan and build; with the retail checkout, the return-type
// inference and the runtime fields over pass 1's store, the two inferred stub files,
// and pass 2.
#pragma once

#include <filesystem>
#include <vector>

#include "stub_gen/orchestrate/regeneration_run.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/stub_pass.hpp"
#include "stub_gen/stub_timing.hpp"

namespace orvane::stub_gen {

struct BothPasses {
  // The last pass that ran.
  StubPass pass;
  std::vector<std::filesystem::path> first_files;
  // Empty when pass 2 did not run.
  std::vector<std::filesystem::path> second_files;
  PathSet override_paths;
};

// An override stem that shadows several vendor files, or an inferred file that cannot
// be written, is an internal error.
BothPasses scan_and_build_both_passes(RegenerationRun& run, StubTimer& timer);

}  // namespace orvane::stub_gen
