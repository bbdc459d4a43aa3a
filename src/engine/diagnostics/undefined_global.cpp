// Reads only: a name inside an assignment target list or a declared-name list is skipped,
// except inside a bracket key, which is read.
#include "engine/diagnostics/undefined_global.hpp"

#include <string>

#include "engine/analysis/implicit_globals.hpp"
#include "engine/analysis/names.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

bool is_read(const syntax::SyntaxNode& node) {
  for (std::optional<syntax::SyntaxNode> up = node.parent(); up; up = up->parent()) {
    const SyntaxKind kind = up->kind();
    if (kind == SyntaxKind::VariableList || kind == SyntaxKind::NameList) return false;
    if (kind == SyntaxKind::BracketAccess) return true;
  }
  return true;
}

}  // namespace

void UndefinedGlobal::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                 std::vector<Diagnostic>& out) const {
  const ScopeAt scope_at(file);
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    if (node.kind() != SyntaxKind::NameRef || !is_read(node)) continue;
    const std::optional<syntax::SyntaxToken> name = node.child_token_of_kind(SyntaxKind::Name);
    if (!name) continue;
    const std::string_view text = name->text();
    if (analysis::is_implicit_global_name(file, text)) continue;
    const syntax::TextRange range = name->text_range();
    if (analysis::lookup_name_at(file, analysis::SymbolNameRef::name(text), scope_at(range.start), range.start))
      continue;
    push_diagnostic(codes::UNDEFINED_GLOBAL, out, "undefined global '" + std::string(text) + "'", range.start,
                    range.end);
  }
}

const DiagnosticRule& rule_undefined_global() {
  static const UndefinedGlobal rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
