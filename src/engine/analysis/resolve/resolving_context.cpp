// The per-thread chain of contexts under resolution.
#include "engine/analysis/resolve/resolving_context.hpp"

namespace orvane::engine::analysis::resolve {

namespace {
// Frames link themselves into a per-thread chain that lookups walk from the innermost outwards, so
// they must be destroyed in reverse order of construction.
thread_local ResolvingFrame* innermost = nullptr;
}  // namespace

ResolvingFrame::ResolvingFrame(AnalysisContext& ctx) : ctx_(ctx), outer_(innermost) { innermost = this; }

ResolvingFrame::~ResolvingFrame() { innermost = outer_; }

AnalysisContext* context_under_resolution(const AnalysisData& data) {
  for (ResolvingFrame* f = innermost; f; f = f->outer_) {
    // Compares addresses, so equal contents do not match.
    if (static_cast<const AnalysisData*>(&f->ctx_) == &data) return &f->ctx_;
  }
  return nullptr;
}

}  // namespace orvane::engine::analysis::resolve
