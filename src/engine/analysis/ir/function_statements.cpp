// Function definition statements: local, global, dotted and method names.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lower_access.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/statement_handlers.hpp"
#include "engine/analysis/ir/static_value_tables.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::analysis::ir {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

std::optional<SyntaxNode> variable_node(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children()) {
    if (!child.is_node()) continue;
    const SyntaxKind kind = child.kind();
    if (kind == SyntaxKind::NameRef || kind == SyntaxKind::DotAccess || kind == SyntaxKind::MethodCall ||
        kind == SyntaxKind::BracketAccess)
      return child.as_node();
  }
  return std::nullopt;
}

std::optional<std::uint8_t> hierarchy_kind(const AnalysisData& data, TableIndex table, std::string_view name) {
  IdSet<TableIndex> visited;
  return field_visibility_in_hierarchy(data, table, name, visited);
}

struct FunctionStatement {
  StatementSite& site;
  AnalysisContext& ctx;
  SyntaxNode node;
  DefNode def;

  ScopeIndex scope() const { return site.scope; }

  FunctionIndex lower(bool method, ScopeIndex& body) {
    body = lower_function_definition(ctx, node, scope(), method);
    return FunctionIndex(ctx.functions.size() - 1);
  }

  void push_body(FunctionIndex function, ScopeIndex body, std::optional<TableIndex> method_owner) {
    if (const std::optional<SyntaxNode> block = node.block())
      site.walk.push_frame(function, method_owner, *block, body, false);
  }

  // `local function f`, `function f`: the name is bound before the body is lowered.
  void plain(SymbolIndex symbol) {
    ScopeIndex body;
    const FunctionIndex function = lower(false, body);
    apply_function_annotations(ctx, function, node, std::nullopt);
    const ExprId value = ctx.push_expr(Expr::FunctionLiteral{function});
    set_last_version_def(ctx.symbols, symbol, value);
    push_body(function, body, std::nullopt);
  }

  // The table of the path's root; `root`: what the root name looks up to at the statement
  // (the statement declares no name the lookup could meet before its body is walked).
  std::optional<TableIndex> root_table_of(const std::vector<std::string>& path, std::optional<SymbolIndex> root) {
    return name_table_id_in_file(ctx, root, path[0], scope(), true);
  }

  // The class a method's receiver path names, for `self` in its annotations.
  std::optional<std::string> owner_class(const std::vector<std::string>& path, std::optional<SymbolIndex> root) {
    std::optional<TableIndex> table = root_table_of(path, root);
    if (!table) return std::nullopt;
    std::optional<std::string> candidate;
    for (std::size_t k = 1;; ++k) {
      if (ctx.table(*table).name) candidate = ctx.table(*table).name;
      if (k + 1 >= path.size()) break;
      const FieldInfo* field = find_field(ctx, *table, path[k]);
      if (!field) break;
      candidate = field->ty ? table_type_class_name(ctx, *field->ty) : std::nullopt;
      table = expr_table_id(ctx, field->value_expr, false);
      if (!table) break;
    }
    return candidate;
  }

  // `self` reads the receiver path. Answers the reference to the root it starts from, and
  // sets `root_table` to the root's table.
  ExprId bind_self(SymbolIndex root, const std::vector<std::string>& path, FunctionIndex function,
                   std::optional<TableIndex>& root_table) {
    const ExprId root_reference = ctx.push_expr(Expr::SymbolRef{root, visible_version(ctx, root, scope())});
    ExprId receiver = root_reference;
    root_table = root_table_of(path, root);
    std::optional<TableIndex> table = root_table;
    for (std::size_t k = 1; k + 1 < path.size(); ++k) {
      const std::string& segment = path[k];
      if (table && (hierarchy_kind(ctx, *table, segment) || !find_field(ctx, *table, segment))) continue;
      receiver = ctx.push_expr(Expr::FieldAccess{receiver, segment, std::nullopt});
      const FieldInfo* field = table ? find_field(ctx, *table, segment) : nullptr;
      table = field ? expr_table_id(ctx, field->value_expr, false) : std::nullopt;
    }
    const std::vector<SymbolIndex>& args = ctx.function(function).args;
    if (!args.empty() && !args[0].is_global()) set_last_version_def(ctx.symbols, args[0], receiver);
    return root_reference;
  }

