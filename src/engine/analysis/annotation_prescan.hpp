// The first prescan of a file: classes, enums and aliases declared in doc comments become the
// context's tables and name maps before any statement is lowered.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// Runs once on a fresh context whose root scope exists. Registers the classes and aliases,
// lowers declared fields, merges same-name declarations, gives classes their call signatures,
// imports the store's fields of the same classes, inherits from parents until nothing changes
// and links parents. Reports nothing.
void prescan_annotations(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis
