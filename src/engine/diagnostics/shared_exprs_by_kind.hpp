// The file's own expressions grouped by kind, each group in id order, listed once per runner
// pass for the rules that look at a few kinds only; outside a pass every call lists afresh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/pass_memo.hpp"

namespace orvane::engine::diagnostics {

// Gives back the raw storage of `count` ids.
struct ExprIdsRelease {
  std::size_t count = 0;
  void operator()(analysis::ExprId* ids) const noexcept { std::allocator<analysis::ExprId>().deallocate(ids, count); }
};

class ExprsByKind {
 public:
  explicit ExprsByKind(const analysis::FileAnalysis& file);
  // The ids of the own expressions of `kind`, in id order.
  std::span<const analysis::ExprId> of(analysis::ExprKind kind) const noexcept;

 private:
  // Group k is ids_[starts_[k] .. starts_[k + 1]): one array for all groups, filled whole.
  std::array<std::uint32_t, analysis::EXPR_KIND_COUNT + 1> starts_{};
  // Raw storage, each id made in its slot once: an id's default value is a zero, and an
  // array of them would be cleared first only to be overwritten.
  std::unique_ptr<analysis::ExprId[], ExprIdsRelease> ids_;
};

// While alive, the calls on this thread for `file` share one grouping (the runner opens one
// per pass over a finished analysis, which does not change meanwhile).
using SharedExprsByKind =
    PassMemo<struct ExprsByKindTag, std::shared_ptr<const ExprsByKind>, analysis::FileAnalysis>;

std::shared_ptr<const ExprsByKind> exprs_by_kind(const analysis::FileAnalysis& file);

}  // namespace orvane::engine::diagnostics
