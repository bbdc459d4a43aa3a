// Pairs consecutive field writes of one key from the IR's write records, then confirms
// on the tree that both sit in one block and nothing between them reads the field.
#include "engine/diagnostics/duplicate_set_field.hpp"

#include <map>
#include <set>
#include <tuple>

#include "engine/diagnostics/code_table.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::diagnostics {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::TextRange;

std::optional<SyntaxNode> first_child_node(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_node()) return child.as_node();
  return std::nullopt;
}

// Tells the base of an access or the callee of a call from its other parts, such as the key in
// `t[k]`.
bool is_first_child_node(const SyntaxNode& node, const SyntaxNode& parent) {
  const std::optional<SyntaxNode> first = first_child_node(parent);
  return first && *first == node;
}

bool has_range(const SyntaxNode& node, TextRange range) {
  const std::optional<TextRange> own = node.text_range();
  return own && *own == range;
}

std::optional<SyntaxNode> token_parent_at(const syntax::SyntaxTree& tree, syntax::TextSize offset) {
  const syntax::TokenAtOffset at = tree.token_at_offset(offset);
  switch (at.kind) {
    case syntax::TokenAtOffset::Kind::None: return std::nullopt;
    case syntax::TokenAtOffset::Kind::Single: return at.left.parent();
    // Between two tokens the right one is taken, so the start offset of a target finds the
    // target's own first token.
    case syntax::TokenAtOffset::Kind::Between: return at.right.parent();
  }
  return std::nullopt;
}

// A function definition that is called where it stands (an argument, or the callee of a
// call, possibly in parentheses) may run before the next statement.
bool runs_where_defined(const SyntaxNode& function) {
  // `below` follows the climb out of the parentheses. In `(function() end)()` the call's first
  // child is the group, not the function, so the group is what must be compared.
  SyntaxNode below = function;
  std::optional<SyntaxNode> up = function.parent();
  while (up && up->kind() == SyntaxKind::GroupedExpression) {
    below = *up;
    up = up->parent();
  }
  if (!up) return false;
  if (up->kind() == SyntaxKind::ArgumentList) return true;
  return up->kind() == SyntaxKind::FunctionCall && is_first_child_node(below, *up);
}

// Follows the accesses around a name that equals the path's first part, and answers true when in
// doubt. For path a, b: `a.b` elsewhere is a read, `a.c` is not, and `a.c()` may be one because
// the callee could read `a.b`.
bool name_may_read(const SyntaxNode& name, const std::vector<std::string>& path, TextRange target) {
  SyntaxNode current = name;
  for (std::size_t i = 1; i < path.size(); ++i) {
    const std::optional<SyntaxNode> parent = current.parent();
    if (!parent || !is_first_child_node(current, *parent)) return true;
    bool matches = false;
    if (parent->kind() == SyntaxKind::DotAccess) {
      matches = parent->name_text() == path[i];
    } else if (parent->kind() == SyntaxKind::BracketAccess) {
      const std::optional<std::string> key = parent->bracket_string_key();
      // A key that is not a plain string could name the field at run time, so it counts as a read.
      if (!key) return true;
      matches = *key == path[i];
    } else {
      return true;  // the value escapes (an argument, a method call's receiver, ...)
    }
    if (!matches) {
      // A sibling member: reading it is harmless unless it is called.
      SyntaxNode member = *parent;
      // Climbs the rest of the chain, so `a.c.d()` is found to be a call as well. In `t[a.c]` the
      // member is the key, not the base, and the climb ends as harmless.
      for (;;) {
        const std::optional<SyntaxNode> up = member.parent();
        if (!up) return false;
        if (up->kind() == SyntaxKind::FunctionCall || up->kind() == SyntaxKind::MethodCall) return true;
        if (up->kind() != SyntaxKind::DotAccess && up->kind() != SyntaxKind::BracketAccess) return false;
        if (!is_first_child_node(member, *up)) return false;
        member = *up;
      }
    }
    current = *parent;
  }
  // The whole path matched. Only the second write's own target is exempt, recognised by its range.
  return !has_range(current, target);
}

}  // namespace

std::optional<SyntaxNode> statement_at_offset(const syntax::SyntaxTree& tree, syntax::TextSize offset) {
  std::optional<SyntaxNode> node = token_parent_at(tree, offset);
  while (node) {
    const std::optional<SyntaxNode> parent = node->parent();
    if (!parent) return std::nullopt;
    // The climb stops at the innermost block, so a write inside an `if` body gives the statement
    // in that body, not the `if` itself.
    if (parent->kind() == SyntaxKind::Block) return node;
    node = parent;
  }
  return std::nullopt;
}

