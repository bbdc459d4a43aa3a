// The file's own expressions grouped by kind, each group in id order, listed once per runner
// pass for the rules that look at a few kinds only; outside a pass every call lists afresh.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/pass_memo.hpp"

namespace orvane::engine::diagnostics {

class ExprsByKind {
 public:
  explicit ExprsByKind(const analysis::FileAnalysis& file);
  // The ids of the own expressions of `kind`, in id order.
  std::span<const analysis::ExprId> of(analysis::ExprKind kind) const noexcept;

 private:
  // Group k is ids_[starts_[k] .. starts_[k + 1]): one array for all groups, filled whole.
  std::array<std::uint32_t, analysis::EXPR_KIND_COUNT + 1> starts_{};
  std::unique_ptr<analysis::ExprId[]> ids_;
};

// While alive, the calls on this thread for `file` share one grouping (the runner opens one
// per pass over a finished analysis, which does not change meanwhile).
using SharedExprsByKind =
    PassMemo<struct ExprsByKindTag, std::shared_ptr<const ExprsByKind>, analysis::FileAnalysis>;

std::shared_ptr<const ExprsByKind> exprs_by_kind(const analysis::FileAnalysis& file);

}  // namespace orvane::engine::diagnostics
