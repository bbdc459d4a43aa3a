// The registry behind a string that a registration method takes as its event name.
#include "engine/analysis/queries/callback_event_completion.hpp"

#include <vector>

#include "engine/annotations/name_paths.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// The call whose arguments hold `string`, at any depth.
std::optional<SyntaxNode> enclosing_call(const syntax::SyntaxToken& string) {
  std::optional<SyntaxNode> node = string.parent();
  while (node && node->kind() != SyntaxKind::FunctionCall && node->kind() != SyntaxKind::MethodCall) {
    node = node->parent();
  }
  return node;
}

// 1 plus the commas of the argument list before `at`.
std::uint64_t argument_position(const SyntaxNode& arguments, syntax::TextSize at) {
  std::uint64_t position = 1;
  for (const syntax::SyntaxElement& child : arguments.children()) {
    if (!child.is_token() || child.kind() != SyntaxKind::Comma) continue;
    if (child.as_token().text_range().start >= at) break;
    ++position;
  }
  return position;
}

}  // namespace

std::optional<CallbackEventAnswer> complete_callback_event(const FileAnalysis& file, const syntax::SyntaxToken& string,
                                                           const syntax::SyntaxTree& tree) {
  if (!file.shared || file.shared->callback_event_args.empty() || file.shared->callback_registries.empty()) {
    return std::nullopt;
  }
  const std::optional<SyntaxNode> call = enclosing_call(string);
  if (!call) return std::nullopt;
  const std::optional<SyntaxNode> callee = call->call_target();
  if (!callee || !callee->is_method_syntax()) return std::nullopt;
  std::vector<std::string> segments;
  callee->static_path_segments(segments);
  if (segments.size() < 2) return std::nullopt;
  const auto method = file.shared->callback_event_args.find(segments.back());
  if (method == file.shared->callback_event_args.end()) return std::nullopt;
  const std::optional<SyntaxNode> arguments = call->call_arguments();
  if (!arguments || argument_position(*arguments, string.text_range().start) != method->second) return std::nullopt;

  // The key the callback scan gave the registry: the receiver path, its namespace local
  // written as the namespace root and qualified with the add-on's name.
  segments.pop_back();
  if (tree.nodes().size() == 0) return std::nullopt;
  const std::optional<std::string> namespace_local = annotations::addon_namespace_local(SyntaxNode(&tree, 0));
  const std::optional<std::string> joined = annotations::join_addon_ns_path(segments, namespace_local);
  if (!joined) return std::nullopt;
  const std::optional<std::string_view> addon_name =
      file.addon_name ? std::optional<std::string_view>(*file.addon_name) : std::nullopt;
  const auto registry = file.shared->callback_registries.find(annotations::addon_ns_field_path(*joined, addon_name));
  if (registry == file.shared->callback_registries.end()) return std::nullopt;
  CallbackEventAnswer answer;
  answer.events.insert(registry->second.events.begin(), registry->second.events.end());
  answer.known = registry->second.complete;
  return answer;
}

}  // namespace orvane::engine::analysis::queries
