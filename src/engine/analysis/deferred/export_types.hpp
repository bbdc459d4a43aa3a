// What a writer file exports, read from its finished analysis: display types of records,
// the types a call yields, a function's returns, and return types made self-contained.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/deferred/harvest_expr_type.hpp"

namespace orvane::engine::analysis::deferred {

// A field's type as display shows it: its own type, else its values' display types united.
std::optional<core::ValueType> symbol_display_type(const AnalysisData& analysis, const model::FieldInfo& field);
// The same for a symbol, through its last version and the values of its versions.
std::optional<core::ValueType> symbol_display_type(const AnalysisData& analysis, model::SymbolIndex symbol);

// The types an expression yields: a call's return types (from the function its callee
// shows), else the expression's display type alone; empty when nothing is known.
std::vector<core::ValueType> expr_result_types(const AnalysisData& analysis, model::ExprId expr);

// A function's return types as the harvest exports them: the return-only overloads' returns
// by position when there are any, else one type per return slot (untyped: `any`, except a
// value that only waits for a withheld signature, which is left out).
std::vector<core::ValueType> function_returns_for_export(const AnalysisData& analysis, const model::Function& function);

// The extension step after the harvest of one return type: (unharvested type, harvested
// type, return position) -> the exported type. The table-shape harvest plugs in here; the
// default keeps the harvested type.
using ExportShapeStep = std::function<core::ValueType(const core::ValueType&, core::ValueType, std::uint64_t)>;

// What harvest_export_type works in.
struct ExportContext {
  const AnalysisData& analysis;
  const model::PreResolvedGlobals& index;
  std::optional<std::string> file_path;
  const HarvestTableMap& table_map = HarvestContext::empty_table_map();
  std::vector<std::string> kept_type_params;
  std::optional<model::FunctionIndex> own_function;
  ExportShapeStep shape_step;
};

// One return type (position `position`) made self-contained: a result that is or holds `any`
// directly is `any`; any other goes through the context's shape step.
core::ValueType harvest_export_type(const core::ValueType& type, std::uint64_t position, const ExportContext& ctx);

// True when another global of the file (a root-scope name that is no local) holds the table:
// one of its versions has exactly that table's type.
bool other_global_holds_table(std::string_view name, const AnalysisData& analysis, model::TableIndex table,
                              const model::SymbolName& entry_name, model::SymbolIndex entry_symbol);

}  // namespace orvane::engine::analysis::deferred
