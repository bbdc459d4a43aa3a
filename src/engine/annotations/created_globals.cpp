// Globals created by calls of registered creator functions, and member records of dotted paths.
#include "engine/annotations/created_globals.hpp"

#include "engine/annotations/value_recognisers.hpp"
#include "platform/invariant.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

std::optional<std::string> created_global_name(const SyntaxNode& call, const GlobalCreators& creators) {
  if (creators.empty()) return std::nullopt;
  auto callee = call.call_target();
  if (!callee || callee->is_method_syntax()) return std::nullopt;
  std::vector<std::string> path = callee->static_path();
  if (path.size() != 1) return std::nullopt;
  auto creator = creators.find(path[0]);
  if (creator == creators.end()) return std::nullopt;
  const std::uint64_t position = creator->second;
  auto args = call.call_arguments();
  if (!args) return std::nullopt;
  std::vector<syntax::AstExpr> exprs = args->child_expressions();
  if (position == 0 || position > exprs.size()) return std::nullopt;
  return string_argument_text(exprs[position - 1]);
}

std::vector<ExternalGlobal> scan_call_created_globals(const syntax::SyntaxTree& tree, std::uint32_t node,
                                                      const GlobalCreators& creators,
                                                      const std::optional<std::filesystem::path>& source_path) {
  std::vector<ExternalGlobal> out;
  if (creators.empty()) return out;
  for (SyntaxNode n : SyntaxNode(&tree, node).descendant_nodes()) {
    if (n.kind() != SyntaxKind::FunctionCall && n.kind() != SyntaxKind::MethodCall) continue;
    auto name = created_global_name(n, creators);
    if (!name) continue;
    ExternalGlobal g;
    g.name = std::move(*name);
    value_kind::FunctionCall call;
    if (auto callee = n.call_target()) call.callee = callee->static_path();
    g.kind = global_kind::Value{std::move(call)};
    g.source_path = source_path;
    const syntax::TextRange range = n.text_range().value_or(syntax::TextRange{});
    g.decl_start = g.name_start = range.start;
    g.decl_end = g.name_end = range.end;
    g.call_created = true;
    out.push_back(std::move(g));
  }
  return out;
}

ExternalGlobal new_path_member_record(std::span<const std::string> segments, const syntax::SyntaxTree& tree,
                                      std::uint32_t statement, std::uint32_t target, bool in_function_body,
                                      std::optional<std::filesystem::path> source_path) {
  platform::invariant(segments.size() >= 2, "a member path has two segments or more");
  ExternalGlobal g;
  g.name = segments.front();
  g.kind = global_kind::Member{std::vector<std::string>(segments.begin() + 1, segments.end() - 1), segments.back()};
  const syntax::TextRange range = SyntaxNode(&tree, statement).text_range().value_or(syntax::TextRange{});
  g.decl_start = range.start;
  g.decl_end = range.end;
  auto name = SyntaxNode(&tree, target).last_name_token();
  const syntax::TextRange name_range = name ? name->text_range() : range;
  g.name_start = name_range.start;
  g.name_end = name_range.end;
  g.source_path = std::move(source_path);
  g.in_function_body = in_function_body;
  return g;
}

}  // namespace orvane::engine::annotations
