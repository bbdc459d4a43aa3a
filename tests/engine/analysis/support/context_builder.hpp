// Test helper: contexts made by hand: scopes and ranges, symbols and versions,
// expressions, tables, functions and facts, over a store from TestStoreBuilder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/support/fact_writer.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::testing {

class ContextBuilder {
 public:
  // A fresh context with its root scope (id 0).
  explicit ContextBuilder(StoreRef store = TestStoreBuilder().build(),
                          std::shared_ptr<const syntax::SyntaxTree> tree = nullptr);

  AnalysisContext& ctx() { return ctx_; }
  const AnalysisContext& ctx() const { return ctx_; }
  ScopeIndex root() const { return ScopeIndex(0); }

  ScopeIndex scope(ScopeIndex parent, bool is_loop = false);
  // A scope that also covers [start, end) in the scope ranges.
  ScopeIndex scope(ScopeIndex parent, TextSize start, TextSize end, bool is_loop = false);
  void range(ScopeIndex scope, TextSize start, TextSize end);

  // A local declared in `scope`; its first version reads `source` when given.
  SymbolIndex local(std::string name, ScopeIndex scope, std::optional<ExprId> source = std::nullopt,
                    DefNode def = {});
  // A global of the file (an assignment in the root scope).
  SymbolIndex global(std::string name, std::optional<ExprId> source = std::nullopt);
  // A further version of `symbol` made in `scope`; its position.
  std::uint64_t assign(SymbolIndex symbol, ScopeIndex scope, std::optional<ExprId> source = std::nullopt,
                       DefNode def = {});
  void resolve(SymbolIndex symbol, std::uint64_t version, core::ValueType type);

  ExprId expr(Expr e) { return ctx_.push_expr(std::move(e)); }
  ExprId constant(core::ValueType type) { return expr(Expr::Constant{std::move(type)}); }
  ExprId ref(SymbolIndex symbol, std::uint64_t version) { return expr(Expr::SymbolRef{symbol, version}); }
  ExprId field(ExprId receiver, std::string name) { return expr(Expr::FieldAccess{receiver, std::move(name), {}}); }
  // `inner` behind `times` SameAs links.
  ExprId same_as_chain(ExprId inner, int times) {
    for (int i = 0; i < times; ++i) inner = expr(Expr::SameAs{inner});
    return inner;
  }
  TableIndex table(TableInfo info = {});
  // A table of that name with those parents.
  TableIndex named_table(std::string name, std::vector<TableIndex> parents = {}) {
    TableInfo info;
    info.name = std::move(name);
    info.parents = std::move(parents);
    return table(std::move(info));
  }
  // A table and a TableConstructor expression of it.
  std::pair<TableIndex, ExprId> table_expr(TableInfo info = {});
  FunctionIndex function(Function f = {});

  FactWriter facts() { return FactWriter(ctx_.facts); }

  AnalysisContext take() { return std::move(ctx_); }
  FileAnalysis finish() { return into_result(std::move(ctx_)); }

 private:
  AnalysisContext ctx_;
};

}  // namespace orvane::engine::analysis::testing
