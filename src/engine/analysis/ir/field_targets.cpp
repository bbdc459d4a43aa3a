// Assignments to fields and dynamic keys: `t[k] = v`, and the field-path targets
// `a.b = v`, `a.b.c = v`, `a["b"] = v` with function values, further call results,
// records for type resolution and the path facts the write changes.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/ir/assignment_targets.hpp"
#include "engine/analysis/ir/function_annotations.hpp"
#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/ir/overlay_fields.hpp"
#include "engine/analysis/ir/path_fact_keys.hpp"
#include "engine/analysis/ir/target_expressions.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "syntax/significant_tokens.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Lowers an assignment to a field path or a computed key into IR expressions and leaves records
// for later resolution on the context. assign_field_target wraps one target in a FieldTarget and
// calls run, while assign_dynamic_key handles a computed key on its own. run looks the root up
// once, records its reference, then takes either the typed container route, which ends there, or
// lowers a value and passes it to finish. finish must come last, because it replaces facts about
// the path with the value just lowered. The optional call_base travels by reference through the
// value lowering, and further_result numbers extra call results from it.
std::optional<SyntaxNode> first_child_node(const SyntaxNode& node) {
  for (const syntax::SyntaxElement child : node.children())
    if (child.is_node()) return child.as_node();
  return std::nullopt;
}

// The first child node after the base that is an expression (a bracket's key).
std::optional<AstExpr> key_expression(const SyntaxNode& target) {
  // Tokens such as the brackets are skipped and the first node is taken as the base, so in `t[k]`
  // the nodes are `t` and then `k`. The second node settles the result even when the cast yields
  // nothing; no later child is tried.
  bool after_base = false;
  for (const syntax::SyntaxElement child : target.children()) {
    if (!child.is_node()) continue;
    if (!after_base) {
      after_base = true;
      continue;
    }
    return AstExpr::cast(child.as_node());
  }
  return std::nullopt;
}

// Drops the root and the last name: `a.b.c` gives just `b`, and `a.b` gives an empty span. It
// expects at least two names. The span points into `path`, so a record that outlives the target
// has to copy the names.
std::span<const std::string> middle_names(const std::vector<std::string>& path) {
  return std::span<const std::string>(path).subspan(1, path.size() - 2);
}

// Works on one target of one assignment. It holds only references, so it must not outlive the
// statement's records; assign_field_target uses it as a temporary.
struct FieldTarget {
  const AssignmentContext& assignment;
  const TargetRecord& target;
  AnalysisContext& ctx;
  std::optional<ExprId>& call_base;

  ScopeIndex scope() const { return assignment.site.scope; }
  const std::string& root() const { return target.path.front(); }
  const std::string& last() const { return target.path.back(); }
  // Looks at the outermost access only: `a.b["c"]` counts as a bracket target, `a["b"].c` does
  // not.
  bool bracket() const { return target.target.kind() == SyntaxKind::BracketAccess; }

  // The root's reference, its version at the first name, and the first field name's site.
  void root_reference(std::optional<SymbolIndex> symbol) {
    if (!symbol) return;
    ctx.referenced_symbols.insert(*symbol);
    // One version number serves both the reference expression and the name's offset entry, so the
    // two agree on which value of the root is meant.
    const std::uint64_t version = visible_version(ctx, *symbol, scope());
    const ExprId reference = ctx.push_expr(Expr::SymbolRef{*symbol, version});
    // The subtree's tokens are one run of the token array in pre-order: its first Name
    // token is the first of that run.
    if (const std::optional<syntax::TokenSpan> span = syntax::subtree_token_span(target.target)) {
      const syntax::TokenTable tokens = target.target.tree().tokens();
      // The span's `last` is inclusive, hence `<=`. The loop stops at the first Name, which in
      // `a.b.c` is `a`.
      for (std::uint32_t i = span->first; i <= span->last; ++i) {
        if (tokens.kind(i) != SyntaxKind::Name) continue;
        // An entry already recorded at this offset is kept, so an earlier lowering of the same
        // name is not overwritten.
        ctx.name_offset_versions.assign_if_absent(tokens.start(i), version);
        break;
      }
    }
    // Only tokens directly under the target node are read, and only a name after a dot counts. A
    // target such as `a["b"]` therefore records no site here.
    bool after_dot = false;
    for (const syntax::SyntaxElement child : target.target.children()) {
      if (!child.is_token()) continue;
      if (child.kind() == SyntaxKind::Dot) after_dot = true;
      if (after_dot && child.kind() == SyntaxKind::Name) {
        ctx.ir_state.field_name_sites.push_back(FieldNameSite{reference, *child.text_range()});
        break;
      }
    }
  }

