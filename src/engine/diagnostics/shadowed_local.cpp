// The walk goes out through the file's own scopes only: a global of the store is never
// shadowed, and a name the outer scope declares later does not count.
#include "engine/diagnostics/shadowed_local.hpp"

#include <string>

#include "engine/analysis/queries/name_token_range.hpp"
#include "engine/diagnostics/code_table.hpp"

namespace orvane::engine::diagnostics {

void ShadowedLocal::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                               std::vector<Diagnostic>& out) const {
  for (std::size_t i = 0; i < file.symbols.size(); ++i) {
    const analysis::Symbol& symbol = file.symbols[i];
    const std::string* name = symbol.name.text();
    if (!name || name->starts_with("_") || symbol.versions.empty() || symbol.scope.value() == 0 ||
        symbol.scope.is_global())
      continue;
    const analysis::DefNode& def = symbol.versions.front().def;
    std::optional<analysis::ScopeIndex> scope = file.scope(symbol.scope).parent;
    // Parents always come before their children, so the walk is at most as long as the list.
    for (std::size_t steps = 0; scope && !scope->is_global() && steps <= file.scopes.size(); ++steps) {
      const analysis::Scope& outer = file.scope(*scope);
      if (const auto it = outer.symbols.find(analysis::SymbolNameRef::name(*name));
          it != outer.symbols.end() && !it->second.is_global()) {
        const analysis::Symbol& other = file.symbol(it->second);
        if (!other.versions.empty() && other.versions.front().def.start < def.start) {
          if (const auto range = analysis::name_token_range_at(tree, def.start, def.end, *name))
            push_diagnostic(codes::SHADOWED_LOCAL, out, "local '" + *name + "' shadows a variable in an outer scope",
                            range->start, range->end);
          break;
        }
      }
      scope = outer.parent;
    }
  }
}

const DiagnosticRule& rule_shadowed_local() {
  static const ShadowedLocal rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
