// DiagnosticRule: one stateless check over an analysed file; rules live in static
// tables shared by every thread, and each overrides one of the three passes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/compatibility_checks.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// A field a table value would add to a named class from outside (the type rules fill
// the list, the last one reports it).
using analysis::InjectionCandidate;

class DiagnosticRule {
 public:
  virtual ~DiagnosticRule() = default;
  // A syntax rule's visit of one node of the runner's pre-order walk.
  virtual void check_node(const syntax::SyntaxTree& /*tree*/, std::uint32_t /*node*/,
                          const analysis::FileAnalysis& /*file*/, std::vector<Diagnostic>& /*out*/) const {}
  // A file rule's pass over one file.
  virtual void check_file(const analysis::FileAnalysis& /*file*/, const syntax::SyntaxTree& /*tree*/,
                          std::vector<Diagnostic>& /*out*/) const {}
  // A type rule's pass, sharing the file's injection candidates with the other type rules.
  virtual void check_types(const analysis::FileAnalysis& /*file*/, const syntax::SyntaxTree& /*tree*/,
                           std::vector<InjectionCandidate>& /*candidates*/, std::vector<Diagnostic>& /*out*/) const {}
  // The node kinds a syntax rule looks at: the runner calls `check_node` for those only.
  // Empty means every node.
  virtual std::span<const syntax::SyntaxKind> node_kinds() const { return {}; }
  // Still runs on an annotation-only file.
  virtual bool is_annotation_rule() const { return false; }
};

}  // namespace orvane::engine::diagnostics
