// Test helper: contexts made by hand.
#include "engine/analysis/support/context_builder.hpp"

#include "engine/analysis/versions.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::testing {

// Builds an AnalysisContext step by step, so a test can lay out scopes, symbols, versions, tables
// and functions directly. The methods all write to the one context the builder owns, and the ids
// or positions they return feed later calls, so a scope or symbol has to be made before something
// refers to it. table_expr shows this order: it stores the table first and then an expression
// holding the new id.
ContextBuilder::ContextBuilder(StoreRef store, std::shared_ptr<const syntax::SyntaxTree> tree)
    : ctx_(new_context(std::move(store), std::move(tree))) {}

ScopeIndex ContextBuilder::scope(ScopeIndex parent, bool is_loop) { return ctx_.open_scope(parent, is_loop); }

ScopeIndex ContextBuilder::scope(ScopeIndex parent, TextSize start, TextSize end, bool is_loop) {
  const ScopeIndex id = scope(parent, is_loop);
  range(id, start, end);
  return id;
}

void ContextBuilder::range(ScopeIndex scope, TextSize start, TextSize end) {
  ctx_.scope_ranges.push_back(ScopeRange{start, end, scope});
}

SymbolIndex ContextBuilder::local(std::string name, ScopeIndex scope, std::optional<ExprId> source, DefNode def) {
  const auto [id, version] = declare_symbol(ctx_, SymbolName::name(std::move(name)), scope, def);
  // The source goes to the very version the declaration returned; without one, the version stays
  // as declared.
  if (source) set_version_source(ctx_.symbols, id, version, *source);
  return id;
}

SymbolIndex ContextBuilder::global(std::string name, std::optional<ExprId> source) {
  const SymbolIndex id = declare_symbol_version(ctx_, SymbolName::name(std::move(name)), root(), DefNode{}, false);
  if (source) set_last_version_def(ctx_.symbols, id, *source);
  return id;
}

std::uint64_t ContextBuilder::assign(SymbolIndex symbol, ScopeIndex scope, std::optional<ExprId> source,
                                     DefNode def) {
  SymbolVersion v;
  v.def = def;
  v.scope = scope;
  // The counter belongs to the context and not to the symbol, so assignments to different symbols
  // are ordered among each other as well.
  v.order = ctx_.next_version_order++;
  v.source = source;
  auto& versions = ctx_.symbol_mut(symbol).versions;
  versions.push_back(std::move(v));
  // The position is taken after the push: a symbol that had one version now has two, and the new
  // one is at 1.
  return versions.size() - 1;
}

void ContextBuilder::resolve(SymbolIndex symbol, std::uint64_t version, core::ValueType type) {
  platform::checked_at(ctx_.symbol_mut(symbol).versions, version, "symbol version").resolved = std::move(type);
}

TableIndex ContextBuilder::table(TableInfo info) {
  // The size before the push is the index of the new table, so the first table gets 0.
  const TableIndex id(ctx_.tables.size());
  ctx_.tables.push_back(std::move(info));
  return id;
}

std::pair<TableIndex, ExprId> ContextBuilder::table_expr(TableInfo info) {
  const TableIndex id = table(std::move(info));
  return {id, expr(Expr::TableConstructor{id})};
}

FunctionIndex ContextBuilder::function(Function f) {
  const FunctionIndex id(ctx_.functions.size());
  ctx_.functions.push_back(std::move(f));
  return id;
}

}  // namespace orvane::engine::analysis::testing
