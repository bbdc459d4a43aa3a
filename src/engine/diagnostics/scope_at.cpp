// The locator the build left behind when it still covers every range, else one built here.
#include "engine/diagnostics/scope_at.hpp"

namespace orvane::engine::diagnostics {

ScopeAt::ScopeAt(const analysis::AnalysisData& data) : locator_(analysis::built_scope_locator(data)) {
  if (!locator_) locator_ = &own_.emplace(data, analysis::RangeTie::Later);
}

analysis::ScopeIndex ScopeAt::operator()(analysis::TextSize offset) const {
  return innermost(offset).value_or(analysis::ScopeIndex(0));
}

std::optional<analysis::ScopeIndex> ScopeAt::innermost(analysis::TextSize offset) const {
  return locator_->at(offset, hint_);
}

}  // namespace orvane::engine::diagnostics
