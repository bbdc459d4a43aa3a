// The FunctionCall kind of a call value and the global paths its arguments name.
#include "engine/annotations/call_value_kinds.hpp"

#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// The token map says whether a name inside a function body is one of its locals.
const NameResolution* function_local_of(const FunctionLocals* locals, const SyntaxNode& node) {
  if (!locals || locals->declarations.empty()) return nullptr;
  auto name = first_name_token(node);
  if (!name) return nullptr;
  return locals->resolution_at(*name);
}

std::optional<std::vector<std::string>> argument_path(const AstExpr& argument, const ScanContext& context,
                                                      const FunctionLocals* locals) {
  if (!is_static_var_reference(argument)) return std::nullopt;
  if (function_local_of(locals, argument.node())) return std::nullopt;
  // Most arguments are turned away by their root alone: the strings are made for the kept ones.
  // One list per thread, as nothing below comes back here.
  thread_local std::vector<std::string_view> views;
  views.clear();
  static_path_views(argument.node(), views);
  if (views.empty()) return std::nullopt;
  const std::string_view root = views.front();
  if (!context.is_known_root(root)) return std::nullopt;
  std::vector<std::string> path;
  path.reserve(views.size());
  path.push_back(canonical_addon_ns_path(context, root));
  path.insert(path.end(), views.begin() + 1, views.end());
  return path;
}

ArgumentPaths argument_paths(const SyntaxNode& call, const ScanContext& context, const FunctionLocals* locals) {
  ArgumentPaths out;
  auto args = call.call_arguments();
  if (!args) return out;
  // Most calls name no path: the list starts at the first argument that does, with an empty
  // entry for the receiver of a method call and for each argument before it.
  std::size_t leading = 0;
  if (auto callee = call.call_target(); callee && callee->is_method_syntax()) leading = 1;
  for_each_child_expression(*args, [&](const AstExpr& argument) {
    std::optional<std::vector<std::string>> path = argument_path(argument, context, locals);
    if (out.empty()) {
      if (!path) {
        ++leading;
        return true;
      }
      out.resize(leading);
    }
    out.push_back(std::move(path));
    return true;
  });
  return out;
}

}  // namespace

ArgumentPaths call_argument_paths(const SyntaxNode& call, const ScanContext& context) {
  return argument_paths(call, context, nullptr);
}

FieldValueKind call_value_kind(const SyntaxNode& call, const CallValueContext& context) {
  const bool outside = has_call_outside_value_lists(call);
  CallValuePath callee_path = call_value_path(call, context.context, outside);
  if (!outside) {
    if (auto callee = call.call_target()) {
      if (const NameResolution* local = function_local_of(&context.local_bindings, *callee)) {
        if (!local->is_call_local) return value_kind::Unknown{};
        const CallLocal& binding =
            platform::checked_at(context.local_bindings.call_locals, local->index, "function call local");
        if (binding.reassigned) return value_kind::Unknown{};
        callee_path.path.clear();
      } else if (context.context.callee_on_plain_local(*callee)) {
        callee_path.path.clear();
      }
    }
  }
  return value_kind::FunctionCall{std::move(callee_path.path), std::move(callee_path.first_string_argument),
                                  call_string_arguments(call),
                                  argument_paths(call, context.context, &context.local_bindings)};
}

}  // namespace orvane::engine::annotations
