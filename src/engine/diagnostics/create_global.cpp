// A root-scope name is a created global unless the configuration, the game API or its
// first definition (a `local` declaration) says otherwise. A global that another
// workspace file defines does not exempt: only the game API's own symbols do.
#include "engine/diagnostics/create_global.hpp"

#include <string>

#include "engine/analysis/queries/name_token_range.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "syntax/local_declaration.hpp"

namespace orvane::engine::diagnostics {

namespace {

bool exempt(const analysis::FileAnalysis& file, const std::string& name) {
  if (file.write_globals && file.write_globals->matches(name)) return true;
  if (file.allow_slash_commands && name.starts_with("SLASH_")) return true;
  if (file.allow_binding_globals && (name.starts_with("BINDING_HEADER_") || name.starts_with("BINDING_NAME_")))
    return true;
  if (file.shared) {
    const analysis::PreResolvedGlobals& store = *file.shared;
    if (const auto it = store.scope0_symbols.find(analysis::SymbolNameRef::name(name));
        it != store.scope0_symbols.end() && it->second.is_global() && it->second.position() < store.stub_symbols_end)
      return true;
    if (file.frame_xml && store.framexml_scope0_symbols.contains(analysis::SymbolNameRef::name(name))) return true;
  }
  return name.starts_with("_");
}

}  // namespace

void CreateGlobal::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                              std::vector<Diagnostic>& out) const {
  for (std::size_t i = 0; i < file.symbols.size(); ++i) {
    const analysis::Symbol& symbol = file.symbols[i];
    const std::string* name = symbol.name.text();
    if (!name || symbol.scope.value() != 0 || symbol.versions.empty()) continue;
    const analysis::SymbolVersion* first = &symbol.versions.front();
    for (const analysis::SymbolVersion& v : symbol.versions)
      if (v.def.start < first->def.start) first = &v;
    // Most file-scope names are locals: the declaration test goes before the exemptions,
    // which look the name up in the store.
    if (syntax::is_local_declaration_at(tree, first->def.start) || exempt(file, *name)) continue;
    if (const auto range = analysis::name_token_range_at(tree, first->def.start, first->def.end, *name))
      push_diagnostic(codes::CREATE_GLOBAL, out, "implicit global creation '" + *name + "'", range->start, range->end);
  }
}

const DiagnosticRule& rule_create_global() {
  static const CreateGlobal rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
