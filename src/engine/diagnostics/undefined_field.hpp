// The undefined-field rule: a field read or method name that the receiver's class, closed
// table or private local table does not have.
#pragma once

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class UndefinedField final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_undefined_field();

// Locals declared once with a table constructor (or a table-making call) and afterwards
// used only through field accesses, never as a bare value.
analysis::IdSet<analysis::SymbolIndex> private_local_tables(const analysis::FileAnalysis& file,
                                                            const syntax::SyntaxTree& tree);

}  // namespace orvane::engine::diagnostics
