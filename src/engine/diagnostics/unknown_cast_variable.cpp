// A cast target is resolved as a read at the start of its name.
#include "engine/diagnostics/unknown_cast_variable.hpp"

#include "engine/analysis/implicit_globals.hpp"
#include "engine/analysis/names.hpp"
#include "engine/diagnostics/code_table.hpp"

namespace orvane::engine::diagnostics {

void UnknownCastVariable::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                                     std::vector<Diagnostic>& out) const {
  // Works from the targets already collected as unresolved in the file's IR, so the syntax tree is
  // not needed.
  for (const analysis::CastTarget& target : file.ir.unresolved_cast_targets) {
    // Names configured as implicit globals count as defined even though no declaration for them
    // exists.
    if (analysis::is_implicit_global_name(file, target.name)) continue;
    if (analysis::lookup_name_at(file, analysis::SymbolNameRef::name(target.name), target.scope, target.start))
      continue;
    // The range covers the target's name, not the whole annotation.
    push_diagnostic(codes::UNKNOWN_CAST_VARIABLE, out, "undefined variable '" + target.name + "' in @cast",
                    target.start, target.end);
  }
}

const DiagnosticRule& rule_unknown_cast_variable() {
  static const UnknownCastVariable rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
