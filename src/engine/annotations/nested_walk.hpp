// What the nested declaration walk shares between its rules: the name sets built on first need
// and one assignment target as the walk hands it on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/scan_names.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/string_keys.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"
#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

struct ScanState;

// Whole-file sets a rule may need; each is built at most once per scan, the first time it is
// asked for, so a file without nested declarations pays for none of them.
class NestedWalkSets {
 public:
  explicit NestedWalkSets(ScanState& state) : state_(state) {}

  // Every name any node of the file declares as a local, parameters and loop variables included.
  const NameSet& scoped_local_names();
  // Variable name -> class name, from the doc annotations of the file's statements.
  const AnnotatedClassNames& annotated_local_classes();
  // Names assigned a table constructor anywhere in the file.
  const StringKeySet& table_assigned_globals();
  // "T.k" for every named field k of every table constructor assigned to a path T.
  const StringKeySet& table_field_paths();
  // Whether `self` names none of the file's namespace, class or typed locals, so that a path
  // rooted at it is a receiver's.
  bool self_is_receiver_only();
  // Whether some function-body call local is named `self`: when none is, no target rooted at
  // `self` starts at one.
  bool self_may_be_call_local();

  // What the name of a method (a definition written with `:`) tells of its receiver: the
  // segment before the method's name, whether the name has just two segments, and where it
  // starts. Null when the name has fewer than two segments.
  struct MethodReceiver {
    std::string_view owner;
    bool two_segments = false;
    syntax::TextSize name_start = 0;
  };
  const MethodReceiver* method_receiver(const syntax::SyntaxNode& method);
  // Whether the receiver's rule turns away every target of two segments or more rooted at
  // `self`, through no function-body local, inside `method` (the innermost enclosing definition
  // written with `:`): `self` is a receiver alone, no path alias rewrites it, and the method has
  // no receiver or one holding a class or a declared type, not the namespace table.
  bool self_fields_dropped(const std::optional<syntax::SyntaxNode>& method);

 private:
  ScanState& state_;  // not const: the class-typed locals read blocks through its cache
  std::optional<NameSet> scoped_;
  std::optional<AnnotatedClassNames> annotated_;
  std::optional<StringKeySet> table_globals_;
  std::optional<StringKeySet> field_paths_;
  std::optional<bool> self_receiver_only_;
  std::optional<bool> self_call_local_;
  // The last method asked about: a method's `self` fields come one after another.
  std::uint32_t receiver_method_ = 0xFFFFFFFFu;
  std::optional<MethodReceiver> receiver_;
  // The same for `self_fields_dropped`, whose answer holds for the whole method.
  std::uint32_t dropped_method_ = 0xFFFFFFFFu;
  bool dropped_ = false;
  std::optional<bool> self_unaliased_;
};

// One target of an assignment the walk handles.
struct NestedTarget {
  syntax::SyntaxNode statement;
  syntax::SyntaxNode node;  // the var node
  std::size_t position = 0;  // in the target list, skipped targets counted
  std::size_t target_count = 0;
  std::span<const syntax::AstExpr> values;
  // The static path after the `_G` removal and the alias expansion (not for a local root).
  std::vector<std::string> path;
  // The function-body call local the path starts at, when it is never reassigned.
  std::optional<std::uint64_t> local_root;
  bool stripped_g = false;
  std::optional<syntax::TextRange> name_range;  // the last Name token of the target
  bool in_function = false;
  // The innermost enclosing definition written with `:`, for `self` receivers.
  std::optional<syntax::SyntaxNode> method;
};

// A DotAccess/BracketAccess chain that bottoms out in a plain name (no call or parenthesised
// base anywhere along it), or a plain name.
bool is_name_chain(const syntax::SyntaxNode& node);

// The assignment statement whose value list holds `table` (a TableConstructor node) as a value
// or as the right operand of a value's `and`/`or`; kNoParent when it is not one.
std::uint32_t table_value_assignment(const syntax::SyntaxTree& tree, std::uint32_t table);

// Every assignment below `root` whose target at position i has a static path (no computed
// bracket key, a name chain) and a value at the same position that passes `keep_table`:
// `visit(target, value)`. `keep_table` passes only table constructors, also one reached
// through the right operands of `and`/`or`, and each statement is visited at least once (a
// set is what the callers build).
template <class KeepTable, class Visit>
void for_each_static_table_value(const syntax::SyntaxNode& root, const KeepTable& keep_table, const Visit& visit) {
  const auto visit_statement = [&](const syntax::SyntaxNode& statement) {
    const std::optional<syntax::SyntaxNode> expressions = statement.call_arguments();
    if (!expressions) return;
    const std::vector<syntax::AstExpr> values = expressions->child_expressions();
    if (std::none_of(values.begin(), values.end(), keep_table)) return;
    const std::optional<syntax::SyntaxNode> list = statement.variable_list();
    if (!list) return;
    const std::vector<syntax::SyntaxNode> targets = list->var_children();
    for (std::size_t i = 0; i < targets.size() && i < values.size(); ++i) {
      if (!keep_table(values[i])) continue;
      const syntax::SyntaxNode& target = targets[i];
      if (target.kind() == syntax::SyntaxKind::BracketAccess && !target.bracket_string_key()) continue;
      if (!is_name_chain(target)) continue;
      visit(target, values[i]);
    }
  };
  if (root.index() != 0) {
    for_each_subtree_node(root, [&](const syntax::SyntaxNode& statement) {
      if (statement.kind() == syntax::SyntaxKind::AssignStatement) visit_statement(statement);
    });
    return;
  }
  // Over the whole file, the statements are found from the table constructors up, so that the
  // many assignments of other values are never read.
  const syntax::SyntaxTree& tree = root.tree();
  const auto count = static_cast<std::uint32_t>(tree.nodes().size());
  std::uint32_t last = syntax::NodeRecord::kNoParent;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (tree.node_kind(i) != syntax::SyntaxKind::TableConstructor) continue;
    const std::uint32_t statement = table_value_assignment(tree, i);
    if (statement == syntax::NodeRecord::kNoParent || statement == last) continue;
    last = statement;
    visit_statement(syntax::SyntaxNode(&tree, statement));
  }
}

// The node's text range; (0, 0) for a node without tokens.
syntax::TextRange nested_node_range(const syntax::SyntaxNode& node);

// A one-segment target: a global variable record.
void record_nested_global(ScanState& state, NestedWalkSets& sets, const NestedTarget& target);
// A target of two or more segments: decides the owning table and records the field or member.
void record_nested_field_owner(ScanState& state, NestedWalkSets& sets, const NestedTarget& target);
// The field record of `target` owned by `owner`; false, recording nothing, when the owner came
// from `table_assigned_globals` and the value has no source (member mode takes over).
bool record_nested_field(ScanState& state, NestedWalkSets& sets, const NestedTarget& target, std::string owner,
                         bool table_owner);

}  // namespace orvane::engine::annotations
