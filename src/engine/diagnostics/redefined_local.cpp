// Only declarations count: a later assignment to the same local is no redefinition.
#include "engine/diagnostics/redefined_local.hpp"

#include <string>

#include "engine/analysis/queries/name_token_range.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "syntax/local_declaration.hpp"

namespace orvane::engine::diagnostics {

// Reports each later `local` declaration that repeats a symbol's name in the scope where the
// symbol was first declared. It walks the versions of every symbol and measures each one against
// the first, so three declarations of `x` give two diagnostics, on the second and the third.
void RedefinedLocal::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                std::vector<Diagnostic>& out) const {
  for (std::size_t i = 0; i < file.symbols.size(); ++i) {
    const analysis::Symbol& symbol = file.symbols[i];
    const std::string* name = symbol.name.text();
    // Names starting with `_` are exempt, and a single version leaves nothing to compare.
    if (!name || name->starts_with("_") || symbol.versions.size() < 2) continue;
    const analysis::SymbolVersion& first = symbol.versions.front();
    if (first.scope != symbol.scope || !syntax::is_local_declaration_at(tree, first.def.start)) continue;
    for (std::size_t k = 1; k < symbol.versions.size(); ++k) {
      const analysis::SymbolVersion& v = symbol.versions[k];
      // A version with the first one's start comes from that same declaration, and one from
      // another scope is not a redefinition here.
      if (v.scope != symbol.scope || v.def.start == first.def.start ||
          !syntax::is_local_declaration_at(tree, v.def.start))
        continue;
      if (const auto range = analysis::name_token_range_at(tree, v.def.start, v.def.end, *name))
        push_diagnostic(codes::REDEFINED_LOCAL, out, "local '" + *name + "' is already defined in this scope",
                        range->start, range->end);
    }
  }
}

const DiagnosticRule& rule_redefined_local() {
  static const RedefinedLocal rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
