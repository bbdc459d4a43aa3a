// Local declaration statements: names, values, declared types and aliases.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/node_comments.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/ir/statement_values.hpp"
#include "engine/analysis/ir/target_expressions.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/node_reads.hpp"
#include "platform/invariant.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// Turns one `local` statement into declared symbols with values, types and aliases. The handler
// gathers the statement's docs and values once, then passes each name, left to right, through the
// same steps: lower the value, declare the symbol, attach the value, then apply aliases, types and
// guard flags. The order matters because the last value's lowered call is kept and supplies the
// names beyond the value list. Function literals take a separate path that declares the name
// first. Correlations between names are collected on the way and committed after the last one.
constexpr const char* LUA_TYPE_NAMES[] = {"nil", "boolean", "number", "string", "table", "function", "thread",
                                          "userdata"};

// `type(v)` with v a name that resolves: its symbol.
std::optional<SymbolIndex> type_call_subject(const AnalysisData& data, const AstExpr& value, ScopeIndex scope) {
  if (value.kind() != AstExpr::Kind::Call) return std::nullopt;
  const std::optional<SyntaxNode> callee = value.node().call_target();
  if (!callee || annotations::sole_path_segment(*callee) != "type") return std::nullopt;
  const std::optional<SyntaxNode> arguments = value.node().call_arguments();
  if (!arguments) return std::nullopt;
  const std::vector<AstExpr> args = arguments->child_expressions();
  // Only a bare name qualifies: `type(x)` has a subject, while `type(t.x)` and `type(x, y)` do
  // not.
  if (args.size() != 1 || args[0].node().kind() != syntax::SyntaxKind::NameRef) return std::nullopt;
  const std::optional<std::string> name = args[0].node().name_text();
  if (!name) return std::nullopt;
  return lookup_name(data, SymbolNameRef::name(*name), scope);
}

// The Lua type named by a string literal expression.
std::optional<std::string> lua_type_literal(const AstExpr& value) {
  if (value.kind() != AstExpr::Kind::Literal) return std::nullopt;
  const std::optional<std::string> raw = value.node().string_literal_text();
  if (!raw) return std::nullopt;
  // The quotes are removed before comparing, so the source text `"table"` matches the entry
  // `table`; a string outside the list gives nullopt and hence no alias.
  std::string text = annotations::unquote_literal_text(*raw);
  for (const char* name : LUA_TYPE_NAMES)
    if (text == name) return text;
  return std::nullopt;
}

// `local t = type(x)` and `local b = type(x) == "table"`.
void record_type_aliases(AnalysisContext& ctx, SymbolIndex symbol, const AstExpr& value, ScopeIndex scope) {
  if (const std::optional<SymbolIndex> subject = type_call_subject(ctx, value, scope)) {
    ctx.ir_state.type_of_aliases.insert_or_assign(symbol, *subject);
    return;
  }
  if (value.kind() != AstExpr::Kind::Binary) return;
  const std::optional<syntax::Operator> op = value.node().binary_operator();
  // An empty optional differs from both operators, so an unrecognised operator also returns here.
  if (op != syntax::Operator::Equal && op != syntax::Operator::NotEqual) return;
  const std::vector<AstExpr> operands = value.node().child_expressions();
  if (operands.size() != 2) return;
  // Both orders are tried, so `"table" == type(x)` is recorded like `type(x) == "table"`; `1 -
  // side` picks the opposite operand.
  for (std::size_t side = 0; side < 2; ++side) {
    const std::optional<SymbolIndex> subject = type_call_subject(ctx, operands[side], scope);
    if (!subject) continue;
    std::optional<std::string> type_name = lua_type_literal(operands[1 - side]);
    if (!type_name) continue;
    // The last member keeps the polarity: true for `==`, false for `~=`.
    ctx.ir_state.type_test_aliases.insert_or_assign(
        symbol, TypeTestAlias{std::move(*type_name), *subject, op == syntax::Operator::Equal});
    return;
  }
}

// The state shared by all names of one statement. It holds references to the site and context, so
// it must not outlive the handler call.
struct LocalStatement {
  StatementSite& site;
  AnalysisContext& ctx;
  SyntaxNode node;
  DefNode def;
  StatementDocs docs;
  StatementValues values;
  // Set when the last value is lowered, and read by value_of for names past the end of the list.
  std::optional<ExprId> call_base;
  Correlations correlations;
  bool file_level;

  // `local f = function() end`: the local is declared before the literal is lowered,
  // so the function's body sees it (unlike Lua, where it would see an outer `f`).
  void function_name(std::string name, const AstExpr& literal) {
    const SymbolIndex symbol = declare_symbol(ctx, SymbolName::name(std::move(name)), site.scope, def).first;
    const ScopeIndex body = lower_function_definition(ctx, literal.node(), site.scope, false);
    // Takes the newest function as the one just lowered, so nothing that adds a function may come
    // between these two lines.
    const FunctionIndex function(ctx.functions.size() - 1);
    apply_function_annotations(ctx, function, node, std::nullopt);
    const ExprId value = ctx.push_expr(Expr::FunctionLiteral{function});
    set_last_version_def(ctx.symbols, symbol, value);
    // The body is not walked here: its block goes to the walk as a new frame. A literal without a
    // block pushes none.
    if (const std::optional<SyntaxNode> block = literal.node().block())
      site.walk.push_frame(function, std::nullopt, *block, body, false);
  }

