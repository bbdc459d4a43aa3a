// Which contexts this thread is resolving right now. Services that are handed only a
// read view of the data (`const AnalysisData&`) but must resolve expressions find the
// context here; a nested analysis of another file pushes its own frame.
#pragma once

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// Marks `ctx` as under resolution on this thread for the frame's lifetime.
class ResolvingFrame {
 public:
  explicit ResolvingFrame(AnalysisContext& ctx);
  ~ResolvingFrame();
  ResolvingFrame(const ResolvingFrame&) = delete;
  ResolvingFrame& operator=(const ResolvingFrame&) = delete;

 private:
  friend AnalysisContext* context_under_resolution(const AnalysisData& data);
  AnalysisContext& ctx_;
  ResolvingFrame* outer_;
};

// The context this thread is resolving whose data `data` is, or nullptr (a finished
// FileAnalysis, or a context outside resolution).
AnalysisContext* context_under_resolution(const AnalysisData& data);

}  // namespace orvane::engine::analysis::resolve
