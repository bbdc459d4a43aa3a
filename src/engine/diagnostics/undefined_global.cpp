// Reads only: a name inside an assignment target list or a declared-name list is skipped,
// except inside a bracket key, which is read.
#include "engine/diagnostics/undefined_global.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/implicit_globals.hpp"
#include "engine/analysis/names.hpp"
#include "engine/diagnostics/codes/codes.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "engine/diagnostics/shared_node_order.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;

// Whether a node is read, by node index: the nearest list or bracket key above it decides,
// and none means read.
class ReadPositions {
 public:
  explicit ReadPositions(const syntax::SyntaxTree& tree) : known_(tree.nodes().size(), kUnknown) {}

  // Each node's answer is kept along the way up: a deep expression (a long `and`/`or`
  // chain nests one level per operand) is walked once, not once per name in it.
  bool is_read(const syntax::SyntaxNode& node) {
    path_.clear();
    bool read = true;
    for (syntax::SyntaxNode at = node;;) {
      if (const std::int8_t known = known_[at.index()]; known != kUnknown) {
        read = known == 1;
        break;
      }
      path_.push_back(at.index());
      const std::optional<syntax::SyntaxNode> up = at.parent();
      if (!up) break;
      const SyntaxKind kind = up->kind();
      if (kind == SyntaxKind::VariableList || kind == SyntaxKind::NameList) {
        read = false;
        break;
      }
      if (kind == SyntaxKind::BracketAccess) break;
      at = *up;
    }
    for (const std::uint32_t index : path_) known_[index] = read ? 1 : 0;
    return read;
  }

 private:
  static constexpr std::int8_t kUnknown = -1;
  std::vector<std::int8_t> known_;
  std::vector<std::uint32_t> path_;
};

}  // namespace

void UndefinedGlobal::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                 std::vector<Diagnostic>& out) const {
  const ScopeAt scope_at(file);
  ReadPositions reads(tree);
  const std::shared_ptr<const NodeOrder> preorder = nodes_in_preorder(tree);
  for (const OrderedNode& ordered : *preorder) {
    const syntax::SyntaxNode node(&tree, ordered.index);
    if (ordered.kind != SyntaxKind::NameRef || !reads.is_read(node)) continue;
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
