// Reads only: a name inside an assignment target list or a declared-name list is skipped,
// except inside a bracket access, whose parts are read.
#include "engine/diagnostics/undefined_global.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/implicit_globals.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "engine/diagnostics/shared_name_lookups.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

// The nodes in written positions: below an assignment target list or a declared-name
// list, with no bracket access between (the nearest list or bracket key above a node
// decides, and none means read). Marked down from the lists, so that only the few target
// subtrees are walked, not the path above every name.
std::vector<bool> written_nodes(const syntax::SyntaxTree& tree, const NodesByKind& by_kind) {
  std::vector<bool> written(tree.nodes().size(), false);
  const auto& children = tree.children();
  std::vector<std::uint32_t> stack;
  for (const SyntaxKind list : {SyntaxKind::VariableList, SyntaxKind::NameList}) {
    for (const std::uint32_t root : by_kind.of(list)) {
      stack.push_back(root);
      while (!stack.empty()) {
        const std::uint32_t node = stack.back();
        stack.pop_back();
        // Below a bracket access the nearest decider is the access: its parts are read.
        if (node != root && tree.node_kind(node) == SyntaxKind::BracketAccess) continue;
        const syntax::NodeRecord& record = tree.node_record(node);
        for (std::uint32_t i = 0; i < record.children_len; ++i) {
          const syntax::ChildEntry entry = children[record.children_start + i];
          if (entry.is_token() || written[entry.index()]) continue;
          written[entry.index()] = true;
          stack.push_back(entry.index());
        }
      }
    }
  }
  return written;
}

}  // namespace

void UndefinedGlobal::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                 std::vector<Diagnostic>& out) const {
  const ScopeAt scope_at(file);
  const std::shared_ptr<NameLookups> names = name_lookups(file);
  const std::shared_ptr<const NodesByKind> by_kind = nodes_by_kind(tree);
  const std::vector<bool> written = written_nodes(tree, *by_kind);
  for (const std::uint32_t index : by_kind->of(SyntaxKind::NameRef)) {
    if (written[index]) continue;
    const syntax::SyntaxNode node(&tree, index);
    const std::optional<syntax::SyntaxToken> name = node.child_token_of_kind(SyntaxKind::Name);
    if (!name) continue;
    const std::string_view text = name->text();
    const syntax::TextRange range = name->text_range();
    if (names->at(text, scope_at(range.start), range.start)) continue;
    // The configured globals are matched against patterns too: asked only of the few names
    // no scope or store declares, after the memo's answer for all the others.
    if (analysis::is_implicit_global_name(file, text)) continue;
    // Sized once: a file may read one undefined name hundreds of times.
    constexpr std::string_view LEAD = "undefined global '";
    std::string message;
    message.reserve(LEAD.size() + text.size() + 1);
    message.append(LEAD).append(text).push_back('\'');
    push_diagnostic(codes::UNDEFINED_GLOBAL, out, std::move(message), range.start, range.end);
  }
}

const DiagnosticRule& rule_undefined_global() {
  static const UndefinedGlobal rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
