// The walk's shared operations: queued bodies, scope closing, declared local types,
// path values, static target paths and where targets' names stand.
#include "engine/analysis/ir/walk_operations.hpp"

#include <algorithm>
#include <vector>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/generic_arguments.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"
#include "engine/analysis/visit_set.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

using core::TypeKind;
using core::ValueType;
using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Keeps a file's symbol versions, field writes and target records while statements are walked, and
// answers questions about them by climbing parent scopes or following expression operands. New
// versions go through append_version, which numbers them and logs them in the per-scope log.
// last_assignments_in reads that log, and close_scope_into_parent uses the result to carry a
// block's assignments outward, so it must run once the block's body has been walked. Scope climbs
// are bounded by the number of scopes. The target helpers turn assignment targets into expressions
// or note their offsets in ctx.ir_state.
std::uint64_t append_version(AnalysisContext& ctx, SymbolIndex symbol, DefNode def, ScopeIndex scope,
                             std::optional<ExprId> source, std::optional<ValueType> resolved) {
  SymbolVersion version;
  version.def = def;
  version.source = source;
  version.resolved = std::move(resolved);
  version.scope = scope;
  // Field writes draw from the same counter, so versions and writes can be ordered against each
  // other: if this version takes 7, a field write recorded next takes 8.
  version.order = ctx.next_version_order++;
  auto& versions = ctx.symbol_mut(symbol).versions;
  versions.push_back(std::move(version));
  // The new version is the last entry, so with two versions already present index 2 is logged and
  // returned. note_version drops global symbols, so block ends never see their versions.
  ctx.ir_state.note_version(symbol, versions.size() - 1, scope);
  return versions.size() - 1;
}

void record_field_write(AnalysisContext& ctx, const std::string& receiver, const std::string& field, TableIndex table,
                        ScopeIndex scope, TextRange target, const std::string& root, ExprId value) {
  // function_header is not given here and keeps its default of false, so the entry counts as an
  // assignment.
  ctx.ir.field_writes.push_back(
      FieldWrite{receiver, field, table, scope, ctx.next_version_order++, target, root, value});
}

void push_pending_blocks(AnalysisContext& ctx, WalkState& walk) {
  if (ctx.pending_bodies.empty()) return;
  // The list is taken over before the loop, so the context holds no pending body while frames are
  // pushed and a second call cannot push the same body again.
  std::vector<PendingBody> pending = std::move(ctx.pending_bodies);
  ctx.pending_bodies.clear();
  for (const PendingBody& body : pending) {
    const SyntaxNode block(ctx.tree.get(), body.block_node);
    // The kind is checked before push_frame, so an entry of another kind never becomes a frame,
    // though earlier entries of the batch are pushed by then.
    if (ctx.tree->node_kind(body.block_node) != SyntaxKind::Block)
      platform::invariant_stop("pending_blocks should contain Block nodes");
    walk.push_frame(body.function, std::nullopt, block, body.scope, false);
  }
}

std::vector<model::VersionKey> last_assignments_in(const AnalysisContext& ctx, ScopeIndex scope) {
  std::vector<model::VersionKey> last;
  std::vector<model::VersionKey> made;
  ctx.ir_state.scope_versions.for_each(scope, [&](const model::VersionKey& entry) { made.push_back(entry); });
  if (made.empty()) return last;
  // The log is in creation order, while the loop below needs each symbol's entries side by side.
  // Entries (5,1), (2,0), (5,3) sort to (2,0), (5,1), (5,3) and leave (2,0) and (5,3).
  std::sort(made.begin(), made.end());
  for (const model::VersionKey& entry : made) {
    const SymbolIndex symbol = entry.first;
    // A symbol declared in the scope itself is not carried out of it.
    if (ctx.symbol(symbol).scope == scope) continue;
    // Skipping refinements lets an earlier assignment stand: if version 3 is an assignment and
    // version 4 a refinement, 3 is the one reported.
    if (version_is_refinement(ctx, symbol, entry.second)) continue;
    // Because the entries are sorted, a repeated symbol can only match the last one kept.
    if (!last.empty() && last.back().first == symbol) {
      last.back().second = std::max(last.back().second, entry.second);
    } else {
      last.push_back(entry);
    }
  }
  return last;
}

