// The innermost scope at many offsets of one finished analysis, answered through one
// index per rule run instead of a scan of every scope range per offset. Not for sharing
// between threads: it remembers where it last answered.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/scope_locator.hpp"

namespace orvane::engine::diagnostics {

class ScopeAt {
 public:
  explicit ScopeAt(const analysis::AnalysisData& data);
  // The narrowest range holding the offset, the later of equal ones; scope 0 when none does.
  analysis::ScopeIndex operator()(analysis::TextSize offset) const;
  // The same without the fallback: none when no range holds the offset (as
  // `analysis::innermost_scope_at` answers).
  std::optional<analysis::ScopeIndex> innermost(analysis::TextSize offset) const;

 private:
  const analysis::ScopeLocator* locator_ = nullptr;
  std::optional<analysis::ScopeLocator> own_;
  // Where the last answer was found: rules ask in source order, so the next is near.
  mutable std::size_t hint_ = 0;
};

}  // namespace orvane::engine::diagnostics
