// Per-entry steps of the global scan, the store build, the rules and the hover.
#include "engine/analysis/ir/scan_steps.hpp"

namespace orvane::engine::analysis::ir {
namespace {

using syntax::SyntaxKind;

bool is_member_access_kind(SyntaxKind k) {
  return k == SyntaxKind::DotAccess || k == SyntaxKind::MethodCall || k == SyntaxKind::BracketAccess;
}

// The first Name token of the subtree, depth-first in source order.
std::optional<syntax::SyntaxToken> first_name_token(const syntax::SyntaxNode& node) {
  for (const auto& element : node.descendants()) {
    if (element.is_token() && element.kind() == SyntaxKind::Name) return element.as_token();
  }
  return std::nullopt;
}

// Rejects what cannot be written as a static path first, then locals if asked, and only then
// collects the segments. No path means that the argument is missing or was rejected at one of
// these steps.
std::optional<std::vector<std::string>> argument_path(const std::optional<syntax::SyntaxNode>& argument,
                                                      const ArgumentPathScan& scan, bool globals_only) {
  if (!argument) return std::nullopt;
  const syntax::SyntaxNode& node = *argument;
  if (node.has_non_string_bracket_key()) return std::nullopt;
  if (is_member_access_kind(node.kind())) {
    // Finds the base of the access: tokens are skipped and `break` ends the loop after the first
    // child node. A base that is neither a name nor another member access gives no path.
    for (const auto& child : node.children()) {
      if (!child.is_node()) continue;
      const SyntaxKind k = child.kind();
      if (k != SyntaxKind::NameRef && !is_member_access_kind(k)) return std::nullopt;
      break;
    }
  }
  if (globals_only) {
    // The first name in source order is the start of the chain, so for `a.b.c` the offset of `a`
    // is tested and the names after it are not.
    const auto name = first_name_token(node);
    if (name && scan.is_local_reference(name->text_range().start)) return std::nullopt;
  }
  std::vector<std::string> path;
  node.static_path_segments(path);
  // The name test sees the path as written; the add-on namespace variable is replaced only in a
  // path that passed it.
  if (!scan.is_known_name(path)) return std::nullopt;
  if (path.empty()) return path;
  return scan.canonical_addon_ns_path(std::move(path));
}

// Gives one entry per argument in the same order, empty ones included, so entry i of the result
// belongs to argument i.
std::vector<std::optional<std::vector<std::string>>> argument_paths(
    std::vector<std::optional<syntax::SyntaxNode>> arguments, const ArgumentPathScan& scan, bool globals_only) {
  std::vector<std::optional<std::vector<std::string>>> out;
  out.reserve(arguments.size());
  for (const auto& argument : arguments) out.push_back(argument_path(argument, scan, globals_only));
  return out;
}

}  // namespace

std::vector<std::optional<std::vector<std::string>>> argument_known_path(
    std::vector<std::optional<syntax::SyntaxNode>> arguments, const ArgumentPathScan& scan) {
  return argument_paths(std::move(arguments), scan, false);
}

std::vector<std::optional<std::vector<std::string>>> argument_global_path(
    std::vector<std::optional<syntax::SyntaxNode>> arguments, const ArgumentPathScan& scan) {
  return argument_paths(std::move(arguments), scan, true);
}

// Keeps the entries of kind `Method` and returns their starts in ascending order without repeats.
// The sort must come first because `std::unique` drops only neighbouring equals: 40, 12, 40
// becomes 12, 40.
std::vector<std::uint32_t> declaration_positions_of_kind(std::vector<annotations::ExternalGlobal> globals) {
  std::vector<std::uint32_t> out;
  for (const auto& g : globals) {
    if (g.kind.kind() == annotations::GlobalKindIndex::Method) out.push_back(g.decl_start);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Keeps the order of `members`. The list is taken by value, so the names can be moved out of it.
std::vector<std::string> missing_instance_methods(std::vector<MemberEntry> members, const model::TableInfo& literal) {
  std::vector<std::string> out;
  for (auto& member : members) {
    if (member.non_nil) continue;
    if (!member.type.is(core::TypeKind::Function) && !member.type.is(core::TypeKind::FunctionSig)) continue;
    // A field of that name is enough to count as defined, whatever its value or type.
    if (!literal.fields.empty() && literal.fields.find(member.name)) continue;
    out.push_back(std::move(member.name));
  }
  return out;
}

}  // namespace orvane::engine::analysis::ir
