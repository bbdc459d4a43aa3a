// The context factory, into_result, and access to records by id.
#include "engine/analysis/analysis_context.hpp"

#include "engine/analysis/names.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

// Resolves record ids to records, either in the file's own lists or in the shared store, and
// handles the start and end of an analysis. The shared readers expect global ids and report any
// other as out of range for the file's list. Symbols and functions may have per-file copies, which
// take precedence over the store, so a change made through a copy is seen by later reads while the
// store stays untouched. new_context sets up the views and root scope; into_result moves the
// finished data out of the context.
void AnalysisData::no_store() { platform::invariant_stop("analysis has no store"); }

const Symbol& AnalysisData::shared_symbol(SymbolIndex id) const {
  if (!id.is_global()) platform::index_out_of_range("symbol", id.value(), symbols.size());
  // Files that changed no shared symbol skip the hash lookup altogether.
  if (!shared_symbol_copies.empty()) {
    if (auto it = shared_symbol_copies.find(id); it != shared_symbol_copies.end()) return it->second;
  }
  return store().symbols.get(id.position());
}

const Function& AnalysisData::shared_function(FunctionIndex id) const {
  if (!id.is_global()) platform::index_out_of_range("function", id.value(), functions.size());
  if (!shared_function_copies.empty()) {
    if (auto it = shared_function_copies.find(id); it != shared_function_copies.end()) return it->second;
  }
  return store().functions.get(id.position());
}

const Expr& AnalysisData::shared_expr(ExprId id) const {
  if (!id.is_global()) platform::index_out_of_range("expression", id.value(), exprs.size());
  return store().exprs.get(id.position());
}

const TableInfo& AnalysisData::shared_table(TableIndex id) const {
  if (!id.is_global()) platform::index_out_of_range("table", id.value(), tables.size());
  return store().tables.get(id.position());
}

const Scope& AnalysisData::shared_scope(ScopeIndex id) const {
  if (!id.is_global()) platform::index_out_of_range("scope", id.value(), scopes.size());
  return store().scopes.get(id.position());
}

void AnalysisData::no_version() { platform::invariant_stop(NO_VERSION_MESSAGE); }

void AnalysisData::bad_version(std::uint64_t position, std::size_t count) {
  platform::index_out_of_range("symbol version", position, count);
}

ScopeIndex AnalysisContext::open_scope(std::optional<ScopeIndex> parent, bool is_loop) {
  // The id is the list's length before the append, so it must be taken before emplace_back; the
  // first scope opened gets id 0.
  const ScopeIndex id(scopes.size());
  Scope& s = scopes.emplace_back();
  s.parent = parent;
  s.version_mark = next_version_order++;
  s.is_loop = is_loop;
  return id;
}

namespace {

[[noreturn]] void shared_write(const char* what) {
  platform::invariant_stop(std::string("a shared ") + what + " is changed only through the file's copy");
}

}  // namespace

Symbol& AnalysisContext::symbol_mut(SymbolIndex id) {
  // Checked before the list access, since a global id's value is no index into the file's own
  // list.
  if (id.is_global()) shared_write("symbol");
  return symbols.at(id.value(), "symbol");
}
Function& AnalysisContext::function_mut(FunctionIndex id) {
  if (id.is_global()) shared_write("function");
  return functions.at(id.value(), "function");
}
TableInfo& AnalysisContext::table_mut(TableIndex id) {
  if (id.is_global()) shared_write("table");
  return tables.at(id.value(), "table");
}
Scope& AnalysisContext::scope_mut(ScopeIndex id) {
  if (id.is_global()) shared_write("scope");
  return scopes.at(id.value(), "scope");
}
Expr& AnalysisContext::expr_mut(ExprId id) {
  if (id.is_global()) shared_write("expression");
  return exprs.at(id.value(), "expression");
}

Symbol& AnalysisContext::shared_symbol_copy(SymbolIndex id) {
  if (!id.is_global()) platform::invariant_stop("only shared symbols have copies");
  // An existing copy is returned as it is; cloning again would lose the changes already made to
  // it.
  if (auto it = shared_symbol_copies.find(id); it != shared_symbol_copies.end()) return it->second;
  // Declared by value so the record is cloned; the caller then receives a reference to the map's
  // entry, not to the store's record.
  Symbol copy = store().symbols.get(id.position());
  return shared_symbol_copies.emplace(id, std::move(copy)).first->second;
}
Function& AnalysisContext::shared_function_copy(FunctionIndex id) {
  if (!id.is_global()) platform::invariant_stop("only shared functions have copies");
  if (auto it = shared_function_copies.find(id); it != shared_function_copies.end()) return it->second;
  Function copy = store().functions.get(id.position());
  return shared_function_copies.emplace(id, std::move(copy)).first->second;
}

AnalysisContext new_context(StoreRef store, std::shared_ptr<const syntax::SyntaxTree> tree) {
  if (!store) platform::invariant_stop("analysis has no store");
  AnalysisContext ctx;
  ctx.shared = store;
  ctx.tree = std::move(tree);
  ctx.classes = ClassView(store, &PreResolvedGlobals::classes);
  ctx.aliases = AliasView(store, &PreResolvedGlobals::aliases);
  ctx.alias_string_literals = AliasLiteralView(store, &PreResolvedGlobals::alias_string_literals);
  // Needs ctx.shared to be set already, as the lookup goes through the context.
  ctx.global_table = shared_global_by_name(ctx, "_G");
  // The scope list is still empty here, so the root scope gets id 0.
  ctx.open_scope(std::nullopt, false);
  return ctx;
}

namespace {

// The resolver's stamped memo becomes one optional type per expression of the
// set-up; a context that never ran resolution keeps what it holds.
void compact_memo(AnalysisContext& context) {
  ResolveState& state = context.resolve_state;
  // Without this return, an empty memo would replace expr_type_memo with an empty list.
  if (state.memo.empty()) return;
  std::vector<std::optional<core::ValueType>> types(state.memo.size());
  for (std::size_t i = 0; i < state.memo.size(); ++i) {
    MemoEntry& entry = state.memo[i];
    // Entries with another stamp belong to a different round and become empty slots. With
    // memo_stamp 3 and entries stamped 3, 2, 3, slots 0 and 2 receive their types and slot 1 stays
    // unset, so positions still match expression ids.
    if (entry.stamp == state.memo_stamp) types[i] = std::move(entry.type);
  }
  context.expr_type_memo = std::move(types);
}

}  // namespace

FileAnalysis into_result(AnalysisContext&& context) {
  // Has to run before the move below: it fills expr_type_memo, which is part of the AnalysisData
  // that moves.
  compact_memo(context);
  FileAnalysis result;
  // These two lists live in the builder state, outside AnalysisData, so the base-class move would
  // not carry them over.
  result.indexed_writes = std::move(context.ir_state.dynamic_key_writes);
  result.merged_tables = std::move(context.ir_state.merged_tables);
  // The casts limit the move to the common base; the fields that FileAnalysis adds, such as the
  // two just filled, are left alone.
  static_cast<AnalysisData&>(result) = std::move(static_cast<AnalysisData&>(context));
  // Later phases may add scope ranges after the build's locator: readers of the finished
  // analysis ask for scopes at many offsets, so they get one that covers every range.
  const ScopeLocator* built = result.narrowing.secret_index.scopes.get();
  // The check runs against the result because the context's data has already moved out. A locator
  // that still covers the ranges is kept, which saves building a second one.
  if (!built || !built->covers(result))
    result.narrowing.secret_index.scopes = std::make_shared<const ScopeLocator>(result, RangeTie::Later);
  return result;
}

}  // namespace orvane::engine::analysis