  // `a.b[k] = v` into a table with declared key or value types that has no such field.
  bool typed_container() {
    // A target without a `[` in its text has no bracket access to look at.
    if (target.target.text().find('[') == std::string_view::npos) return false;
    // A key that is not a string settles the matter at once, whatever the table declares, since
    // there is no field name to check.
    if (target.target.has_non_string_bracket_key()) return true;
    if (!bracket()) return false;
    std::optional<TableIndex> table = name_table_id(ctx, root(), scope());
    if (!table) return false;
    // Steps through one table per middle name. For `a.b["c"]` it finds `b` in the table of `a`,
    // moves to the table of that field's value and checks `c` there. A step that finds no field or
    // no table answers false, and run goes on with an ordinary field write. With two names the
    // loop is empty and the root's own table is checked.
    for (const std::string& name : middle_names(target.path)) {
      const FieldInfo* field = find_field(ctx, *table, name);
      if (!field) return false;
      table = expr_table_id(ctx, field->value_expr, false);
      if (!table) return false;
    }
    const TableInfo& info = ctx.table(*table);
    if (!info.key_type && !info.value_type) return false;
    // A field already known under this name wins over the declared key and value types, so the
    // write is then handled as a field write.
    return !info.fields.contains(last());
  }

  // Takes the place of finish, which run does not reach on this route. No fact is recorded for the
  // path and no further call result is requested; a target without a value leaves just its path
  // and its lowered target.
  void write_typed_container() {
    ctx.ir_state.assigned_field_paths.push_back(AssignedFieldPath{target.path, scope()});
    if (target.value) {
      const ExprId value = lower_target_value(ctx, target, *target.value, scope(), call_base);
      // The key belongs to the outermost access only. In `a[1].b` the last step is a field, so
      // there is no container key to pair with the value.
      if (bracket()) write_container_key(value);
    }
    lower_static_path_target(ctx, target.target, target.path, scope());
  }

  // Reuses the expression the key was already lowered to, found by its source range, instead of
  // lowering the key again. If the key, its site or the receiver cannot be found, no write is
  // recorded.
  void write_container_key(ExprId value) {
    const std::optional<AstExpr> key = key_expression(target.target);
    if (!key) return;
    const std::optional<TextRange> range = key->node().text_range();
    std::optional<ExprId> key_expr;
    // Searched from the newest site back, so a key lowered more than once gives its latest
    // expression.
    for (auto it = ctx.index_key_sites.rbegin(); it != ctx.index_key_sites.rend(); ++it)
      if (range && it->start == range->start && it->end == range->end) {
        key_expr = it->expr;
        break;
      }
    if (!key_expr) return;
    const std::optional<SyntaxNode> base = first_child_node(target.target);
    if (!base) return;
    // The receiver is the base without the key: for `a.b[k]` it is the expression of `a.b`.
    if (const std::optional<ExprId> receiver = lower_target_path(ctx, *base, scope()))
      ctx.ir_state.dynamic_key_writes.push_back(DynamicKeyWrite{*receiver, *key_expr, value});
  }

