// Bracket keys typed as a union with nil; a key that is nil alone is another mistake,
// and a type variable may be bound to something that is never nil.
#include "engine/diagnostics/nil_index.hpp"

#include <set>
#include <utility>

#include "engine/analysis/queries/display.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/nil_flow_check.hpp"

namespace orvane::engine::diagnostics {

void NilIndex::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                          std::vector<Diagnostic>& out) const {
  std::set<std::pair<analysis::TextSize, analysis::TextSize>> seen;
  for (const analysis::ExprSite& site : file.index_key_sites) {
    if (!seen.emplace(site.start, site.end).second) continue;
    const std::optional<core::ValueType> type = possibly_nil_display_type(file, site.expr);
    if (!type || !type->is(core::TypeKind::Union) || type->contains_type_variable()) continue;
    if (!flow_check_passes(file, site.expr, site.start)) continue;
    push_diagnostic(codes::NIL_INDEX, out,
                    "possibly-nil table key of type `" + analysis::queries::type_to_text(file, *type, 0) + "`",
                    site.start, site.end);
  }
}

const DiagnosticRule& rule_nil_index() {
  static const NilIndex rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
