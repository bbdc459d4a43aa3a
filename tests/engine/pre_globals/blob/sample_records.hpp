// Test helper: records of the stub store beside the fully set ones of the analysis
// tests: a scope, a symbol, one expression of each variant, locations, and a
// store with every stored field set.
#pragma once

#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/scope.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/support/full_records.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::pre_globals::blob::testing {

using namespace analysis::model;
using analysis::testing::full_field;
using analysis::testing::full_function;
using analysis::testing::full_table;
using annotations::AnnotationType;
using core::ValueType;

// The four numbers all differ, so a mix-up between two of them on one side of the codec would
// show: start 10 gives 10, 19, 11 and 14. The last member, the analysed file's name, is not part
// of the stored form; the round-trip test clears `analyzed_in` before it compares.
inline core::ExternalLocation sample_location(std::string path, std::uint32_t start) {
  return core::ExternalLocation{std::move(path), start, start + 9, start + 1, start + 4, "analysed.lua"};
}

// The three keys are made by three different `SymbolName` factories, so each of these kinds of
// name passes through the codec as a map key.
inline Scope sample_scope() {
  Scope scope;
  scope.parent = ScopeIndex::global(2);
  scope.symbols.emplace(SymbolName::name("self"), SymbolIndex::global(4));
  scope.symbols.emplace(SymbolName::function_ret(FunctionIndex::global(1), 2), SymbolIndex::global(5));
  // This index is built directly and the two above through `global()`. The two forms are stored
  // differently, because a global one carries a mark in its high bits.
  scope.symbols.emplace(SymbolName::file_return(), SymbolIndex(9));
  scope.version_mark = 77;
  scope.is_loop = true;
  return scope;
}

// One of the two versions is filled and the other is default-made, so a list that mixes set and
// unset members is covered. The flags are 200 and 3, so swapping them cannot go unnoticed; 200
// would also turn into -56 in a signed byte.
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
  // One operand is global and the other is not, so variants that take both cover both forms. The
  // position in the list below is the stored tag: `Constant` is 0, `CallReturn` is 19 and
  // `Unknown` is 21, which the blob tests write as hex 15. A variant put in the middle would shift
  // every later tag.
  const ExprId e1 = ExprId::global(1);
  const ExprId e2 = ExprId(2);
  return {
      Expr::Constant{ValueType::number()},
      Expr::SymbolRef{SymbolIndex::global(3), 1},
      Expr::Binary{OperatorCode::Concat, e1, e2},
      Expr::Unary{OperatorCode::None, e1},
      Expr::SameAs{e2},
      Expr::Call{e1, ArgumentBlock(std::vector<ExprId>{e2, e1}, std::vector<TextRange>{TextRange{1, 2}, TextRange{3, 4}}), 2, TextRange{0, 9}, true, false},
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

// A store with every stored field set.
inline PreResolvedGlobals full_store() {
  // The function and the class table are added early because their returned indices, `f` and
  // `frame`, are used again further down as map keys and as single fields.
  analysis::testing::TestStoreBuilder b;
  const FunctionIndex f = b.function(full_function());
  b.global("GetTime", {ValueType::function(f)});
  b.framexml_global("UIParent");
  b.symbol(sample_symbol());
  const TableIndex frame = b.class_table("Frame", full_table());
  b.table();
  b.expr(Expr::Constant{ValueType::number()});
  // The absent range covers the empty side of an optional member.
  b.expr(Expr::FieldAccess{ExprId::global(0), "x", std::nullopt});
  b.scope(sample_scope());
  b.alias("Unit", ValueType::string()).alias_literals("Unit", {"player", "target"});
  b.setmetatable();
  // From here the fields are set straight on the builder's store through this reference, so all of
  // it has to come before `build_value()`.
  PreResolvedGlobals& s = b.fields();
  s.alias_fun_types.emplace("Handler", AnnotationType::simple("fun()"));
  s.parameterized_aliases.emplace("List", ParameterizedAlias{{"T"}, AnnotationType::array(AnnotationType::simple("T"))});
  s.tuple_form_aliases.emplace("Pair", AnnotationType::simple("(a, b)"));
  s.symbol_locations = SharedMap<SymbolIndex, ExternalLocation>::from_map(
      {{SymbolIndex::global(1), sample_location("vendor/a.lua", 10)},
       {SymbolIndex::global(2), sample_location("vendor/b.lua", 20)}});
  s.function_locations = SharedMap<FunctionIndex, ExternalLocation>::from_map({{f, sample_location("vendor/a.lua", 1)}});
  s.string_values.emplace(SymbolIndex::global(1), "text");
  // Numbers are held as text, so spellings such as "-1" here and "0x10" below are kept as written.
  s.number_values.emplace(SymbolIndex::global(2), "-1");
  // This map is changed through `write()`, as are `class_locations` and `declared_class_fields`,
  // while the plain maps are changed directly.
  s.number_literals.write().emplace(ExprId::global(0), "0x10");
  s.string_literals.emplace(ExprId::global(1), "lit");
  s.addon_table_idx = frame;
  s.constructor_method_names = {"New", "Create"};
  s.class_locations.write().emplace("Frame", sample_location("vendor/f.lua", 3));
  s.alias_locations.emplace("Unit", sample_location("vendor/u.lua", 4));
  s.field_locations = SharedMap<TableIndex, StringMap<ExternalLocation>>::from_map(
      {{frame, {{"Show", sample_location("vendor/f.lua", 30)}, {"Hide", sample_location("vendor/f.lua", 40)}}}});
  s.getmetatable_func_idx = f;
  // Part of the stored form, unlike `stub_functions_end`, which reads back as 0.
  s.stub_symbols_end = 2;
  StoreEventPayload payload;
  payload.params = {{"unit", "UnitToken", false, std::nullopt}};
  // `operator[]` creates the inner map for "FrameEvent" on first use, and the event name is then
  // added to it. The locations on the next line use the same two keys.
  s.event_types["FrameEvent"].emplace("UNIT_HEALTH", payload);
  s.event_locations["FrameEvent"].emplace("UNIT_HEALTH", sample_location("vendor/e.lua", 5));
  s.declared_class_fields.write()["Frame"] = {"Show", "Hide"};
  return b.build_value();
}

}  // namespace orvane::engine::pre_globals::blob::testing