  // `M.f = function() end`: the field takes the literal, queued for its owner table.
  ExprId function_value(const AstExpr& literal, std::optional<SymbolIndex> symbol) {
    // Only the definition is lowered at this point. The body is queued as a frame at the end,
    // after the annotations are on the record, so the walk meets parameters that already have
    // their declared types.
    const ScopeIndex body = lower_function_definition(ctx, literal.node(), scope(), false);
    // Relies on the literal's record being the last one in `functions`. Adding another function
    // between these two lines would bind the annotations and the value to the wrong record.
    const FunctionIndex function(ctx.functions.size() - 1);
    // The doc block is read from the statement, not from the literal. No owner class is passed, so
    // generics of a class are not merged in.
    apply_function_annotations(ctx, function, assignment.statement, std::nullopt);
    const ExprId value = ctx.push_expr(Expr::FunctionLiteral{function});
    record_three_segment_path(ctx, target.target, target.path, value, scope());
    // `symbol` is the root's lookup at the statement: lowering the literal declares no name there.
    const std::optional<TableIndex> owner = name_table_id_in_file(ctx, symbol, root(), scope(), true);
    const TextRange target_range = node_range(target.target);
    const TextRange literal_range = node_range(literal.node());
    const std::size_t p = target.path.size();
    if (p == 2 && owner) {
      const FieldInfo* existing = find_field(ctx, *owner, last());
      // These flags are copied before the field is replaced below, because `existing` points at
      // the record about to be overwritten. The new record starts without the old declared type;
      // the flags in the field assignment are what remains of it.
      const bool existed = existing != nullptr;
      const bool typed = existing && existing->ty;
      const bool optional = existing && existing->optional;
      FieldInfo field;
      field.value_expr = value;
      field.name_range = target_range;
      if (owner->is_global())
        set_overlay_field(ctx, *owner, last(), std::move(field));
      else
        ctx.table_mut(*owner).fields.insert_or_assign(last(), std::move(field));
      // An absent method owner compares unequal to a table, so the flag is set only when the
      // enclosing method belongs to this same table.
      const std::optional<TableIndex> method_owner = assignment.site.method_owner;
      record_field_write(ctx, root(), last(), *owner, scope(), target_range, root(), value);
      ctx.ir.field_assignments.push_back(FieldAssignment{
          symbol, root(), last(), *owner, value, scope(), assignment.site.index, target_range.start, target_range.end,
          literal_range.start, literal_range.end, existed, typed, optional, method_owner == *owner,
          assignment.in_function, 1});
    } else if (p == 2) {
      // The root has no known table yet, so the write is queued with the root's visible version,
      // or 0 when the name has none.
      const std::uint64_t version = visible_version_by_name(ctx, root(), scope()).value_or(0);
      ctx.ir_state.pending_root_fields.push_back(PendingRootField{
          root(), last(), std::nullopt, std::nullopt, std::nullopt, value, scope(), version, assignment.site.index,
          target_range.start, target_range.end, literal_range.start, literal_range.end, false, true, bracket(),
          assignment.in_function});
    } else {
      // With three or more names the owner has to be reached through the middle ones. They are
      // copied into the record because the span borrows from the target's path.
      const std::span<const std::string> middle = middle_names(target.path);
      ctx.ir_state.pending_path_fields.push_back(PendingPathField{
          root(), {middle.begin(), middle.end()}, last(), value, scope(), bracket()});
    }
    if (const std::optional<SyntaxNode> block = literal.node().block())
      assignment.site.walk.push_frame(function, std::nullopt, *block, body, false);
    return value;
  }

  // A target past the values: a further result of the final call, typed by its position.
  std::optional<ExprId> further_result() {
    // With m values the call sits at index m - 1, so `index - m + 1` counts from it. In `t.a, t.b,
    // t.c = 1, f()` m is 2, and `t.c` at index 2 asks for result 1, the one after the call's
    // first. A last value that is not a call supplies nothing further.
    const std::size_t m = target.values.size();
    if (m == 0 || target.values.back().kind() != AstExpr::Kind::Call || !call_base) return std::nullopt;
    const std::optional<ExprId> value = call_with_result_index(ctx, *call_base, target.index - m + 1);
    // Only a two-name path is typed from the docs; a longer one returns its value without touching
    // a field.
    if (!value || target.path.size() > 2) return value;
    const std::optional<TableIndex> table = name_table_id(ctx, root(), scope());
    if (table) type_further_result(*table, *value);
    return value;
  }

