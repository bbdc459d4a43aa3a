// One grouping of the file's own expressions by kind per runner pass.
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

#include <cstddef>

namespace orvane::engine::diagnostics {

ExprsByKind::ExprsByKind(const analysis::FileAnalysis& file) {
  // One read of the expressions (each is a cache line of its own), in id order.
  const std::size_t count = file.exprs.size();
  for (std::size_t i = 0; i < count; ++i)
    groups_[static_cast<std::size_t>(file.exprs[i].kind())].push_back(analysis::ExprId(i));
}

std::span<const analysis::ExprId> ExprsByKind::of(analysis::ExprKind kind) const noexcept {
  const auto k = static_cast<std::size_t>(kind);
  if (k >= groups_.size()) return {};
  return groups_[k];
}

std::shared_ptr<const ExprsByKind> exprs_by_kind(const analysis::FileAnalysis& file) {
  return SharedExprsByKind::shared(
      file, [](const analysis::FileAnalysis& f) { return std::make_shared<const ExprsByKind>(f); });
}

}  // namespace orvane::engine::diagnostics