  // Gives the value for the name at position i, or nullopt when the statement supplies none. In
  // `local a, b, c = f()` there is one value, so `a` gets the lowered call, `b` asks for result
  // index 1 and `c` for 2.
  std::optional<ExprId> value_of(std::size_t i) {
    const std::size_t m = values.size();
    if (i < m) {
      // Position 1 is handled at any level and position 2 only at file level; other positions go
      // on to the ordinary lowering.
      if (const std::optional<std::uint64_t> n = select_vararg_position(values[i])) {
        if (*n == 1) return ctx.push_expr(Expr::VarargValue{0, file_level});
        if (*n == 2 && file_level) return ctx.push_expr(Expr::TableConstructor{new_addon_namespace_table(ctx)});
      }
      const NarrowedExpr lowered = narrow_with_stack_growth(ctx, values[i], site.scope);
      // Only the last value can spread over further names, so only its call is remembered, or its
      // plain value when the lowering reports no call.
      if (i + 1 == m) call_base = lowered.call.value_or(lowered.value);
      return lowered.value;
    }
    if (m == 0) return std::nullopt;
    // No underflow is possible, as i is at least m here; the first name past the list gets 1.
    const std::uint64_t k = i - m + 1;
    const AstExpr& last = values.back();
    if (last.kind() == AstExpr::Kind::VarArgs) return further_vararg_value(ctx, k, file_level, site.scope);
    // Other expressions yield a single value, so `b` in `local a, b = 1` has none.
    if (last.kind() != AstExpr::Kind::Call) return std::nullopt;
    // Reuses the call already lowered and changes only the result index; the syntax is lowered
    // again only if no such copy can be made.
    if (call_base)
      if (const std::optional<ExprId> copy = call_with_result_index(ctx, *call_base, k)) return copy;
    return lower_call_expression(ctx, last.node(), site.scope, k, false);
  }

  // Carries a fact from a path to the local that copies it: after `t.x` is known to be non-nil,
  // `local v = t.x` makes `v` non-nil in this scope too.
  void non_nil_from_path(SymbolIndex symbol, ExprId value) {
    const std::optional<SymbolPath> path = expr_symbol_path(ctx, value);
    if (!path || !ctx.facts.path_non_nil(ctx.scopes, path->root, path->names, site.scope)) return;
    ctx.facts.non_nil[site.scope].insert(model::SymbolTarget{symbol});
  }

  // Name 0's declared type: `---@type`, the class the statement declares, an inline
  // or trailing type, or a table the definition prescan made for the name.
  void first_name_types(SymbolIndex symbol, const std::string& name, std::optional<ExprId> value) {
    const annotations::AnnotationBlock& block = docs.block();
    if (block.declared_type) apply_local_type_annotation(ctx, symbol, *block.declared_type);
    if (const std::optional<TableIndex> class_table = statement_class_table(ctx, docs, node, site.tokens)) {
      // The merge runs before the local is pointed at the class constant below, so it still sees
      // the value the statement assigned.
      if (const std::optional<ExprId> source = ctx.last_version(symbol).source)
        merge_value_into_class(ctx, *class_table, *source);
      // An explicit `---@type` keeps priority: the value is still merged into the class, but the
      // local's own type stays as declared.
      if (!block.declared_type) {
        const ExprId constant = ctx.push_expr(Expr::Constant{core::ValueType::table(*class_table)});
        set_last_version_def(ctx.symbols, symbol, constant);
        if (values.empty() || !site.walk.type_comments || !annotations::annotation_type_of_comment(values[0].node()))
          ctx.ir.symbol_classes.insert_or_assign(symbol, *class_table);
      }
      return;
    }
    // A declared type ends the search, so inline types, trailing types and the prescan are not
    // consulted.
    if (block.declared_type) return;
    std::optional<annotations::AnnotationType> explicit_type;
    // The comment on the value comes first, then annotations inside a table constructor, and the
    // trailing type only if both gave nothing.
    if (!values.empty() && site.walk.type_comments) {
      explicit_type = annotations::annotation_type_of_comment(values[0].node());
      if (!explicit_type && values[0].kind() == AstExpr::Kind::TableConstructor)
        explicit_type = find_child_annotation_nodes(values[0].node());
    }
    if (!explicit_type && !docs.trailing.empty()) explicit_type = docs.trailing[0];
    if (explicit_type) apply_local_type_annotation(ctx, symbol, *explicit_type);
    prescanned_table(symbol, name, value);
  }