  void type_further_result(TableIndex table, ExprId value) {
    const std::size_t i = target.index;
    const StatementDocs& docs = assignment.docs;
    std::optional<annotations::AnnotationType> annotation;
    // A trailing annotation at the target's position comes first, and the statement's declared
    // type for that position is the fallback. With one trailing entry, target 1 uses the declared
    // type.
    if (i < docs.trailing.size())
      annotation = docs.trailing[i];
    else if (i >= 1 && docs.declared_type_at(i))
      annotation = *docs.declared_type_at(i);
    std::optional<core::ValueType> type;
    std::optional<std::string> text;
    if (annotation) {
      type = lower_declared_annotation(ctx, *annotation);
      // The text is kept only if the annotation could be lowered. The annotation itself is passed
      // on in either case.
      if (type) text = annotation->to_text();
    }
    const bool non_nil = annotation && annotation->kind() == annotations::AnnotationKind::NonNil;
    if (table.is_global()) {
      // A global table's field is only updated when the overlay already offers one to change.
      // Unlike the file's own tables below, none is created.
      if (FieldInfo* field = overlay_field_mut(ctx, table, last())) {
        field->other_exprs.push_back(value);
        merge_field_doc_info(*field, type, text, annotation, non_nil ? 1 : 0);
      }
      return;
    }
    TableInfo& info = ctx.table_mut(table);
    // A known field keeps its first value expression and gains this one as a further candidate.
    if (FieldInfo* field = info.fields.find(last())) {
      field->other_exprs.push_back(value);
      merge_field_doc_info(*field, type, text, annotation, non_nil ? 1 : 0);
      return;
    }
    FieldInfo field;
    field.value_expr = value;
    field.signature_text = text;
    field.annotation = annotation;
    field.ty = type;
    field.name_range = node_range(target.target);
    field.optional = non_nil;
    // Applies only to a field created here, through `self`, with a leading underscore and the
    // setting switched on. An existing field keeps its visibility.
    if (root() == "self" && last().starts_with('_') && ctx.implicit_protected_prefix)
      field.visibility = annotations::VISIBILITY_PROTECTED;
    info.fields.insert_or_assign(last(), std::move(field));
  }

  // The write ends facts about longer paths below the field; the field holds the value.
  void finish(std::optional<SymbolIndex> symbol, std::optional<ExprId> value) {
    const std::span<const std::string> fields = std::span<const std::string>(target.path).subspan(1);
    // Done even when there is no value, because the write still makes key lists that depend on
    // this path stale.
    if (symbol) forget_path_key_lists(*symbol, fields);
    if (!value) return;
    record_target_position(ctx, target, *value, value_has_declared_type(assignment, target.index, target.value));
    ctx.ir_state.assigned_field_paths.push_back(AssignedFieldPath{target.path, scope()});
    if (!symbol) return;
    const NarrowingHooks& hooks = narrowing_hooks(ctx);
    // For `a.b = v`, a fact about `a.b.c` described the old table. Such longer paths are set to
    // one shared unknown expression first, then the field itself takes the new value.
    const std::vector<model::FactTarget> longer = longer_path_fact_keys(ctx, *symbol, fields, scope());
    if (!longer.empty()) {
      const ExprId unknown = ctx.push_expr(Expr::Unknown{});
      for (const model::FactTarget& key : longer) hooks.record_target_assignment(ctx, key, scope(), unknown);
    }
    hooks.record_target_assignment(ctx, model::PathTarget{*symbol, {fields.begin(), fields.end()}}, scope(), *value);
  }

