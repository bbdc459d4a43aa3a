// Method-type requests of a writer file and their self-contained types.
#include "engine/analysis/deferred/method_type_requests.hpp"

#include <utility>

#include "engine/analysis/deferred/export_types.hpp"

namespace orvane::engine::analysis::deferred {

using core::ValueType;

void collect_method_requests(std::vector<MethodTypeRequest>& requests, const model::FieldMap& fields,
                             model::TableIndex store_table, const MethodRequestForField& request_for_field) {
  for (const auto& [name, field] : fields)
    if (auto request = request_for_field(store_table, name, field)) requests.push_back(*request);
}

std::unordered_map<std::uint64_t, ValueType, core::IdHash> method_request_types(
    const std::vector<MethodTypeRequest>& requests, const AnalysisData& analysis,
    const model::PreResolvedGlobals& index, std::optional<std::string> path, const HarvestTableMap& mirror,
    const WriterTypesFold& fold) {
  std::unordered_map<std::uint64_t, ValueType, core::IdHash> out;
  HarvestContext ctx(mirror, std::move(path));
  for (const MethodTypeRequest& r : requests) {
    const std::uint64_t key = r.expr.value();
    if (!r.record) {
      out.insert_or_assign(key, ValueType::nil());
      continue;
    }
    std::optional<ValueType> shown = symbol_display_type(analysis, *r.record);
    if (!shown) continue;
    ctx.reset();
    std::vector<ValueType> one;
    one.push_back(harvest_expr_type(*shown, analysis, index, 0, &analysis, ctx));
    std::optional<ValueType> folded = fold(std::move(one));
    if (!folded) continue;
    out.insert_or_assign(key, std::move(*folded));
  }
  return out;
}

}  // namespace orvane::engine::analysis::deferred