  // Matches by name text alone and makes the prescanned table the local's value, even after an
  // explicit type was applied.
  void prescanned_table(SymbolIndex symbol, const std::string& name, std::optional<ExprId> value) {
    if (ctx.class_variables.empty()) return;
    const auto it = ctx.class_variables.find(name);
    if (it == ctx.class_variables.end()) return;
    const TableIndex table = it->second;
    if (!table.is_global() && value)
      if (const auto* call = ctx.expr(*value).as<Expr::Call>()) {
        // Covers a table passed through a call: in `local M = setmetatable({a = 1}, mt)` the field
        // `a` is added to the prescanned table for `M`.
        const std::vector<ExprId> args(call->args.begin(), call->args.end());
        for (ExprId arg : args) {
          const auto* constructor = ctx.expr(arg).as<Expr::TableConstructor>();
          if (!constructor || constructor->table == table) continue;
          // Works on a copy, so no reference into the source table is held while the other table
          // is being modified.
          const FieldMap fields = ctx.table(constructor->table).fields;
          // Fields the prescan already typed keep their records.
          for (const auto& [field_name, field] : fields) ctx.table_mut(table).fields.try_emplace(field_name, field);
        }
      }
    const ExprId constant = ctx.push_expr(Expr::Constant{core::ValueType::table(table)});
    set_last_version_def(ctx.symbols, symbol, constant);
  }

  // Further names take their position's `---@type`, else the trailing type; true when one applied.
  bool further_name_type(SymbolIndex symbol, std::size_t i) {
    // With a `---@type` present the trailing types are ignored, even when it has no entry for this
    // position. Otherwise the name at index 1 takes trailing[1].
    const annotations::AnnotationType* type = nullptr;
    if (docs.block().declared_type)
      type = docs.declared_type_at(i);
    else if (i < docs.trailing.size())
      type = &docs.trailing[i];
    if (!type) return false;
    apply_local_type_annotation(ctx, symbol, *type);
    return true;
  }

  void name(std::size_t i, std::string text) {
    const std::optional<AstExpr> syntax_value = i < values.size() ? std::optional(values[i]) : std::nullopt;
    if (syntax_value && syntax_value->kind() == AstExpr::Kind::FunctionDefinition) {
      function_name(std::move(text), *syntax_value);
      return;
    }
    // Lowered before the declaration, so in `local x = x` the right-hand `x` is the outer one.
    const std::optional<ExprId> value = value_of(i);
    const SymbolIndex symbol = declare_symbol(ctx, SymbolName::name(text), site.scope, def).first;
    const NarrowingHooks& hooks = narrowing_hooks(ctx);
    hooks.record_assignment_aliases(ctx, symbol, text, syntax_value, site.scope, true);
    if (value) {
      set_last_version_def(ctx.symbols, symbol, *value);
      non_nil_from_path(symbol, *value);
      // Notes the name that takes the last value and those after it: for `local a, ok, v = 1, f()`
      // that is `ok` and `v`, but not `a`.
      if (i + 1 >= values.size()) correlations.note(ctx, *value, symbol);
    }
    if (syntax_value) record_type_aliases(ctx, symbol, *syntax_value, site.scope);
    bool per_name_type = false;
    if (i == 0)
      first_name_types(symbol, text, value);
    else
      per_name_type = further_name_type(symbol, i);
    std::uint8_t callee_byte = 0;
    if (syntax_value && syntax_value->kind() == AstExpr::Kind::Call)
      callee_byte = hooks.callee_flavor_guard(ctx, syntax_value->node(), site.scope).value_or(0);
    // A type of the name's own suppresses the guard flag from the statement's docs; the first name
    // always takes that flag.
    const std::uint8_t guard = per_name_type ? 0 : docs.guard_flag();
    const std::uint8_t current = ctx.symbol(symbol).flag_a;
    const std::uint8_t byte = hooks.find_flavor_guard(ctx, symbol, current, guard, syntax_value, callee_byte);
    ctx.symbol_mut(symbol).flag_a = byte;
    hooks.record_condition_secret_context(ctx, symbol, site.scope, syntax_value);
  }
};

}  // namespace

void handle_local_statement(StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  const std::optional<SyntaxNode> names = node.name_list();
  // The names are read through this optional below, so a statement without a list must stop here.
  if (!names) platform::invariant_stop("LocalAssign should have a name_list");
  // Initialised by position, so the order must match the fields: the bare nullopt is call_base and
  // the empty braces are correlations.
  LocalStatement statement{site,
                           site.ctx,
                           node,
                           def_node_of(node),
                           statement_docs(node, site.tokens, site.walk.type_comments),
                           StatementValues(node),
                           std::nullopt,
                           {},
                           !site.function.has_value()};
  // A single trailing type only describes a declaration without values.
  if (statement.docs.trailing.size() < 2 && !statement.values.empty()) statement.docs.trailing.clear();
  // The names are read in place from the list's Name tokens.
  std::size_t i = 0;
  // Only direct Name tokens advance the index, so commas do not shift names against their values.
  for (const syntax::SyntaxElement child : names->children())
    if (child.is_token() && child.kind() == syntax::SyntaxKind::Name)
      statement.name(i++, std::string(child.as_token().text()));
  // Must follow the loop, since each name may still add a note.
  statement.correlations.commit(site.ctx);
}

}  // namespace orvane::engine::analysis::ir
