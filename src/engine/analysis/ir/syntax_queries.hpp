// Questions the statement walk asks of the syntax tree alone.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// The byte range a block's scope covers: a `repeat` body reaches to the end of its
// `until` condition (and starts there when empty); (0, 0) without tokens.
syntax::TextRange block_scope_range(const syntax::SyntaxNode& block);

// The start of the call whose result was last assigned to `path` before the node,
// in the enclosing blocks of the node's function; none when the nearest such
// assignment is not a single call value.
std::optional<syntax::TextSize> assigned_call_start(const syntax::SyntaxNode& node, std::span<const std::string> path);

// An if-chain's `if`/`elseif` branches, read in place: their count, and each one in
// order (f returns false to stop).
std::size_t if_branch_count(const syntax::SyntaxNode& chain);
template <class F>
void for_each_if_branch(const syntax::SyntaxNode& chain, F&& f) {
  for (const syntax::SyntaxElement child : chain.children())
    if (child.is_node() && child.kind() == syntax::SyntaxKind::IfBranch && !f(child.as_node())) return;
}

// The text of the node's first Name token child.
std::optional<std::string> first_name_text(const syntax::SyntaxNode& node);

// The names a subtree reads, in the order of an explicit-stack walk (targets of
// assignments excluded; of a function definition only its dotted name's first Name).
std::vector<std::string> names_read_in(const syntax::SyntaxNode& node);
// The same names as views of the source text.
std::vector<std::string_view> name_views_read_in(const syntax::SyntaxNode& node);
// Room name_views_read_in reuses: a caller asking it of every function body keeps one,
// instead of two allocations per body.
struct NameReadRoom {
  struct Pending {
    std::uint32_t node;
    bool under_variable_list;
  };
  std::vector<std::string_view> names;
  std::vector<Pending> pending;
};
// The same, into `room.names` (what it held is dropped).
const std::vector<std::string_view>& name_views_read_in(const syntax::SyntaxNode& node, NameReadRoom& room);

}  // namespace orvane::engine::analysis::ir
