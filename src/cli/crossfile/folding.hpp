// Disagreements folded under a disagreeing ancestor, and the order in which the report lists
// them, their type lines and their children.
#pragma once

#include <string>
#include <vector>

#include "cli/crossfile/path_table.hpp"

namespace orvane::cli::crossfile {

// An untyped or differently typed path goes under its nearest ancestor of the same kinds;
// the map is consumed. Top-level records in path order.
std::vector<PathDisagreement> fold_disagreements(DisagreementMap disagreements);

// Rank, then score descending, then path; each record's children by count descending, then path.
void order_disagreements(std::vector<PathDisagreement>& top_level);

// Typed before untyped, then count descending, then text.
std::vector<const PathTypes::value_type*> ordered_type_lines(const PathTypes& types);

}  // namespace orvane::cli::crossfile
