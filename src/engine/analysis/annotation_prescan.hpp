// The first prescan of a file: classes, enums and aliases declared in doc comments become the
// context's tables and name maps before any statement is lowered.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// Runs once on a fresh context whose root scope exists. Registers the classes and aliases,
// lowers declared fields, merges same-name declarations, gives classes their call signatures,
// imports the store's fields of the same classes, inherits from parents until nothing changes
// and links parents. Reports nothing and never fails on input: what it cannot use gives no type
// or is left out. Walks over the declarations' hash sets go in name order, so no result depends
// on hash order; the inheritance sweeps only add, so cyclic parents end.
void prescan_annotations(AnalysisContext& ctx);

}  // namespace orvane::engine::analysis