  void forget_path_key_lists(SymbolIndex symbol, std::span<const std::string> fields) {
    auto& lists = ctx.ir_state.field_path_key_lists;
    if (lists.empty()) return;
    for (auto& [id, keys] : lists) drop_path_dependents(keys, symbol, fields);
    // Emptied lists are removed in a second pass, since erasing inside the loop above would
    // invalidate its iterator. It also lets the early return take effect again once no list is
    // left.
    std::erase_if(lists, [](const auto& entry) { return entry.second.empty(); });
  }

  void run() {
    const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(root()), scope());
    root_reference(symbol);
    // Returns without finish; write_typed_container makes its own record of the assigned path.
    if (typed_container()) return write_typed_container();
    if (bracket()) lower_static_path_target(ctx, target.target, target.path, scope());
    // Filled from a function literal, another expression, or a further call result. When no
    // further result exists an unknown expression stands in, so finish still treats the target as
    // written. Only assign_field_path can leave it empty.
    std::optional<ExprId> value;
    if (target.value && target.value->kind() == AstExpr::Kind::FunctionDefinition)
      value = function_value(*target.value, symbol);
    else if (target.value)
      assign_field_path(assignment, target, *target.value, symbol, call_base, value);
    else if (!(value = further_result()))
      value = ctx.push_expr(Expr::Unknown{});
    finish(symbol, value);
  }
};

}  // namespace

// Needs a target that has a value, as it dereferences it without a check. The value is lowered
// first, so its expressions exist even when one of the later returns is taken.
void assign_dynamic_key(const AssignmentContext& assignment, const TargetRecord& target,
                        std::optional<ExprId>& call_base) {
  AnalysisContext& ctx = assignment.site.ctx;
  const ScopeIndex scope = assignment.site.scope;
  const ExprId value = lower_target_value(ctx, target, *target.value, scope, call_base);
  const std::string& name = target.path.front();
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), scope);
  const std::optional<SyntaxNode> base = first_child_node(target.target);
  if (symbol && base) {
    const ExprId receiver = ctx.push_expr(Expr::SymbolRef{*symbol, visible_version(ctx, *symbol, scope)});
    // The site is recorded with an unknown key because the key is lowered only further down. It
    // covers the base's range, not the whole access.
    const ExprId unknown = ctx.push_expr(Expr::Unknown{});
    const ExprId access = ctx.push_expr(Expr::BracketIndex{receiver, unknown, std::nullopt});
    const TextRange range = node_range(*base);
    ctx.index_access_sites.push_back(IndexAccessSite{access, receiver, range.start, range.end});
  }
  // Key writes are kept only for a plain name as the base, as in `t[k]`. For a base such as `a.b`
  // the work ends here.
  if (!base || base->kind() != SyntaxKind::NameRef) return;
  const std::optional<AstExpr> key_syntax = key_expression(target.target);
  if (!key_syntax) return;
  // Lowered a second time: the target's keys were lowered once before the form was known.
  const ExprId key = narrow_with_stack_growth(ctx, *key_syntax, scope).value;
  const std::optional<TableIndex> table = name_table_id(ctx, name, scope);
  // A table of this file takes the key and value pair directly. A global table, or a name without
  // a table, falls through to the records below.
  if (table && !table->is_global()) {
    ctx.table_entries[*table].push_back(TableEntryPair{key, value});
    return;
  }
  ctx.ir_state.unresolved_dynamic_writes.push_back(UnresolvedDynamicWrite{name, scope, value});
  // The write above is kept by name and needs no symbol. This second record needs one, to build
  // the receiver reference.
  if (symbol) {
    const ExprId receiver = ctx.push_expr(Expr::SymbolRef{*symbol, visible_version(ctx, *symbol, scope)});
    ctx.ir_state.dynamic_key_writes.push_back(DynamicKeyWrite{receiver, key, value});
  }
}

void assign_field_target(const AssignmentContext& assignment, const TargetRecord& target,
                         std::optional<ExprId>& call_base) {
  FieldTarget{assignment, target, assignment.site.ctx, call_base}.run();
}

}  // namespace orvane::engine::analysis::ir