  // `self` of a method on a class stands for that class.
  void bind_self_class(const std::optional<std::string>& owner, FunctionIndex function) {
    if (!owner) return;
    const TableIndex* klass = ctx.classes.get(*owner);
    const std::vector<SymbolIndex>& args = ctx.function(function).args;
    if (klass && !args.empty()) ctx.ir.symbol_classes.insert_or_assign(args[0], *klass);
  }

  // The root's value and the first field name, for the nil test of the declaration's root.
  void record_name_root(ExprId root_reference, const SyntaxNode& variable) {
    std::optional<TextRange> first_field;
    bool after_separator = false;
    // The subtree's tokens, in pre-order, are one run of the token array.
    if (const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(variable)) {
      const syntax::TokenTable tokens = variable.tree().tokens();
      for (std::uint32_t i = span->first; i <= span->last; ++i) {
        const SyntaxKind kind = tokens.kind(i);
        if (kind == SyntaxKind::Dot || kind == SyntaxKind::Colon) after_separator = true;
        if (after_separator && kind == SyntaxKind::Name) {
          first_field = TextRange{tokens.start(i), tokens.end(i)};
          break;
        }
      }
    }
    if (first_field) ctx.ir.function_name_roots.push_back(FieldNameSite{root_reference, *first_field});
  }

  // The function becomes a field of the table its path leads to, or a pending record.
  // `known_root_table`: the root's table as bind_self found it, when it ran.
  void owner_field(const std::vector<std::string>& path, ExprId value, std::uint8_t declared_kind,
                   const SyntaxNode& variable, std::optional<SymbolIndex> root_symbol, bool is_method,
                   const std::optional<TableIndex>* known_root_table) {
    const std::optional<TableIndex> root_table =
        known_root_table ? *known_root_table : root_table_of(path, root_symbol);
    const TextRange target = node_range(variable);
    const TextRange range = node_range(node);
    if (!root_table) {
      if (path.size() != 2) return;
      ctx.ir_state.pending_root_fields.push_back(PendingRootField{
          path[0], path[1], std::nullopt, std::nullopt, std::nullopt, value, scope(),
          visible_version_by_name(ctx, path[0], scope()).value_or(0), site.index, target.start, target.end,
          range.start, range.end, false, is_method, false, site.function.has_value()});
      return;
    }
    TableIndex table = *root_table;
    std::optional<std::uint8_t> kind;
    for (std::size_t k = 1; k + 1 < path.size(); ++k) {
      if (const std::optional<std::uint8_t> reported = hierarchy_kind(ctx, table, path[k])) {
        kind = reported;
        continue;
      }
      const FieldInfo* field = find_field(ctx, table, path[k]);
      if (!field) return;
      std::optional<TableIndex> next = expr_table_id(ctx, field->value_expr, false);
      if (!next && k + 2 == path.size() && !field->ty && !field->value_expr.is_global())
        next = table_for_static_value(ctx, field->value_expr);
      if (!next) return;
      table = *next;
    }
    const std::string& last = path.back();
    const FieldInfo* existing = find_field(ctx, table, last);
    const bool existed = existing != nullptr;
    const bool typed = existing && existing->ty;
    const bool optional = existing && existing->optional;
    FieldInfo field;
    field.value_expr = value;
    field.name_range = target;
    field.visibility = kind.value_or(declared_kind);
    if (table.is_global())
      set_overlay_field(ctx, table, last, std::move(field));
    else
      ctx.table_mut(table).fields.insert_or_assign(last, std::move(field));
    ctx.ir.field_assignments.push_back(FieldAssignment{root_symbol, path[0], last, table, value, scope(), site.index,
                                                       target.start, target.end, range.start, range.end, existed,
                                                       typed, optional, false, site.function.has_value(), 1});
    ctx.ir.field_writes.push_back(FieldWrite{path[0], last, table, scope(), 0, target, path[0], value, true});
  }

