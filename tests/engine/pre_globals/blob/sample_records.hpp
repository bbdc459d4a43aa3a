// Test helper: records of the stub store beside the fully set ones of the analysis
// tests: a scope, a symbol, one expression of each variant, locations.
#pragma once

#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/scope.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/support/full_records.hpp"

namespace orvane::engine::pre_globals::blob::testing {

using namespace analysis::model;
using analysis::testing::full_field;
using analysis::testing::full_function;
using analysis::testing::full_table;
using annotations::AnnotationType;
using core::ValueType;

inline core::ExternalLocation sample_location(std::string path, std::uint32_t start) {
  return core::ExternalLocation{std::move(path), start, start + 9, start + 1, start + 4, "analysed.lua"};
}

inline Scope sample_scope() {
  Scope scope;
  scope.parent = ScopeIndex::global(2);
  scope.symbols.emplace(SymbolName::name("self"), SymbolIndex::global(4));
  scope.symbols.emplace(SymbolName::function_ret(FunctionIndex::global(1), 2), SymbolIndex::global(5));
  scope.symbols.emplace(SymbolName::file_return(), SymbolIndex(9));
  scope.version_mark = 77;
  scope.is_loop = true;
  return scope;
}

inline Symbol sample_symbol() {
  Symbol symbol;
  symbol.name = SymbolName::name("GetTime");
  symbol.scope = ScopeIndex(0);
  symbol.versions = {analysis::testing::full_version(), SymbolVersion{}};
  symbol.flag_a = 200;
  symbol.flag_b = 3;
  return symbol;
}

// One expression of each of the 22 variants, in variant order.
inline std::vector<Expr> every_expr() {
  const ExprId e1 = ExprId::global(1);
  const ExprId e2 = ExprId(2);
  return {
      Expr::Constant{ValueType::number()},
      Expr::SymbolRef{SymbolIndex::global(3), 1},
      Expr::Binary{OperatorCode::Concat, e1, e2},
      Expr::Unary{OperatorCode::None, e1},
      Expr::SameAs{e2},
      Expr::Call{e1, {e2, e1}, {TextRange{1, 2}, TextRange{3, 4}}, 2, TextRange{0, 9}, true, false},
      Expr::FunctionLiteral{FunctionIndex::global(0)},
      Expr::TableConstructor{TableIndex::global(1)},
      Expr::FieldAccess{e1, "Show", TextRange{5, 9}},
      Expr::BracketIndex{e1, e2, "[1]"},
      Expr::VarargValue{3, true},
      Expr::NonNilView{e1},
      Expr::TruthyView{e1},
      Expr::FalsyView{e2},
      Expr::ClassNarrow{e1, e2},
      Expr::OverloadReturn{e1, e2, 1,
                           {{0, narrow::NonNil{}}, {1, narrow::ClassEq{"Frame"}},
                            {2, narrow::NumberCompare{OperatorCode::LessEqual, "3"}}}},
      Expr::WidenWith{e1, ValueType::nil()},
      Expr::NarrowExcludeType{e1, ValueType::string()},
      Expr::NarrowByType{e2, ValueType::boolean()},
      Expr::CallReturn{e1, 2, e2},
      Expr::BranchMerge{{e1, e2}},
      Expr::Unknown{},
  };
}

}  // namespace orvane::engine::pre_globals::blob::testing
