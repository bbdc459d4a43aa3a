// The unknown-callback-event rule: event names a callback registry does not register.
#pragma once

#include <optional>

#include "engine/analysis/queries/callback_event_completion.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UnknownCallbackEvent final : public DiagnosticRule {
 public:
  using EventLookup = std::optional<analysis::queries::CallbackEventAnswer> (*)(const analysis::FileAnalysis&,
                                                                                const syntax::SyntaxToken&,
                                                                                const syntax::SyntaxTree&);
  // The default argument lets the shared rule be built with no arguments, while another caller can
  // pass its own lookup with the same signature.
  explicit UnknownCallbackEvent(EventLookup lookup = &analysis::queries::complete_callback_event) : lookup_(lookup) {}

  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;

 private:
  // A plain function pointer, so it carries no state of its own. It is called without a null
  // check, so the constructor must be given a real function.
  EventLookup lookup_;
};

const DiagnosticRule& rule_unknown_callback_event();

}  // namespace orvane::engine::diagnostics