  // A method named like a constructor (of its table, a parent, the stubs or any file
  // table) is walked with its table as the method owner.
  std::optional<TableIndex> method_owner(const std::vector<std::string>& path, std::optional<SymbolIndex> root,
                                         FunctionIndex function) {
    const std::optional<TableIndex> owner = root_table_of(path, root);
    if (!owner) return std::nullopt;
    const std::string& name = path.back();
    if (ctx.function(function).constructor) {
      if (!owner->is_global()) {
        ctx.table_mut(*owner).declared_name_set.insert(name);
        site.walk.constructor_names.add(name);
      }
      return owner;
    }
    const TableInfo& info = ctx.table(*owner);
    bool found = info.declared_name_set.contains(name);
    for (std::size_t i = 0; !found && i < info.parents.size(); ++i)
      found = ctx.table(info.parents[i]).declared_name_set.contains(name);
    found = found || ctx.store().constructor_method_names.contains(name) ||
            site.walk.constructor_names.contains(ctx, name);
    if (!found) return std::nullopt;
    ctx.ir.constructor_methods.insert(function);
    return owner;
  }

  // `g_dropped`: the path lost its leading `_G`.
  void dotted(std::vector<std::string> path, const SyntaxNode& variable, bool g_dropped) {
    const bool is_method = variable.is_method_syntax() || node.is_method_syntax();
    // The same block the annotations below apply: parsed once for both.
    const std::shared_ptr<const annotations::AnnotationBlock> docs = function_doc_block(ctx, node);
    const std::uint8_t declared_kind = docs ? docs->visibility : 0;
    ScopeIndex body;
    const FunctionIndex function = lower(is_method, body);
    const std::optional<SymbolIndex> root = lookup_name(ctx, SymbolNameRef::name(path[0]), scope());
    std::optional<std::string> owner = is_method ? owner_class(path, root) : std::nullopt;
    apply_function_annotations(ctx, function, node,
                               owner ? std::optional<std::string_view>(*owner) : std::nullopt);
    const ExprId value = ctx.push_expr(Expr::FunctionLiteral{function});
    if (g_dropped)
      record_target_name_position(ctx, variable, value, false);
    else
      record_target_name_position(ctx, variable, path, value, false);
    // What bind_self finds of the root's table holds for the field below: nothing between
    // changes the root's versions or the tables its source leads through.
    std::optional<TableIndex> root_table;
    bool root_table_known = false;
    if (root) {
      ctx.ir_state.function_root_symbols.insert(*root);
      // Defining a function on a file's table reads that table: its local is in use.
      if (!root->is_global()) ctx.referenced_symbols.insert(*root);
      // A method's `self` already reads the root; other names get their own reference.
      root_table_known = is_method;
      const ExprId root_reference =
          is_method ? bind_self(*root, path, function, root_table)
                    : ctx.push_expr(Expr::SymbolRef{*root, visible_version(ctx, *root, scope())});
      record_name_root(root_reference, variable);
    }
    if (is_method) bind_self_class(owner, function);
    owner_field(path, value, declared_kind, variable, root, is_method, root_table_known ? &root_table : nullptr);
    push_body(function, body, is_method ? method_owner(path, root, function) : std::nullopt);
  }

  void run() {
    if (!variable_node(node)) {
      const std::optional<std::string> name = node.name_text();
      if (!name) return;
      if (node.child_token_of_kind(SyntaxKind::LocalKeyword))
        return plain(declare_symbol(ctx, SymbolName::name(*name), scope(), def).first);
      return plain(declare_symbol_version(ctx, SymbolName::name(*name), scope(), def, false));
    }
    const SyntaxNode variable = *variable_node(node);
    // Room for the common `a.b` and `a:b` from the start: one allocation instead of two.
    std::vector<std::string> path;
    path.reserve(2);
    variable.static_path_segments(path);
    if (path.empty()) return;
    bool g_dropped = false;
    if (path.size() >= 2 && path[0] == "_G" && scope_resolves_g_to_stub(ctx, scope())) {
      path.erase(path.begin());
      g_dropped = true;
      ctx.ir_state.g_defined_names.insert(path[0]);
    }
    if (path.size() == 1)
      return plain(declare_symbol_version(ctx, SymbolName::name(path[0]), scope(), def, false));
    dotted(std::move(path), variable, g_dropped);
  }
};

}  // namespace

void handle_function_statement(StatementSite& site) {
  const SyntaxNode node = site.statement.node();
  FunctionStatement{site, site.ctx, node, def_node_of(node)}.run();
}

}  // namespace orvane::engine::analysis::ir
