// Reads only: a name inside an assignment target list or a declared-name list is skipped,
// except inside a bracket access, whose parts are read.
#include "engine/diagnostics/undefined_global.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/implicit_globals.hpp"
#include "engine/analysis/names.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "engine/diagnostics/shared_name_lookups.hpp"
#include "engine/diagnostics/shared_nodes_by_kind.hpp"
#include "syntax/syntax_kind.hpp"
#include "syntax/tree_accessors.hpp"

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

// Whether the walk from a file scope through its parents reaches the file's root, where a
// lookup takes the root's global of the name or, failing that, the store's: a name either
// declares is then found from that scope whatever the scopes between declare. Each answer
// is kept for every scope passed, so the whole list costs one step per scope.
class RootReach {
 public:
  explicit RootReach(const analysis::AnalysisData& data) : data_(data), known_(data.scopes.size(), UNKNOWN) {}

  bool operator()(analysis::ScopeIndex scope) {
    const std::size_t count = known_.size();
    if (scope.is_global() || scope.value() >= count) return false;
    passed_.clear();
    std::uint64_t current = scope.value();
    std::uint8_t answer = NO;
    for (std::size_t limit = count + 1; limit > 0; --limit) {
      if (known_[current] != UNKNOWN) {
        answer = known_[current];
        break;
      }
      const analysis::Scope* const s = data_.scopes.find(current);
      if (!s) break;
      passed_.push_back(current);
      if (current == 0) {
        answer = YES;
        break;
      }
      if (!s->parent || s->parent->is_global() || s->parent->value() >= count) break;
      current = s->parent->value();
    }
    for (const std::uint64_t p : passed_) known_[p] = answer;
    return answer == YES;
  }

 private:
  static constexpr std::uint8_t UNKNOWN = 0;
  static constexpr std::uint8_t YES = 1;
  static constexpr std::uint8_t NO = 2;
  const analysis::AnalysisData& data_;
  std::vector<std::uint8_t> known_;
  std::vector<std::uint64_t> passed_;
};

}  // namespace

void UndefinedGlobal::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                 std::vector<Diagnostic>& out) const {
  const ScopeAt scope_at(file);
  const std::shared_ptr<NameLookups> names = name_lookups(file);
  const std::shared_ptr<const NodesByKind> by_kind = nodes_by_kind(tree);
  const std::vector<bool> written = written_nodes(tree, *by_kind);
  const syntax::ChildEntry* const children = tree.children().data();
  RootReach reaches_root(file);
  for (const std::uint32_t index : by_kind->of(SyntaxKind::NameRef)) {
    if (written[index]) continue;
    // The first Name token among the children, read from the child entries: every name read
    // of the file comes here.
    const syntax::NodeRecord& record = tree.node_record(index);
    const syntax::ChildEntry* entry = children + record.children_start;
    const syntax::ChildEntry* const last = entry + record.children_len;
    while (entry != last && !(entry->is_token() && tree.token_kind(entry->index()) == SyntaxKind::Name)) ++entry;
    if (entry == last) continue;
    const syntax::SyntaxToken name(&tree, entry->index());
    const std::string_view text = name.text();
    const syntax::TextRange range = name.text_range();
    const analysis::ScopeIndex scope = scope_at(range.start);
    // Reads of a game API name mostly come from scopes the memo has not met it in: the root's
    // or the store's global spares their walks. Asked only of capitalised names, as the API's
    // are and locals mostly are not: for the others the answer seldom pays for the asking.
    if (file.shared && !text.empty() && text.front() >= 'A' && text.front() <= 'Z' && reaches_root(scope) &&
        analysis::global_symbol_by_name(file, text))
      continue;
    if (names->at(text, scope, range.start)) continue;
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
