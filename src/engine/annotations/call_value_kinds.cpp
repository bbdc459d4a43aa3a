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

// `callee` is the call's target.
ArgumentPaths argument_paths(const SyntaxNode& call, const std::optional<SyntaxNode>& callee,
                             const ScanContext& context, const FunctionLocals* locals) {
  ArgumentPaths out;
  auto args = call.call_arguments();
  if (!args) return out;
  // Most calls name no path: the list starts at the first argument that does, with an empty
  // entry for the receiver of a method call and for each argument before it.
  std::size_t leading = 0;
  if (callee && callee->is_method_syntax()) leading = 1;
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
  return argument_paths(call, call.call_target(), context, nullptr);
}

FieldValueKind call_value_kind(const SyntaxNode& call, const CallValueContext& context) {
  const std::optional<SyntaxNode> callee = call.call_target();
  CallValuePath callee_path;
  bool static_callee = false;
  if (has_call_outside_value_lists(call)) {
    callee_path = call_value_path(call, context.context, true);
  } else if (callee) {
    // The callee's path is read once, as views: the tests below need its root alone, and a
    // callee through a local keeps no path, so its strings are made only for the others. One
    // list per thread, done with before anything below could come back here.
    thread_local std::vector<std::string_view> views;
    views.clear();
    static_path_views(*callee, views);
    static_callee = !views.empty();
    bool through_local = false;
    if (const NameResolution* local = function_local_of(&context.local_bindings, *callee)) {
      if (!local->is_call_local) return value_kind::Unknown{};
      const CallLocal& binding =
          platform::checked_at(context.local_bindings.call_locals, local->index, "function call local");
      if (binding.reassigned) return value_kind::Unknown{};
      through_local = true;
    } else {
      through_local = static_callee && context.context.root_on_plain_local(views.front());
    }
    callee_path = callee_value_path(call, views, context.context, !through_local);
  }
  return value_kind::FunctionCall{std::move(callee_path.path), std::move(callee_path.first_string_argument),
                                  call_string_arguments(call, static_callee),
                                  argument_paths(call, callee, context.context, &context.local_bindings)};
}

}  // namespace orvane::engine::annotations
