// A root-scope name is a created global unless the configuration, the game API or its
// first definition (a `local` declaration, a write through `_G`) says otherwise. A global
// that another workspace file defines does not exempt: only the game API's own symbols do.
#include "engine/diagnostics/create_global.hpp"

#include <string>
#include <vector>

#include "engine/analysis/queries/name_token_range.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "syntax/local_declaration.hpp"
#include "syntax/tree.hpp"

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

// `_G.Name = v` and `function _G.Name() end` create the global on purpose.
bool written_through_g(const syntax::SyntaxTree& tree, const syntax::TextRange& name) {
  const syntax::TokenAtOffset at = tree.token_at_offset(name.start);
  if (at.is_none()) return false;
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  const syntax::SyntaxNode access = token.parent();
  if (access.kind() != syntax::SyntaxKind::DotAccess) return false;
  const std::vector<std::string> path = access.static_path();
  return path.size() == 2 && path.front() == "_G";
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
    const auto range = analysis::name_token_range_at(tree, first->def.start, first->def.end, *name);
    if (range && !written_through_g(tree, *range))
      push_diagnostic(codes::CREATE_GLOBAL, out, "implicit global creation '" + *name + "'", range->start, range->end);
  }
}

const DiagnosticRule& rule_create_global() {
  static const CreateGlobal rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