void close_scope_into_parent(AnalysisContext& ctx, ScopeIndex scope, ScopeIndex parent) {
  for (const auto& [symbol, version] : last_assignments_in(ctx, scope)) {
    // The reference names the exact version, so later versions of the symbol do not change what
    // the parent's version reads.
    const ExprId ref = ctx.push_expr(Expr::SymbolRef{symbol, version});
    // The new version is logged under the parent, so when the parent closes in turn it is looked
    // at there as well. The definition is passed by value, so it survives the growth of the
    // versions list.
    append_version(ctx, symbol, ctx.version(symbol, version).def, parent, ref);
  }
}

void apply_local_type_annotation(AnalysisContext& ctx, SymbolIndex symbol, const annotations::AnnotationType& type) {
  std::optional<ValueType> lowered = lower_declared_annotation(ctx, type);
  // A type that cannot be lowered leaves the symbol's version and the declared types untouched.
  if (!lowered) return;
  // The constant gets a copy because the lowered type is moved into declared_local_types further
  // down.
  const ExprId constant = ctx.push_expr(Expr::Constant{*lowered});
  set_last_version_def(ctx.symbols, symbol, constant);
  if (auto arguments = generic_type_arguments(ctx, type, ctx.prefer_stub_types)) {
    std::vector<ValueType> types;
    // Arguments that do not lower are left out, so alt_types may be shorter than the argument
    // list; if none lowers, the version's alt_types stay as they were.
    for (const annotations::AnnotationType& argument : *arguments)
      if (auto t = lower_declared_annotation(ctx, argument)) types.push_back(std::move(*t));
    if (!types.empty()) {
      auto& versions = ctx.symbol_mut(symbol).versions;
      if (!versions.empty()) versions.back().alt_types = std::move(types);
    }
  }
  ctx.ir.declared_local_types.insert_or_assign(symbol, std::move(*lowered));
  if (type.kind() == annotations::AnnotationKind::NonNil) ctx.ir.non_nil_locals.insert(symbol);
}

