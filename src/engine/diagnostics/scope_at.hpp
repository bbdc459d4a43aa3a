// The innermost scope at many offsets of one finished analysis, answered through one
// index per rule run instead of a scan of every scope range per offset.
#pragma once

#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::diagnostics {

class ScopeAt {
 public:
  explicit ScopeAt(const analysis::AnalysisData& data);
  // The narrowest range holding the offset, the later of equal ones; scope 0 when none does.
  analysis::ScopeIndex operator()(analysis::TextSize offset) const;

 private:
  const analysis::ScopeLocator* locator_ = nullptr;
  std::optional<analysis::ScopeLocator> own_;
};

}  // namespace orvane::engine::diagnostics
