// File-level string constants whose `local` statement is the only binding of their name.
#include "engine/annotations/file_string_constants.hpp"

#include <optional>
#include <string_view>

#include "engine/annotations/call_recognisers.hpp"
#include "engine/annotations/scan_names.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Candidates come from the block's direct children alone, while keep_sole_bindings walks the whole
// subtree. A `local` nested in a function or loop is therefore no candidate, yet it still counts
// as a binding that can disqualify one.
FileStringConstants file_string_constants(const SyntaxNode& block) {
  FileStringConstants constants;
  for (syntax::SyntaxElement e : block.children()) {
    if (!e.is_node() || e.kind() != SyntaxKind::LocalAssignStatement) continue;
    const SyntaxNode statement = e.as_node();
    auto names = statement.name_list();
    auto values = statement.call_arguments();
    if (!names || !values) continue;
    // One name and one value, counted without building lists: most statements fail here.
    std::string_view name;
    std::size_t name_count = 0;
    for (syntax::SyntaxElement n : names->children()) {
      if (n.is_token() && n.kind() == SyntaxKind::Name) {
        name = n.as_token().text();
        ++name_count;
      }
    }
    if (name_count != 1) continue;
    std::optional<syntax::AstExpr> value;
    std::size_t value_count = 0;
    for (syntax::SyntaxElement v : values->children()) {
      if (!v.is_node()) continue;
      if (auto expr = syntax::AstExpr::cast(v.as_node())) {
        value = expr;
        ++value_count;
      }
    }
    // The count is tested first, so `value` is set whenever its kind is read. `local A = "x", f()`
    // counts two values and is skipped.
    if (value_count != 1 || value->kind() != syntax::AstExpr::Kind::Literal) continue;
    auto raw = value->node().string_literal_text();
    if (!raw) continue;
    // With `local A = "x"` and later `local A = "y"` the map holds "y" for now, but the two
    // statements make two bindings, so the last step drops A.
    constants.insert_or_assign(std::string(name), std::string(trim_quotes(*raw)));
  }
  keep_sole_bindings(constants, block);
  return constants;
}

void keep_sole_bindings(FileStringConstants& constants, const SyntaxNode& block) {
  if (constants.empty()) return;
  // Every binding of a name anywhere in the file counts; a constant keeps only its own.
  NameSet candidates;
  for (const auto& entry : constants) candidates.insert(entry.first);  // map keys do not move
  NameMap<std::uint32_t> bindings;
  auto count = [&](std::string_view name) {
    // Names that are no candidate add no entry, so the count map stays as small as the candidate
    // set.
    if (candidates.contains(name)) ++bindings[name];
  };
  for_each_subtree_node(block, [&](const SyntaxNode& node) {
    // A plain assignment declares no local, so its targets are read separately below; every other
    // node kind goes through the declared-name reader.
    if (node.kind() != SyntaxKind::AssignStatement) {
      for_each_declared_local_name(node, count);
      return;
    }
    auto targets = node.variable_list();
    if (!targets) return;
    for (syntax::SyntaxElement e : targets->children()) {
      if (!e.is_node()) continue;
      if (auto name = plain_name_of_target(e.as_node())) count(*name);
    }
  });
  std::erase_if(constants, [&](const auto& entry) {
    const std::uint32_t* n = find_name(bindings, entry.first);
    // The constant's own statement accounts for the one binding expected. `local A = "x"` followed
    // by `A = "z"` counts two and is erased, and so is a name that was never counted.
    return n == nullptr || *n != 1;
  });
}

}  // namespace orvane::engine::annotations
