// The parts of a shared function's signature that a writer file adds: the types of the
// parameters the store leaves untyped, the generic names they use, and its overloads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/overload.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/deferred/harvest_expr_type.hpp"

namespace orvane::engine::analysis::deferred {

// What every type harvest of one writer file works with; each type gets a fresh context.
struct HarvestParts {
  const AnalysisData& analysis;
  const model::PreResolvedGlobals& index;
  std::optional<std::string> file_path;
  const HarvestTableMap& table_map = HarvestContext::empty_table_map();
  std::vector<std::string> type_params;
};

struct HarvestedParams {
  std::vector<std::optional<core::ValueType>> param_types;
  std::vector<std::string> generic_names;
  // Positions whose type the writer only inferred (its `inferred_params`), ascending.
  std::vector<std::uint32_t> inferred_positions;
  friend bool operator==(const HarvestedParams&, const HarvestedParams&) = default;
};

// For a shared function listed as having untyped parameters: per position of the shared
// function, the type the writer's own function `own` gives a parameter that the store
// neither annotates nor types (none elsewhere, and for `any`); the writer's own generic
// names (not the store's) that those types use.
HarvestedParams harvest_param_types(const model::PreResolvedGlobals& index, model::FunctionIndex shared,
                                    model::FunctionIndex own, const AnalysisData& analysis,
                                    std::optional<std::string> path, const HarvestTableMap& mirror);

// One overload record of the writer's function with its parameter and return types made
// self-contained; everything else copied.
core::ResolvedOverload harvest_return_record(const core::ResolvedOverload& overload, const HarvestParts& parts);

}  // namespace orvane::engine::analysis::deferred
