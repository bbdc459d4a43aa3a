// Test helper standing in for the function statement, return and if handlers.
#include "function_stand_ins.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/versions.hpp"
#include "stand_in_handlers.hpp"

namespace orvane::engine::analysis::testing {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

void stand_in_function_statement(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  std::optional<std::string> owner;
  bool method = false;
  // A dotted name declares no local symbol. Only the colon form passes on an owner, so `function
  // T.m()` is lowered as a plain function without one.
  if (const std::optional<SyntaxNode> dotted = node.child_node_of_kind(SyntaxKind::DotAccess)) {
    method = dotted->text().find(':') != std::string_view::npos;
    if (method) owner = dotted->name_text();
  } else if (const std::optional<std::string> name = node.name_text()) {
    declare_symbol(site.ctx, SymbolName::name(*name), site.scope, ir::def_node_of(node));
  }
  const ScopeIndex body = ir::lower_function_definition(site.ctx, node, site.scope, method);
  // Lowering the definition has just appended its record, so the last index is this function. It
  // must be taken before another function is added.
  const FunctionIndex function(site.ctx.functions.size() - 1);
  ir::apply_function_annotations(site.ctx, function, node, owner ? std::optional<std::string_view>(*owner) : std::nullopt);
  // The body is only queued here. By the time its statements are walked, the annotations and the
  // declared return slots are in place.
  if (const std::optional<SyntaxNode> block = node.block())
    site.walk.push_frame(function, site.method_owner, *block, body, false);
}

void stand_in_return(ir::StatementSite& site) {
  if (!site.function) return;
  const SyntaxNode node = site.statement.node();
  const std::optional<SyntaxNode> list = node.call_arguments();
  // A bare `return` has no value list and declares no slot.
  if (!list) return;
  std::uint64_t position = 0;
  for (const AstExpr& value : list->child_expressions()) {
    const ExprId id = ir::narrow_with_stack_growth(site.ctx, value, site.scope).value;
    const SymbolIndex slot =
        declare_symbol(site.ctx, SymbolName::function_ret(*site.function, position++), site.scope, ir::def_node_of(node)).first;
    // The value is lowered before its slot is declared, and the declaration's newest version then
    // receives it as its source.
    set_last_version_def(site.ctx.symbols, slot, id);
    std::vector<SymbolIndex>& rets = site.ctx.function_mut(*site.function).rets;
    // A return in a scope that already has this slot adds a version to the same symbol, so the
    // index must not be listed twice. This happens when a declared `---@return` slot meets a
    // return directly in the body.
    if (std::find(rets.begin(), rets.end(), slot) == rets.end()) rets.push_back(slot);
  }
}

void stand_in_if(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  std::vector<SyntaxNode> blocks;
  for (const SyntaxNode& branch : node.if_branches())
    if (std::optional<SyntaxNode> block = branch.block()) blocks.push_back(*block);
  if (std::optional<SyntaxNode> otherwise = node.else_branch())
    if (std::optional<SyntaxNode> block = otherwise->block()) blocks.push_back(*block);
  // The blocks are pushed last to first, so that with frames taken from the top the first branch
  // is walked first. The scopes are opened in that same reverse order.
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
    site.walk.push_frame(site.function, site.method_owner, *it, site.ctx.open_scope(site.scope, false), true);
}

const ir::WalkSteps& function_steps() {
  static const ir::WalkSteps steps = [] {
    ir::WalkSteps s = stand_in_steps();
    using K = syntax::Statement::Kind;
    s.handler(K::FunctionDefinition) = stand_in_function_statement;
    s.handler(K::Return) = stand_in_return;
    s.handler(K::If) = stand_in_if;
    return s;
  }();
  return steps;
}

Built build_functions(std::string_view source, ir::AnalysisOptions options,
                      std::shared_ptr<const ir::NarrowingHooks> hooks) {
  return build(source, TestStoreBuilder().build(), std::move(options),
               {.narrowing = std::move(hooks), .walk = &function_steps()});
}

FunctionIndex function_named(const AnalysisContext& ctx, std::string_view head) {
  const std::string_view text = ctx.tree->source();
  for (std::size_t i = 0; i < ctx.functions.size(); ++i) {
    const DefNode& def = ctx.functions[i].def_node;
    std::string_view at = text.substr(def.start, def.end - def.start);
    // The six characters of "local " are dropped, so one head finds both the local and the global
    // form.
    if (at.starts_with("local ")) at.remove_prefix(6);
    if (at.starts_with(head)) return FunctionIndex(i);
  }
  // The failure is recorded without stopping the test, and the caller goes on with function 0.
  ADD_FAILURE() << "no function " << head;
  return FunctionIndex(0);
}

}  // namespace orvane::engine::analysis::testing
