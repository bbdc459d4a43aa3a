// Store fields the file writes: placeholder test and writers elsewhere.
#include "engine/analysis/ir/shared_field_checks.hpp"

#include "core/path_key.hpp"

namespace orvane::engine::analysis::ir {

bool field_is_unknown(const AnalysisContext& ctx, const FieldInfo& field) {
  const auto& hook = ctx.ir_state.field_is_unknown;
  return hook && hook(field, ctx.store());
}

// Looks up the records by the field's value expression, then drops those whose path equals the
// current file's under `path_key_equal`.
std::optional<std::vector<WriterEntry>> field_writers_elsewhere(const AnalysisData& data, const FieldInfo& field) {
  if (!data.current_path) return std::nullopt;
  const auto& index = data.store().expr_writer_records;
  if (index.empty()) return std::nullopt;
  auto it = index.find(field.value_expr);
  if (it == index.end()) return std::nullopt;
  std::vector<WriterEntry> out;
  for (const auto& writer : it->second) {
    if (!core::path_key_equal(writer.path, *data.current_path)) out.push_back(writer);
  }
  // An empty list is turned into none, so a caller that gets a list can count on at least one
  // writer.
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace orvane::engine::analysis::ir
