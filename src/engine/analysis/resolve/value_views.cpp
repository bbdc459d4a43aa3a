// The views of a type that the view expressions and their fast path share.
#include "engine/analysis/resolve/value_views.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

std::optional<core::ValueType> unless_empty(core::ValueType type) {
  if (type.is_empty_union()) return std::nullopt;
  return type;
}

}  // namespace

std::optional<core::ValueType> non_nil_type(const core::ValueType& type) { return unless_empty(type.without_nil()); }

std::optional<core::ValueType> view_of_type(model::ExprKind kind, const core::ValueType& type) {
  switch (kind) {
    case model::ExprKind::NonNilView: return non_nil_type(type);
    case model::ExprKind::TruthyView: return unless_empty(type.truthy_part());
    case model::ExprKind::FalsyView: return unless_empty(type.falsy_part());
    default: return type;
  }
}

}  // namespace orvane::engine::analysis::resolve
