// Lowering of names, field reads, index reads and method callees.
#include "engine/analysis/ir/lower_access.hpp"

#include <string>
#include <vector>

#include "core/call_arguments.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/narrowing_hooks.hpp"
#include "engine/analysis/name_text_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/annotations/name_paths.hpp"

namespace orvane::engine::analysis::ir {

using syntax::AstExpr;
using syntax::SyntaxElement;
using syntax::SyntaxKind;
using syntax::SyntaxNode;
using syntax::SyntaxToken;

// Out of line: the fallback of many paths, whose frames would all carry its append.
[[gnu::noinline]] ExprId push_unknown_expr(AnalysisContext& ctx) { return ctx.push_expr(Expr::Unknown{}); }

namespace {

std::optional<SyntaxNode> child_node(const SyntaxNode& node, std::size_t wanted) {
  std::size_t seen = 0;
  for (SyntaxElement e : node.children()) {
    if (!e.is_node()) continue;
    if (seen++ == wanted) return e.as_node();
  }
  return std::nullopt;
}

// The parser makes a name reference of its Name token alone, so the node's text is the
// name's: a read of the node's record, no scan of its children. In line in the access
// forms, which ask it of every receiver.
[[gnu::always_inline]] inline bool is_g_name_node(const SyntaxNode& node) {
  return node.kind() == SyntaxKind::NameRef && node.text() == "_G";
}

// Lowers a node that should be an expression; Unknown when it is not one.
// A plain name, most receivers, goes to its form at once where no cast can apply: the
// cast and the step through lower_value are the rest of its cost.
[[gnu::always_inline]] inline ExprId lower_node(AnalysisContext& ctx, const SyntaxNode& node, ScopeIndex scope) {
  if (node.kind() == SyntaxKind::NameRef && !cast_may_apply(ctx, node.tree())) return lower_name(ctx, node, scope);
  if (auto expr = AstExpr::cast(node)) return lower_value(ctx, *expr, scope);
  return push_unknown_expr(ctx);
}

// A DotAccess or MethodCall read in one pass: its first node child (the receiver) and
// the first Name token after the first `separator` token. In line in both forms: out of
// line, the parts went through memory on every field read.
struct AccessParts {
  std::optional<SyntaxNode> receiver;
  std::optional<SyntaxToken> name;
};
[[gnu::always_inline]] inline AccessParts access_parts(const SyntaxNode& node, SyntaxKind separator) {
  AccessParts out;
  bool seen = false;
  for (SyntaxElement e : node.children()) {
    if (!e.is_token()) {
      if (!out.receiver) out.receiver = e.as_node();
      continue;
    }
    const SyntaxKind kind = e.as_token().kind();
    if (!seen) {
      seen = kind == separator;
    } else if (kind == SyntaxKind::Name) {
      out.name = e.as_token();
      if (out.receiver) break;
    }
  }
  return out;
}

// Whether any map the field-path views read holds anything.
bool has_path_facts(const ScopeFacts& f) {
  return !f.narrowed_types.empty() || !f.excluded_types.empty() || !f.truthy.empty() || !f.non_nil.empty() ||
         !f.class_facts.empty();
}

// The views a field path's facts call for around `access`, where some fact map holds anything.
[[gnu::noinline]] ExprId apply_path_fact_views(AnalysisContext& ctx, ExprId receiver, std::string_view field,
                                               ExprId access, ScopeIndex scope) {
  std::optional<SymbolPath> path = expr_symbol_path(ctx, receiver);
  if (!path) return access;
  path->names.emplace_back(field);
  const ScopeFacts& f = ctx.facts;
  const SymbolIndex root = path->root;
  const std::span<const std::string> names(path->names);
  if (const core::ValueType* type = f.path_narrowed_type(ctx.scopes, root, names, scope))
    return ctx.push_expr(Expr::NarrowByType{access, *type});
  if (const core::ValueType* type = f.path_alt_type(ctx.scopes, root, names, scope)) {
    const ExprId excluded = ctx.push_expr(Expr::NarrowExcludeType{access, *type});
    if (f.path_truthy(ctx.scopes, root, names, scope)) return ctx.push_expr(Expr::TruthyView{excluded});
    if (f.path_non_nil(ctx.scopes, root, names, scope)) return ctx.push_expr(Expr::NonNilView{excluded});
    return excluded;
  }
  if (f.path_truthy(ctx.scopes, root, names, scope)) return ctx.push_expr(Expr::TruthyView{access});
  if (f.path_non_nil(ctx.scopes, root, names, scope)) return ctx.push_expr(Expr::NonNilView{access});
  if (auto witness = f.path_fact_lookup(ctx.scopes, root, names, scope))
    return ctx.push_expr(Expr::ClassNarrow{access, *witness});
  return access;
}

// The views a field path's facts call for around `access`. The test in line: most reads
// meet no path facts at all.
[[gnu::always_inline]] inline ExprId apply_path_views(AnalysisContext& ctx, ExprId receiver, std::string_view field,
                                                      ExprId access, ScopeIndex scope) {
  if (!has_path_facts(ctx.facts)) return access;
  return apply_path_fact_views(ctx, receiver, field, access, scope);
}

// A FieldAccess whose name is written where the entry stays. In line in the forms that
// make one, each for every field it reads.
[[gnu::always_inline]] inline ExprId push_field_access(AnalysisContext& ctx, ExprId receiver, std::string_view name,
                                                       TextRange name_range) {
  auto [id, access] = ctx.push_expr_in_place<Expr::FieldAccess>();
  access.receiver = receiver;
  access.name.assign(name);
  access.name_range = name_range;
  return id;
}

ExprId record_reference(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version, TextSize token_start) {
  ctx.name_versions.assign(token_start, version);
  const ExprId ref = ctx.push_expr(Expr::SymbolRef{symbol, version});
  // A symbol with references is in the set already; the set is never taken from.
  if (ctx.symbol_references.add(symbol, SymbolReference{ref, token_start})) [[unlikely]]
    ctx.referenced_symbols.insert(symbol);
  return ref;
}

// The views the flag facts of `symbol` call for around `current`.
ExprId apply_flag_views(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, ExprId current) {
  const ScopeFacts& f = ctx.facts;
  if (!f.truthy.empty() && f.find_flag_fact(f.truthy, ctx.scopes, symbol, scope))
    return ctx.push_expr(Expr::TruthyView{current});
  if (!f.non_nil.empty() && f.find_flag_fact(f.non_nil, ctx.scopes, symbol, scope))
    return ctx.push_expr(Expr::NonNilView{current});
  if (!f.falsy.empty() && f.find_falsy(ctx.scopes, symbol, scope)) return ctx.push_expr(Expr::FalsyView{current});
  return current;
}

// A name read while type facts may apply to it: the narrowed version or the type
// the reference carries. Out of line: most reads have none, and skip its frame.
[[gnu::noinline]] ExprId lower_name_with_type_facts(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope,
                                                    TextSize token_start) {
  const ScopeFacts& f = ctx.facts;
  std::uint64_t version = 0;
  std::optional<core::ValueType> extra;
  const core::ValueType* narrowed =
      f.narrowed_types.empty() ? nullptr : f.find_narrowed_type(ctx.scopes, symbol, scope);
  const core::ValueType* fact = f.type_facts.empty() ? nullptr : f.find_type_fact(ctx.scopes, symbol, scope);
  if (!narrowed) {
    version = visible_version(ctx, symbol, scope);
    if (fact) extra = *fact;
  } else if (auto it = f.narrowed_versions.find({scope, symbol}); it != f.narrowed_versions.end()) {
    version = it->second;
  } else {
    core::ValueType type = fact ? core::ValueType::inherit_secrecy(*narrowed, *fact) : *narrowed;
    std::optional<std::uint64_t> pushed;
    if (!symbol.is_global()) pushed = narrowing_hooks(ctx).push_typed_version(ctx, symbol, type, scope);
    if (pushed) {
      version = *pushed;
      ctx.synthetic_versions.insert({symbol, version});
      ctx.facts.narrowed_versions.insert_or_assign({scope, symbol}, version);
    } else {
      // A store symbol gets no version of the file: the reference carries the narrowing.
      version = visible_version(ctx, symbol, scope);
      extra = std::move(type);
    }
  }
  ExprId current = apply_flag_views(ctx, symbol, scope, record_reference(ctx, symbol, version, token_start));
  if (extra) current = ctx.push_expr(Expr::NarrowByType{current, std::move(*extra)});
  return current;
}

}  // namespace

// Flattened, so the reference's record is written in line: a call to record_reference
// saved and restored six registers for each of the names, most of what a file reads.
// The parser makes a name reference of its Name token alone, so the node's record holds
// the name's text and start: no walk of its children for the token.
[[gnu::noinline, gnu::flatten]] ExprId lower_name(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  const std::optional<TextRange> range = node.text_range();
  if (!range) return push_unknown_expr(ctx);
  // Both read before the lookup, so the node's record is loaded once.
  const std::string_view text = node.text();
  const TextSize token_start = range->start;
  const SymbolIndex symbol = lookup_name_text(ctx, text, scope);
  if (symbol == NO_NAME_SYMBOL) return push_unknown_expr(ctx);
  const ScopeFacts& f = ctx.facts;
  // Facts reassigned since they were made apply to none of the reads that follow.
  if (!f.reassignments.empty() && f.reassigned_since_facts(ctx.scopes, symbol, scope))
    return record_reference(ctx, symbol, read_version(ctx, symbol, scope), token_start);
  if (!f.narrowed_types.empty() || !f.type_facts.empty())
    return lower_name_with_type_facts(ctx, symbol, scope, token_start);
  const ExprId ref = record_reference(ctx, symbol, read_version(ctx, symbol, scope), token_start);
  if (f.truthy.empty() && f.non_nil.empty() && f.falsy.empty()) return ref;
  return apply_flag_views(ctx, symbol, scope, ref);
}

namespace {

bool is_addon_namespace_select(const AnalysisContext& ctx, const SyntaxNode& node) {
  if (ctx.current_function) return false;
  if (node.kind() != SyntaxKind::FunctionCall && node.kind() != SyntaxKind::MethodCall) return false;
  const std::optional<AstExpr> call = AstExpr::cast(node);
  return call && annotations::select_vararg_index(*call) == 2u;
}

[[gnu::noinline]] ExprId lower_dot_access(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  const AccessParts parts = access_parts(node, SyntaxKind::Dot);
  const std::optional<SyntaxNode>& receiver_node = parts.receiver;
  if (receiver_node && parts.name && is_g_name_node(*receiver_node) && scope_resolves_g_to_stub(ctx, scope))
    return lower_global_name(ctx, parts.name->text(), parts.name->text_range().start, scope);
  ExprId receiver;
  if (receiver_node && is_addon_namespace_select(ctx, *receiver_node)) {
    receiver = ctx.push_expr(Expr::TableConstructor{new_addon_namespace_table(ctx)});
  } else if (receiver_node) {
    receiver = lower_node(ctx, *receiver_node, scope);
  } else {
    receiver = push_unknown_expr(ctx);
  }
  if (!parts.name) return receiver;
  if (receiver_node) record_receiver_span(ctx, receiver, *receiver_node, 0);
  const std::string_view field = parts.name->text();
  const ExprId access = push_field_access(ctx, receiver, field, parts.name->text_range());
  return apply_path_views(ctx, receiver, field, access, scope);
}

[[gnu::noinline]] ExprId lower_method_callee(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  const AccessParts parts = access_parts(node, SyntaxKind::Colon);
  if (!parts.receiver) return push_unknown_expr(ctx);
  const ExprId receiver = lower_node(ctx, *parts.receiver, scope);
  record_receiver_span(ctx, receiver, *parts.receiver, 1);
  if (!parts.name) return receiver;
  return push_field_access(ctx, receiver, parts.name->text(), parts.name->text_range());
}

[[gnu::noinline]] ExprId lower_bracket_access(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  const std::optional<SyntaxNode> receiver_node = child_node(node, 0);
  const std::optional<SyntaxNode> key_node = child_node(node, 1);
  if (receiver_node && is_g_name_node(*receiver_node) && scope_resolves_g_to_stub(ctx, scope)) {
    if (auto key = node.bracket_string_key())
      return lower_global_name(ctx, *key, key_node ? node_range_in_line(*key_node).start : 0, scope);
    if (key_node) lower_node(ctx, *key_node, scope);
    if (auto g = lookup_name(ctx, SymbolNameRef::name("_G"), scope)) ctx.referenced_symbols.insert(*g);
    return push_unknown_expr(ctx);
  }

  ExprId receiver;
  if (receiver_node) {
    receiver = lower_node(ctx, *receiver_node, scope);
    record_receiver_span(ctx, receiver, *receiver_node, 0);
  } else {
    receiver = push_unknown_expr(ctx);
  }
  ExprId key;
  if (key_node) {
    key = lower_node(ctx, *key_node, scope);
    const TextRange range = node_range_in_line(*key_node);
    ctx.index_key_sites.push_back(ExprSite{key, range.start, range.end});
  } else {
    key = push_unknown_expr(ctx);
  }
  std::optional<std::string> constant = node.bracket_constant_key();
  std::optional<std::string> key_text = constant;
  const ExprId access = ctx.push_expr(Expr::BracketIndex{receiver, key, std::move(constant)});
  if (receiver_node) {
    const TextRange range = node_range_in_line(*receiver_node);
    ctx.index_access_sites.push_back(IndexAccessSite{access, receiver, range.start, range.end});
  }
  if (!key_text) {
    if (const auto* ref = ctx.expr(key).as<Expr::SymbolRef>()) {
      if (const std::string* name = ctx.symbol(ref->symbol).name.text()) key_text = *name;
    }
  }
  if (!key_text) return access;
  return apply_path_views(ctx, receiver, *key_text, access, scope);
}

}  // namespace

// A dispatch only: each form keeps its own frame, so a plain name pays for none of the
// others, and takes the node by value, so the dispatch is a jump.
ExprId lower_var(AnalysisContext& ctx, SyntaxNode node, ScopeIndex scope) {
  switch (node.kind()) {
    case SyntaxKind::NameRef: return lower_name(ctx, node, scope);
    case SyntaxKind::DotAccess: return lower_dot_access(ctx, node, scope);
    case SyntaxKind::MethodCall: return lower_method_callee(ctx, node, scope);
    case SyntaxKind::BracketAccess: return lower_bracket_access(ctx, node, scope);
    default: return push_unknown_expr(ctx);
  }
}

bool scope_resolves_g_to_stub(const AnalysisData& data, ScopeIndex scope) {
  const std::optional<SymbolIndex> g = lookup_name(data, SymbolNameRef::name("_G"), scope);
  return g && g->is_global();
}

bool is_g_name_ref(const SyntaxNode& node) { return is_g_name_node(node); }

ExprId lower_global_name(AnalysisContext& ctx, std::string_view name, TextSize token_start, ScopeIndex scope) {
  if (auto g = lookup_name(ctx, SymbolNameRef::name("_G"), scope)) ctx.referenced_symbols.insert(*g);
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(name), scope);
  if (!symbol) return push_unknown_expr(ctx);
  return record_reference(ctx, *symbol, read_version(ctx, *symbol, scope), token_start);
}

namespace {

// Out of line: inlined, the list's growth makes every append save the registers it uses.
[[gnu::noinline]] void append_growing(std::vector<ReceiverSpan>& spans, const ReceiverSpan& span) {
  spans.emplace_back(span);
}

}  // namespace

void record_receiver_span(AnalysisContext& ctx, ExprId expr, const SyntaxNode& node, std::uint8_t kind) {
  const TextRange range = core::argument_range(node);
  std::vector<ReceiverSpan>& spans = ctx.receiver_spans;
  const ReceiverSpan span{expr, range.start, range.end, kind};
  if (spans.size() == spans.capacity()) [[unlikely]]
    return append_growing(spans, span);
  spans.push_back(span);
}

}  // namespace orvane::engine::analysis::ir
