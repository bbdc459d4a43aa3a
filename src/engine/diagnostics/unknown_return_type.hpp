// The unknown-return-type rule: declared and returned values whose type is missing or `any`.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UnknownReturnType final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

// "return value " + phrase over the `position`-th expression (the last one past the end) of
// the return statement the node names; nothing for any other node.
void push_return_value_diagnostic(const syntax::SyntaxTree& tree, std::optional<core::NodeId> node,
                                  std::uint64_t position, const char* phrase, std::vector<Diagnostic>& out);

const DiagnosticRule& rule_unknown_return_type();

}  // namespace orvane::engine::diagnostics
