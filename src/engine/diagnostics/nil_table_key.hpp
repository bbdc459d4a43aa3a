// The nil-table-key rule: an annotation declaring `table<K, V>` whose key type K admits
// nil. It reads only the file's annotations, so it runs on meta files too.
#pragma once

#include <string>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

class NilTableKey final : public DiagnosticRule {
 public:
  void check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                  std::vector<Diagnostic>& out) const override;
  bool is_annotation_rule() const override { return true; }
};

const DiagnosticRule& rule_nil_table_key();

// Simple `nil`, or a union (nested unions searched) with such a member.
bool key_type_includes_nil(const annotations::AnnotationType& type);

// Appends, in pre-order, the written key type of every `table<K, V>` whose key admits nil.
void collect_nil_table_keys(const annotations::AnnotationType& type, std::vector<std::string>& out);

}  // namespace orvane::engine::diagnostics
