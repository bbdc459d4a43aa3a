// The field-type-mismatch rule: values written into fields checked against the fields'
// declared types.
#pragma once

#include <optional>
#include <string>

#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class FieldTypeMismatch final : public DiagnosticRule {
 public:
  void check_types(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                   std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const override;
};

const DiagnosticRule& rule_field_type_mismatch();

// A field written by a table constructor.
struct WrittenField {
  const std::string& name;
  analysis::ExprId value;
  analysis::TableIndex table;
  std::optional<analysis::TextRange> location;
};
// The class field it is checked against.
struct DeclaredField {
  const core::ValueType& type;
  analysis::TableIndex table;
  std::optional<analysis::TextRange> location;
  bool optional = false;
};

// Appends at most one "field-type-mismatch" for a constructor field whose value does not
// fit the declared field; a value accepted only as a subtype becomes injection candidates.
void check_field_value(const analysis::FileAnalysis& file, const WrittenField& written, const DeclaredField& declared,
                       std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out);

}  // namespace orvane::engine::diagnostics