// Names are compared by text without resolving scope, so a different variable of the same name
// also counts as a read. That can only suppress a report.
bool may_read_field_path(const syntax::SyntaxTree& tree, const SyntaxNode& node, const std::vector<std::string>& path,
                         TextRange target) {
  const auto children_may_read = [&] {
    for (const syntax::SyntaxElement child : node.children()) {
      if (!child.is_node()) continue;
      const SyntaxNode inner = child.as_node();
      if (platform::grow_stack([&] { return may_read_field_path(tree, inner, path, target); })) return true;
    }
    return false;
  };
  switch (node.kind()) {
    case SyntaxKind::FunctionDefinition: {
      if (const std::optional<SyntaxNode> written = node.child_node_of_kind(SyntaxKind::DotAccess)) {
        const std::vector<std::string> defined = written->static_path();
        // `function a.b.c()` has to read `a.b` to store `c` in it, so it counts as a read for path
        // a, b. A definition of `a.b` itself does not pass this test.
        if (path.size() < defined.size() && std::equal(path.begin(), path.end(), defined.begin())) return true;
      }
      // The body of a function that is merely stored is not searched, as it does not run at this
      // point.
      return runs_where_defined(node) && children_may_read();
    }
    case SyntaxKind::NameRef:
      if (path.empty() || node.name_text() != path.front()) return false;
      return name_may_read(node, path, target);
    default:
      return children_may_read();
  }
}

void DuplicateSetField::check_file(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree,
                                   std::vector<Diagnostic>& out) const {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const std::vector<analysis::FieldWrite>& writes = file.ir.field_writes;
  using Key = std::tuple<std::string_view, std::string_view, std::uint64_t, std::uint64_t>;
  // Maps each key to its latest write, so three writes are compared as first with second and
  // second with third. The key's views point into `writes`, which stays unchanged during the pass.
  std::map<Key, std::size_t> latest;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const analysis::FieldWrite& w = writes[i];
    if (w.function_header) continue;
    const std::optional<std::string>& table_name = file.table(w.table).name;
    if (!table_name || w.field.find(kReplacement) != std::string::npos) continue;
    const Key key{w.receiver, w.field, w.table.value(), w.scope.value()};
    const auto [slot, inserted] = latest.emplace(key, i);
    if (inserted) continue;
    const analysis::FieldWrite& p = writes[slot->second];
    const std::size_t j = slot->second;
    // Moved on before the checks, so a rejected pair still leaves this write as the next one's
    // predecessor. `p` and `j` were taken beforehand and keep the earlier write.
    slot->second = i;
    if (w.seq < p.seq) continue;

    // Every number between the two must belong to a record between them: fewer records
    // than numbers end the check before the records are read.
    if (static_cast<std::uint64_t>(w.seq) - p.seq - 1 > i - j - 1) continue;
    bool other_field = false;
    std::set<std::uint32_t> seqs_between;
    for (std::size_t k = j + 1; k < i && !other_field; ++k) {
      const analysis::FieldWrite& b = writes[k];
      // A function header adds no number to the set, so a number held by a header alone leaves a
      // hole and the pair is dropped below.
      if (b.function_header) continue;
      if (b.table == w.table && b.scope == w.scope && b.field != w.field) other_field = true;
      if (b.scope == w.scope && b.seq > p.seq && b.seq < w.seq) seqs_between.insert(b.seq);
    }
    if (other_field) continue;
    // With numbers 4 and 7, both 5 and 6 must be present: 7 - 4 = 3 equals the set's size of 2
    // plus 1.
    if (static_cast<std::uint64_t>(w.seq) - p.seq != seqs_between.size() + 1) continue;

    const std::optional<SyntaxNode> first = statement_at_offset(tree, p.target.start);
    const std::optional<SyntaxNode> second = statement_at_offset(tree, w.target.start);
    if (!first || !second) continue;
    const std::optional<SyntaxNode> block = first->parent();
    // Both statements must be direct children of the same block; a write in a nested branch may
    // not run, so it does not pair with one outside.
    if (!block || second->parent() != block) continue;

    std::vector<std::string> path;
    // Climbs to the first node that covers exactly the target. For `a.b.c = 1` that passes `a` and
    // `a.b`, then takes the path a, b, c.
    for (std::optional<SyntaxNode> n = token_parent_at(tree, w.target.start); n; n = n->parent()) {
      if (!has_range(*n, w.target)) continue;
      const SyntaxKind kind = n->kind();
      if (kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::MethodCall ||
          kind == SyntaxKind::BracketAccess) {
        std::vector<std::string> found = n->static_path();
        if (found.size() >= 2) path = std::move(found);
      }
      break;
    }
    // Without a static path of two or more parts, the record's receiver and field serve instead.
    if (path.empty()) path = {w.receiver, w.field};

    bool passed_first = false;
    bool read = false;
    bool reached = false;
    for (const syntax::SyntaxElement child : block->children()) {
      if (!child.is_node()) continue;
      const SyntaxNode statement = child.as_node();
      if (!passed_first) {
        passed_first = statement == *first;
        continue;
      }
      // The second statement is searched too, before it is accepted as reached: `a.b = a.b + 1`
      // uses the old value and is not reported. The first statement is skipped.
      if (may_read_field_path(tree, statement, path, w.target)) {
        read = true;
        break;
      }
      if (statement == *second) {
        reached = true;
        break;
      }
    }
    if (read || !reached) continue;
    push_diagnostic_with_related(codes::DUPLICATE_SET_FIELD, out,
                                 "field '" + w.field + "' already set on '" + *table_name + "'", w.target.start,
                                 w.target.end,
                                 {RelatedInfo{"First occurrence here", std::nullopt, p.target.start, p.target.end}});
  }
}

const DiagnosticRule& rule_duplicate_set_field() {
  static const DuplicateSetField rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
