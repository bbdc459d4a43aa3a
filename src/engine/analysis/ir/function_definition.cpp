// Function records and body scopes of function literals.
#include "engine/analysis/ir/function_definition.hpp"

#include <algorithm>

#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/versions.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

ScopeIndex lower_function_definition(AnalysisContext& ctx, const SyntaxNode& node, ScopeIndex scope, bool method) {
  const TextRange range = node_range(node);
  const DefNode def = def_node_of(node);
  const std::optional<SyntaxNode> params = node.parameter_list();
  if (!params) platform::invariant_stop("FunctionDefinition should have params");

  // The record is made where it stays, once the hooks and declarations are done (they may
  // read the list): a function record is large, and a local copy cost a move and a
  // destruction of every member.
  bool is_vararg = false;
  std::size_t named = method ? 1 : 0;
  for (SyntaxElement e : params->children()) {
    if (!e.is_token()) continue;
    if (e.kind() == SyntaxKind::Parameter) ++named;
    is_vararg = is_vararg || e.kind() == SyntaxKind::ParameterVarArgs;
  }

  const ScopeIndex body = ctx.open_scope(scope, false);
  ctx.ir_state.set_body_start(body, range.start);

  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  std::optional<core::SecretGuard> secret_guard;
  if (std::optional<ForwardingCall> forwarding = hooks.forwarding_call_of(node, method))
    secret_guard = hooks.function_guard_binding(ctx, *forwarding, scope);
  std::optional<core::InferredGuard> inferred_guard = hooks.infer_function_guard(node, method);

  std::vector<SymbolIndex> args;
  args.reserve(named);
  auto declare = [&](std::string name, TextSize name_start) {
    const SymbolIndex symbol = declare_symbol(ctx, SymbolName::name(std::move(name)), body, def).first;
    if (!args.empty()) {
      const auto repeats = static_cast<std::uint64_t>(std::count(args.begin(), args.end(), symbol));
      if (repeats != 0) ctx.ir_state.duplicate_parameters.insert_or_assign(name_start, repeats);
    }
    args.push_back(symbol);
  };
  if (method) declare("self", range.start);
  for (SyntaxElement e : params->children()) {
    if (!e.is_token() || e.kind() != SyntaxKind::Parameter) continue;
    const syntax::SyntaxToken token = e.as_token();
    declare(std::string(token.text()), token.text_range().start);
  }
  for (SymbolIndex arg : args) ctx.param_symbols.insert(arg);

  Function& function = ctx.functions.emplace_back();
  function.def_node = def;
  function.scope = body;
  function.args = std::move(args);
  function.is_vararg = is_vararg;
  if (secret_guard) {
    core::SecretMeta meta;
    meta.guard = std::move(*secret_guard);
    function.secret = core::SecretMetaBox(std::move(meta));
  }
  if (inferred_guard) function.inferred_guard = std::move(*inferred_guard);
  ctx.scope_ranges.push_back(ScopeRange{range.start, range.end, body});
  return body;
}

}  // namespace orvane::engine::analysis::ir
