// One grouping of the file's own expressions by kind per runner pass.
#include "engine/diagnostics/shared_exprs_by_kind.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace orvane::engine::diagnostics {

ExprsByKind::ExprsByKind(const analysis::FileAnalysis& file) {
  // One read of the expressions (each is a cache line of its own), in id order: their kinds
  // are noted and counted, then the ids placed by a stable counting sort of those bytes.
  const std::size_t count = file.exprs.size();
  const auto kinds = std::make_unique_for_overwrite<std::uint8_t[]>(count);
  std::array<std::uint32_t, analysis::EXPR_KIND_COUNT> sizes{};
  for (std::size_t i = 0; i < count; ++i) {
    const auto kind = static_cast<std::uint8_t>(file.exprs[i].kind());
    kinds[i] = kind;
    ++sizes[kind];
  }
  for (std::size_t k = 0; k < sizes.size(); ++k) starts_[k + 1] = starts_[k] + sizes[k];
  // The counting sort fills every slot exactly once; an id needs no destruction.
  static_assert(std::is_trivially_destructible_v<analysis::ExprId>);
  ids_ = std::unique_ptr<analysis::ExprId[], ExprIdsRelease>(std::allocator<analysis::ExprId>().allocate(count),
                                                              ExprIdsRelease{count});
  std::array<std::uint32_t, analysis::EXPR_KIND_COUNT> next{};
  std::copy(starts_.begin(), starts_.end() - 1, next.begin());
  for (std::size_t i = 0; i < count; ++i) std::construct_at(ids_.get() + next[kinds[i]]++, i);
}

std::span<const analysis::ExprId> ExprsByKind::of(analysis::ExprKind kind) const noexcept {
  const auto k = static_cast<std::size_t>(kind);
  if (k >= analysis::EXPR_KIND_COUNT) return {};
  return std::span<const analysis::ExprId>(ids_.get() + starts_[k], starts_[k + 1] - starts_[k]);
}

std::shared_ptr<const ExprsByKind> exprs_by_kind(const analysis::FileAnalysis& file) {
  return SharedExprsByKind::shared(
      file, [](const analysis::FileAnalysis& f) { return std::make_shared<const ExprsByKind>(f); });
}

}  // namespace orvane::engine::diagnostics
