// Parameters are left to the parameter rule; the kind word tells a local from a global by
// the declaration the first version sits in.
#include "engine/diagnostics/unknown_local_type.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/untyped_versions.hpp"
#include "syntax/local_declaration.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

std::optional<syntax::SyntaxNode> def_node(const syntax::SyntaxTree& tree, const analysis::DefNode& def) {
  if (!def.node_id || def.node_id->value() >= tree.nodes().size()) return std::nullopt;
  return syntax::SyntaxNode(&tree, static_cast<std::uint32_t>(def.node_id->value()));
}

}  // namespace

void UnknownLocalType::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                  std::vector<Diagnostic>& out) const {
  if (file.is_meta_file) return;
  // A byte per own symbol marks the functions' arguments: every symbol is asked in id order,
  // so a table by id costs less than a set of the arguments, and an argument's record is
  // not read at all.
  const std::size_t count = file.symbols.size();
  std::vector<std::uint8_t> is_argument(count, 0);
  for (std::size_t f = 0; f < file.functions.size(); ++f)
    for (const analysis::SymbolIndex arg : file.functions[f].args)
      if (arg.value() < count) is_argument[arg.value()] = 1;

  for (std::size_t i = 0; i < count; ++i) {
    if (is_argument[i]) continue;
    const analysis::Symbol& symbol = file.symbols[i];
    const std::string* name = symbol.name.text();
    if (!name || symbol.versions.empty()) continue;
    const bool annotated = file.ir.declared_local_types.contains(analysis::SymbolIndex(i));
    const std::vector<UntypedVersion> untyped =
        collect_untyped_versions(file, tree, analysis::SymbolIndex(i), *name, annotated);
    // The kind word needs a token lookup: made only for a symbol with something to report.
    if (untyped.empty()) continue;
    const analysis::DefNode& first = symbol.versions.front().def;
    const std::optional<syntax::SyntaxNode> node = def_node(tree, first);
    const bool loop = node && (node->kind() == SyntaxKind::ForCountLoop || node->kind() == SyntaxKind::ForInLoop);
    const char* kind = loop || syntax::is_local_declaration_at(tree, first.start) ? "local" : "global";
    for (const UntypedVersion& found : untyped)
      push_diagnostic(codes::UNKNOWN_LOCAL_TYPE, out, std::string(kind) + " '" + *name + "' " + found.phrase,
                      found.start, found.end);
  }
}

const DiagnosticRule& rule_unknown_local_type() {
  static const UnknownLocalType rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
