// The outside checkouts a regeneration starts from: the resource branches' commits,
// the annotations checkout with its commit and submodules, the four UI-source
// branches, and their short heads. Fatal stops and internal errors end the process.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "stub_gen/orchestrate/regeneration_run.hpp"

namespace orvane::stub_gen {

// The flavor bit of a UI-source branch: live 1, classic 2, classic_era 4, forever 8.
std::optional<std::uint8_t> ui_branch_flavor_bit(std::string_view branch);

// Resolves `resource_commits` (one info line per branch); a failure is a fatal stop.
void resolve_resource_commits(RegenerationRun& run);

// Reads `refresh_clones` and the annotations checkout (ORVANE_LS_PELLAM_CLONE or
// a clone under `clones_dir`), its commit and its submodules.
void check_out_annotations(RegenerationRun& run);

// The three non-retail branches, then live, one after another; a failed
// non-retail branch is a recorded data-source failure.
void check_out_ui_sources(RegenerationRun& run);

// `ui_source_heads`, `ui_source_dirs` and `ui_flavor_masks` from the checkouts.
void read_ui_source_heads(RegenerationRun& run);

}  // namespace orvane::stub_gen
