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

  Function function;
  function.def_node = def;
  for (SyntaxElement e : params->children()) {
    if (e.is_token() && e.kind() == SyntaxKind::ParameterVarArgs) {
      function.is_vararg = true;
      break;
    }
  }

  const ScopeIndex body = ctx.open_scope(scope, false);
  function.scope = body;
  ctx.ir_state.scope_start_offsets.insert_or_assign(body, range.start);

  const NarrowingHooks& hooks = narrowing_hooks(ctx);
  if (std::optional<ForwardingCall> forwarding = hooks.forwarding_call_of(node, method)) {
    if (std::optional<core::SecretGuard> guard = hooks.function_guard_binding(ctx, *forwarding, scope)) {
      core::SecretMeta meta;
      meta.guard = std::move(*guard);
      function.secret = core::SecretMetaBox(std::move(meta));
    }
  }
  if (std::optional<core::InferredGuard> guard = hooks.infer_function_guard(node, method))
    function.inferred_guard = std::move(*guard);

  auto declare = [&](std::string name, TextSize name_start) {
    const SymbolIndex symbol = declare_symbol(ctx, SymbolName::name(std::move(name)), body, def).first;
    if (!function.args.empty()) {
      const auto repeats = static_cast<std::uint64_t>(std::count(function.args.begin(), function.args.end(), symbol));
      if (repeats != 0) ctx.ir_state.duplicate_parameters.insert_or_assign(name_start, repeats);
    }
    function.args.push_back(symbol);
  };
  if (method) declare("self", range.start);
  for (SyntaxElement e : params->children()) {
    if (!e.is_token() || e.kind() != SyntaxKind::Parameter) continue;
    const syntax::SyntaxToken token = e.as_token();
    declare(std::string(token.text()), token.text_range().start);
  }
  for (SymbolIndex arg : function.args) ctx.param_symbols.insert(arg);

  ctx.functions.push_back(std::move(function));
  ctx.scope_ranges.push_back(ScopeRange{range.start, range.end, body});
  return body;
}

}  // namespace orvane::engine::analysis::ir
