// Test helper standing in for the statement handlers still to come.
#include "stand_in_handlers.hpp"

#include <utility>

#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis::testing {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Supplies small statement handlers so that walk tests can run whole snippets. Each handler takes
// one statement site and works on its shared context: it lowers the values or the call, then
// declares symbols or versions and ties the values to them by position. A local function is only
// declared and set up here, and its body goes back to the walk as a new frame. One function puts
// the handlers into the default step table, another wraps any such table so that the order of work
// can be read from a log.
std::vector<AstExpr> values_of(const SyntaxNode& statement) {
  const std::optional<SyntaxNode> list = statement.call_arguments();
  return list ? list->child_expressions() : std::vector<AstExpr>{};
}

}  // namespace

void stand_in_local(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  std::vector<std::optional<ExprId>> values;
  // Values are lowered before any name is declared, so in `local x = x` the right side still sees
  // the earlier `x`.
  for (const AstExpr& value : values_of(node)) values.push_back(ir::narrow_with_stack_growth(site.ctx, value, site.scope).value);
  const std::optional<SyntaxNode> names = node.name_list();
  if (!names) return;
  std::size_t i = 0;
  for (std::string& name : names->name_texts()) {
    const auto [symbol, version] = declare_symbol(site.ctx, SymbolName::name(std::move(name)), site.scope, ir::def_node_of(node));
    // In `local a, b = 1`, `a` gets the source and `b` is declared without one.
    if (i < values.size()) set_version_source(site.ctx.symbols, symbol, version, *values[i]);
    ++i;
  }
}

void stand_in_assignment(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  std::vector<ExprId> values;
  for (const AstExpr& value : values_of(node)) values.push_back(ir::narrow_with_stack_growth(site.ctx, value, site.scope).value);
  const std::optional<SyntaxNode> vars = node.variable_list();
  if (!vars) return;
  std::size_t i = 0;
  for (const SyntaxNode& target : vars->var_children()) {
    if (target.kind() != SyntaxKind::NameRef) continue;
    const SymbolIndex symbol = declare_symbol_version(site.ctx, SymbolName::name(*target.name_text()), site.scope,
                                                      ir::def_node_of(node), false);
    if (i < values.size()) set_last_version_def(site.ctx.symbols, symbol, values[i]);
    ++i;
  }
}

void stand_in_call(ir::StatementSite& site) {
  ir::lower_call_expression(site.ctx, site.statement.node(), site.scope, 0, true);
}

void stand_in_local_function(ir::StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  // Declared before the body is lowered or walked, so the function can call itself by name.
  if (const std::optional<std::string> name = node.name_text())
    declare_symbol(site.ctx, SymbolName::name(*name), site.scope, ir::def_node_of(node));
  const ScopeIndex body = ir::lower_function_definition(site.ctx, node, site.scope, false);
  // The function just lowered is taken to be the last in the list, so nothing may add another one
  // between these two lines.
  const FunctionIndex function(site.ctx.functions.size() - 1);
  if (const std::optional<SyntaxNode> block = node.block())
    site.walk.push_frame(function, site.method_owner, *block, body, false);
}

ir::WalkSteps stand_in_steps() {
  ir::WalkSteps steps = ir::default_walk_steps();
  using K = syntax::Statement::Kind;
  steps.handler(K::LocalAssign) = stand_in_local;
  steps.handler(K::Assign) = stand_in_assignment;
  steps.handler(K::Call) = stand_in_call;
  steps.handler(K::FunctionDefinition) = stand_in_local_function;
  return steps;
}

ir::WalkSteps recording(ir::WalkSteps steps, std::vector<std::string>& log) {
  for (ir::StatementHandler& handler : steps.statements) {
    // Copied before the slot is overwritten, and captured by value because `steps` is handed back
    // to the caller. `log` is captured by reference and must outlive the returned table.
    ir::StatementHandler inner = handler;
    handler = [&log, inner](ir::StatementSite& site) {
      const std::string_view text = site.statement.node().text();
      // `print("x")` is logged as "stmt print"; text with neither a line break nor a parenthesis
      // is kept whole.
      log.push_back("stmt " + std::string(text.substr(0, text.find_first_of("\n("))));
      // A kind without a handler is still logged.
      if (inner) inner(site);
    };
  }
  // Unlike the handlers above, the steps from here on replace what the table held, so they only
  // write to the log.
  steps.enter_function = [&log](AnalysisContext&, const ir::WalkState&, FunctionIndex f, const SyntaxNode&,
                                 ScopeIndex) {
    log.push_back("enter " + std::to_string(f.value()));
  };
  steps.merge_if_field_paths = [&log](AnalysisContext&, const ir::IfRecord& r) {
    log.push_back("paths " + std::to_string(r.scope.value()));
  };
  steps.after_if = [&log](AnalysisContext&, const ir::AfterIfRecord& r) {
    log.push_back("after-if " + std::to_string(r.scope.value()));
  };
  steps.join_if = [&log](AnalysisContext&, const ir::WalkState&, const ir::IfRecord& r) {
    log.push_back("join " + std::to_string(r.scope.value()));
  };
  steps.function_end = [&log](AnalysisContext&, FunctionIndex f, const SyntaxNode&, ScopeIndex) {
    log.push_back("end " + std::to_string(f.value()));
  };
  steps.after_walk = [&log](AnalysisContext&) { log.push_back("done"); };
  return steps;
}

Built walk_with_stand_ins(std::string_view source, StoreRef store) {
  // Static because the build gets only a pointer to the table; all calls share the one copy.
  static const ir::WalkSteps steps = stand_in_steps();
  return build(source, std::move(store), {}, {.walk = &steps});
}

}  // namespace orvane::engine::analysis::testing
