// Turns a type of one file's finished analysis into a self-contained type that names
// no table or function of that file, so that it can be cached and read by other files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ids.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::deferred {

// File table id to the store table id the file table stands for.
using HarvestTableMap = std::unordered_map<std::uint64_t, std::uint64_t, core::IdHash>;

// The work one top-level harvest may do, and the nesting depth it cuts at.
inline constexpr std::uint64_t HARVEST_BUDGET = 4096;
inline constexpr std::uint64_t HARVEST_DEPTH_LIMIT = 6;

// Scratch state of one top-level harvest. The in-progress lists behave as stacks over the
// current path (cycle cut); the budget only decreases.
struct HarvestContext {
  std::vector<std::uint64_t> tables_in_progress;
  std::vector<std::uint64_t> functions_in_progress;
  const HarvestTableMap& table_map;
  // Type variables that survive the harvest; every other one becomes `any`.
  std::vector<std::string> type_params;
  std::optional<std::string> file_path;
  std::uint64_t budget = HARVEST_BUDGET;

  explicit HarvestContext(const HarvestTableMap& map = empty_table_map(), std::optional<std::string> path = std::nullopt,
                          std::vector<std::string> kept_type_params = {})
      : table_map(map), type_params(std::move(kept_type_params)), file_path(std::move(path)) {}

  // Ready for the next top-level call: both lists empty, the full budget; the table map,
  // the kept names and the path stay.
  void reset() noexcept {
    tables_in_progress.clear();
    functions_in_progress.clear();
    budget = HARVEST_BUDGET;
  }

  static const HarvestTableMap& empty_table_map() noexcept;
};

// `type` made self-contained. `analysis` is the writer file's finished analysis, `index` the
// workspace store, `display` (may be null) the analysis whose display types give field
// types. Depth is 0 at a top-level call. The context's lists are as they were on return.
core::ValueType harvest_expr_type(const core::ValueType& type, const AnalysisData& analysis,
                                  const model::PreResolvedGlobals& index, std::uint64_t depth,
                                  const AnalysisData* display, HarvestContext& ctx);

// The store function that the file lists for `path` with the same definition start as the
// file's own function; none for a synthetic function or a file the store does not list.
std::optional<core::FunctionIndex> map_function_to_store(const AnalysisData& analysis,
                                                         const model::PreResolvedGlobals& index,
                                                         std::optional<std::string_view> path,
                                                         core::FunctionIndex function);

// The structural signature of a file function, its parameters and returns harvested one
// level down; none when the budget cannot pay for its parameters and returns.
std::optional<core::FunctionShape> build_function_shape(core::FunctionIndex function, const AnalysisData& analysis,
                                                        const model::PreResolvedGlobals& index, std::uint64_t depth,
                                                        const AnalysisData* display, HarvestContext& ctx);

// The harvested type of one field of a file table (display type, else stored type, else
// `any`), one level down.
core::ValueType harvest_field_type(const model::FieldInfo& field, const AnalysisData& analysis,
                                   const model::PreResolvedGlobals& index, std::uint64_t depth,
                                   const AnalysisData* display, HarvestContext& ctx);

// The definitions of the named fields of a file table, in the order of `names`: the field's
// own name range, else its first write's range; empty without a path.
std::vector<core::TableShapeFieldDef> harvest_field_defs(const AnalysisData& analysis, core::TableIndex table,
                                                         std::span<const std::string> names,
                                                         std::optional<std::string_view> path);

// A file table that carries a store class name: the class, intersected with a shape of the
// fields that neither the class nor one of its direct parents declares.
core::ValueType harvest_class_instance(core::TableIndex table, core::TableIndex class_table,
                                       const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                                       std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx);

// True when the store table, or one of its direct parents (not theirs), has the field.
bool store_table_has_field(const model::PreResolvedGlobals& store, core::TableIndex table, std::string_view name);

}  // namespace orvane::engine::analysis::deferred
