// The per-pass memo of collected typed fields.
#include "engine/analysis/typed_fields_memo.hpp"

namespace orvane::engine::analysis {

namespace {
thread_local TypedFieldsMemoScope* innermost_typed_fields_scope = nullptr;
}  // namespace

TypedFieldsMemoScope::TypedFieldsMemoScope(const AnalysisData& data)
    : data_(data), outer_(innermost_typed_fields_scope) {
  innermost_typed_fields_scope = this;
}

TypedFieldsMemoScope::~TypedFieldsMemoScope() { innermost_typed_fields_scope = outer_; }

std::unordered_map<std::uint64_t, std::vector<TypedField>>* TypedFieldsMemoScope::memo_for(
    const AnalysisData& data, ResolvedTypes resolved) noexcept {
  TypedFieldsMemoScope* const scope = innermost_typed_fields_scope;
  if (!scope || &scope->data_ != &data) return nullptr;
  // Other resolved types give other field types: those calls collect afresh.
  const std::vector<std::optional<core::ValueType>>& own = data.expr_type_memo;
  if (resolved.data() != own.data() || resolved.size() != own.size()) return nullptr;
  return &scope->fields_;
}

}  // namespace orvane::engine::analysis