std::optional<ExprId> visible_path_value(const AnalysisContext& data, const model::FactTarget& key, ScopeIndex scope,
                                         std::uint64_t change_mark) {
  const IrState& state = data.ir_state;
  std::optional<ScopeIndex> current = scope;
  // The bound lets a full chain of scopes through and still ends the climb if the parent links
  // ever formed a loop.
  for (std::size_t steps = 0; current && steps <= data.scopes.size(); ++steps) {
    if (auto stamps = state.path_change_stamps.find(*current); stamps != state.path_change_stamps.end()) {
      if (auto it = stamps->second.find(key); it != stamps->second.end() && it->second < change_mark)
        return std::nullopt;
    }
    if (auto values = data.facts.class_facts.find(*current); values != data.facts.class_facts.end()) {
      // The nearest scope that stores the key decides, so an inner value hides one stored further
      // out.
      if (auto it = values->second.find(key); it != values->second.end()) return it->second;
    }
    // A scope id that is not in the list ends the climb just as a scope without a parent does.
    const Scope* s = data.scopes.find(current->value());
    current = s ? s->parent : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> visible_version_by_name(const AnalysisData& data, std::string_view name,
                                                     ScopeIndex scope) {
  const std::optional<SymbolIndex> symbol = lookup_name(data, SymbolNameRef::name(name), scope);
  if (!symbol) return std::nullopt;
  return visible_version(data, *symbol, scope);
}

namespace {

// Whether `ancestor` is `scope` or one of its parents.
bool on_chain(const AnalysisData& data, ScopeIndex ancestor, ScopeIndex scope) {
  std::optional<ScopeIndex> current = scope;
  for (std::size_t steps = 0; current && steps <= data.scopes.size(); ++steps) {
    if (*current == ancestor) return true;
    const Scope* s = data.scopes.find(current->value());
    current = s ? s->parent : std::nullopt;
  }
  return false;
}

}  // namespace

std::pair<bool, SymbolIndex> version_is_alias_of_visible(const AnalysisData& data, SymbolIndex symbol,
                                                         std::uint64_t version, ScopeIndex scope) {
  const SymbolVersion& v = data.version(symbol, version);
  if (!v.source) return {false, SymbolIndex()};
  const auto* ref = data.expr(*v.source).as<Expr::SymbolRef>();
  // A version that reads its own symbol is no alias. close_scope_into_parent makes such versions
  // when it carries an assignment outward.
  if (!ref || ref->symbol.is_global() || ref->symbol == symbol) return {false, SymbolIndex()};
  const auto& versions = data.symbol(ref->symbol).versions;
  // Zero also stands when no version lies on the scope chain, so a reference to version 0 then
  // counts as visible.
  std::uint64_t visible = 0;
  // Newest first: with three versions the indexes tried are 2, 1 and 0, and testing before the
  // decrement keeps the unsigned counter from wrapping.
  for (std::uint64_t i = versions.size(); i-- > 0;) {
    if (on_chain(data, versions[i].scope, scope)) {
      visible = i;
      break;
    }
  }
  // The symbol is returned even when the answer is false. If `y` read version 1 of `x` and version
  // 2 is now visible, the result is false together with `x`.
  return {ref->version == visible, ref->symbol};
}

std::optional<ExprId> table_constructor_behind(const AnalysisData& data, ExprId expr) {
  const Expr& e = data.expr(expr);
  if (const auto* same = e.as<Expr::SameAs>()) {
    const ExprId inner = same->inner;
    return platform::grow_stack([&] { return table_constructor_behind(data, inner); });
  }
  const auto* binary = e.as<Expr::Binary>();
  // Only operands of `and` and `or` are answered: `x or {}` gives the id of `{}`, while a
  // constructor passed in by itself gives none.
  if (!binary || (binary->op != OperatorCode::Or && binary->op != OperatorCode::And)) return std::nullopt;
  const ExprId lhs = binary->lhs;
  const ExprId rhs = binary->rhs;
  auto is_constructor = [&](ExprId id) { return data.expr(id).kind() == ExprKind::TableConstructor; };
  // In `a and {} or {}` the outer operator is `or`, so the last `{}` is found here before the left
  // side is looked at.
  if (is_constructor(rhs)) return rhs;
  if (auto found = platform::grow_stack([&] { return table_constructor_behind(data, rhs); })) return found;
  if (is_constructor(lhs)) return lhs;
  return platform::grow_stack([&] { return table_constructor_behind(data, lhs); });
}

std::optional<std::string> table_type_class_name(const AnalysisData& data, const ValueType& type) {
  if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
    for (const ValueType& member : type.members()) {
      // Members without a name are passed over and nested unions or intersections are searched in
      // place, so the order of the members decides which name wins.
      if (auto name = platform::grow_stack([&] { return table_type_class_name(data, member); })) return name;
    }
    return std::nullopt;
  }
  if (type.is(TypeKind::Table)) {
    if (const std::optional<TableIndex> id = type.table_index()) return data.table(*id).name;
  }
  return std::nullopt;
}

std::optional<ExprId> lower_static_path_target(AnalysisContext& ctx, const SyntaxNode& target,
                                               std::span<const std::string> path, ScopeIndex scope) {
  if (path.empty()) return std::nullopt;
  const std::optional<SymbolIndex> root = lookup_name(ctx, SymbolNameRef::name(path[0]), scope);
  if (!root) return std::nullopt;
  std::vector<ExprId> chain;
  chain.push_back(ctx.push_expr(Expr::SymbolRef{*root, 0}));
  // Each access reads from the one before it: for `a.b.c`, chain[0] is `a`, chain[1] is `a.b` and
  // chain[2] is `a.b.c`.
  for (std::size_t i = 1; i < path.size(); ++i)
    chain.push_back(ctx.push_expr(Expr::FieldAccess{chain.back(), path[i], std::nullopt}));
  if (target.kind() != SyntaxKind::BracketAccess) return chain.back();

  // With a string key the path's last name is the key itself, so `a.b["c"]` has its receiver one
  // entry back, at `a.b`. With any other key the whole chain is the receiver. The size test keeps
  // a one-name path from indexing before the start.
  ExprId receiver = target.bracket_string_key() && chain.size() >= 2 ? chain[chain.size() - 2] : chain.back();
  if (std::optional<SymbolPath> receiver_path = expr_symbol_path(ctx, receiver)) {
    // A class fact known for the receiver's path at this scope is wrapped around it, so both the
    // index expression and the recorded site refer to the narrowed receiver.
    if (auto witness = ctx.facts.path_fact_lookup(ctx.scopes, receiver_path->root, receiver_path->names, scope))
      receiver = ctx.push_expr(Expr::ClassNarrow{receiver, *witness});
  }
  const ExprId key = ctx.push_expr(Expr::Unknown{});
  const ExprId index = ctx.push_expr(Expr::BracketIndex{receiver, key, std::nullopt});
  TextRange range{0, 0};
  // The range is that of the first child that is a node, with tokens skipped; it stays 0 to 0 if
  // there is none.
  for (SyntaxElement e : target.children()) {
    if (e.is_node()) {
      range = node_range(e.as_node());
      break;
    }
  }
  ctx.index_access_sites.push_back(IndexAccessSite{index, receiver, range.start, range.end});
  return index;
}

namespace {

// The node after the `[` of a bracket target.
std::optional<SyntaxNode> bracket_key_node(const SyntaxNode& target) {
  bool seen = false;
  for (SyntaxElement e : target.children()) {
    if (e.is_token()) {
      // Nodes before the bracket belong to the receiver, so they are passed over until the bracket
      // is seen; later tokens do not reset the flag.
      seen = seen || e.kind() == SyntaxKind::LeftSquareBracket;
      continue;
    }
    if (seen) return e.as_node();
  }
  return std::nullopt;
}

std::optional<TextSize> target_name_position(const SyntaxNode& target) {
  if (target.kind() == SyntaxKind::BracketAccess) {
    // A computed key such as `t[i]` has no name to point at, so the target gets no position.
    if (!target.bracket_string_key()) return std::nullopt;
    // This is the start of the key's node, not of the text inside the quotes: for `t["ab"]` at
    // offset 0 it is 2.
    if (auto key = bracket_key_node(target)) return node_range(*key).start;
    return std::nullopt;
  }
  // A name or field target nearly always ends in its Name token, the last one of the subtree.
  if (const std::size_t count = target.child_count(); count > 0) {
    const SyntaxElement tail = target.child(count - 1);
    if (tail.is_token() && tail.kind() == SyntaxKind::Name) return tail.as_token().text_range().start;
  }
  // Reached when the last child is not a Name token; the subtree is then searched for its last
  // one.
  if (const std::optional<syntax::SyntaxToken> last = target.last_name_token()) return last->text_range().start;
  return std::nullopt;
}

}  // namespace

void record_target_name_position(AnalysisContext& ctx, const SyntaxNode& target, ExprId value, bool declared) {
  // The overload called below returns before it uses the path for bracket and declared targets, so
  // the path is not computed for them.
  const std::vector<std::string> path = target.kind() == SyntaxKind::BracketAccess || declared
                                            ? std::vector<std::string>{}
                                            : target.static_path();
  record_target_name_position(ctx, target, path, value, declared);
}

void record_target_name_position(AnalysisContext& ctx, const SyntaxNode& target, std::span<const std::string> path,
                                 ExprId value, bool declared) {
  const std::optional<TextSize> position = target_name_position(target);
  // Without a position nothing at all is recorded, and the check for a value that reads its own
  // target is skipped too.
  if (!position) return;
  if (declared) {
    ctx.ir_state.declared_target_offsets.insert(*position);
    return;
  }
  // A second record at the same offset replaces the value of the first.
  ctx.ir_state.target_value_offsets.insert_or_assign(*position, value);
  if (target.kind() == SyntaxKind::BracketAccess) return;
  if (path.empty()) return;
  std::vector<ExprId> roots;
  expr_root(ctx, value, roots);
  // The whole path has to be read: `a.b = a.b + 1` marks the value, while `a.b = a.c` does not,
  // although both read `a`.
  for (ExprId root : roots)
    if (expr_depends_on_symbol(ctx, root, path)) ctx.ir_state.self_referencing_values.insert(root);
}

void record_three_segment_path(AnalysisContext& ctx, const SyntaxNode& target, std::span<const std::string> path,
                               ExprId value, ScopeIndex scope) {
  // Shorter and longer paths are ignored, so callers may pass a target of any length.
  if (path.size() != 3) return;
  ctx.ir_state.three_segment_paths.push_back(ThreeSegmentPath{{path[0], path[1], path[2]}, value, scope,
                                                              node_range(target),
                                                              target.kind() == SyntaxKind::BracketAccess});
}

void merge_field_doc_info(FieldInfo& field, std::optional<ValueType> type, std::optional<std::string> description,
                          std::optional<annotations::AnnotationType> annotation, std::uint8_t flags) {
  // The type is the gate: a field that already has one takes nothing from the comment except the
  // flags.
  if (!field.ty) {
    if (type) field.ty = std::move(type);
    if (description) field.description = std::move(description);
    if (!field.annotation && annotation) field.annotation = std::move(annotation);
  }
  // Flags are added in either case and none is cleared, so 1 merged with 2 gives 3.
  field.flag_c |= flags;
}

namespace {

// The expression, seen through the views lowering wraps around reads.
ExprId through_views(const AnalysisData& data, ExprId id) {
  // Global ids end the loop before data.expr is asked for them. After 64 views the id reached so
  // far is returned, even if it is still a view.
  for (int steps = 0; steps < 64 && !id.is_global(); ++steps) {
    const Expr& e = data.expr(id);
    if (const auto* v = e.as<Expr::NonNilView>()) id = v->inner;
    else if (const auto* v = e.as<Expr::TruthyView>()) id = v->inner;
    else if (const auto* v = e.as<Expr::FalsyView>()) id = v->inner;
    else if (const auto* v = e.as<Expr::ClassNarrow>()) id = v->inner;
    else if (const auto* v = e.as<Expr::NarrowByType>()) id = v->inner;
    else if (const auto* v = e.as<Expr::NarrowExcludeType>()) id = v->inner;
    else break;
  }
  return id;
}

// The expression reads exactly `path`: field reads by its names down to a reference of its root.
bool reads_path(const AnalysisData& data, ExprId id, std::span<const std::string> path) {
  // The path is matched from its end: for `a.b.c` the expression must be an access of `c`, its
  // receiver one of `b`, and what remains a reference to `a`. The path must not be empty, which
  // expr_depends_on_symbol ensures.
  for (std::size_t n = path.size(); n > 1; --n) {
    // Views are removed at every level, so a path still matches when a receiver in its middle was
    // narrowed.
    id = through_views(data, id);
    if (id.is_global()) return false;
    const auto* access = data.expr(id).as<Expr::FieldAccess>();
    if (!access || access->name != path[n - 1]) return false;
    id = access->receiver;
  }
  id = through_views(data, id);
  if (id.is_global()) return false;
  const auto* ref = data.expr(id).as<Expr::SymbolRef>();
  if (!ref) return false;
  const std::string* name = data.symbol(ref->symbol).name.text();
  // Symbols are compared by name, not by id, so another symbol with the same name matches as well.
  return name && *name == path[0];
}

template <class Push>
void push_operands(const Expr& e, Push&& push) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Expr::Binary>) {
          push(v.lhs);
          push(v.rhs);
        } else if constexpr (std::is_same_v<T, Expr::Unary>) {
          push(v.operand);
        } else if constexpr (std::is_same_v<T, Expr::Call>) {
          push(v.callee);
          for (ExprId a : v.args) push(a);
        } else if constexpr (std::is_same_v<T, Expr::FieldAccess>) {
          push(v.receiver);
        } else if constexpr (std::is_same_v<T, Expr::BracketIndex>) {
          push(v.receiver);
          push(v.key);
        } else if constexpr (std::is_same_v<T, Expr::ClassNarrow>) {
          // This case has to come before the general one for `inner`, which would also accept it
          // and leave out the witness.
          push(v.inner);
          push(v.witness);
        } else if constexpr (std::is_same_v<T, Expr::OverloadReturn>) {
          push(v.fallback);
          push(v.callee);
        } else if constexpr (std::is_same_v<T, Expr::CallReturn>) {
          push(v.callee);
          if (v.argument) push(*v.argument);
        } else if constexpr (std::is_same_v<T, Expr::BranchMerge>) {
          for (ExprId s : v.sources) push(s);
        } else if constexpr (requires { v.inner; }) {
          // Kinds with neither a case above nor an `inner` push nothing. A SymbolRef is one of
          // them, which is why the walk stops at a reference and does not enter the version's
          // source.
          push(v.inner);
        }
      },
      e.variant());
}

}  // namespace

bool expr_depends_on_symbol(const AnalysisData& data, ExprId expr, std::span<const std::string> path) {
  if (path.empty()) return false;
  // An explicit stack keeps deeply nested expressions from using up the call stack.
  std::vector<ExprId> stack{expr};
  VisitSet<ExprId> seen;
  while (!stack.empty()) {
    const ExprId id = stack.back();
    stack.pop_back();
    // Operands can be shared between expressions, so each id is examined once, which also ends the
    // walk if operands lead back to an earlier one.
    if (id.is_global() || !seen.insert(id)) continue;
    // The node is tested before its operands are pushed. For the path `x.y`, the value `(x.y or 0)
    // + 1` fails at `+` and at `or`, then matches at the access of `y`.
    if (reads_path(data, id, path)) return true;
    push_operands(data.expr(id), [&](ExprId next) { stack.push_back(next); });
  }
  return false;
}

}  // namespace orvane::engine::analysis::ir
