// Test helper: records of the stub store with every stored member set, and members
// that are kept in memory only set too, so a stored-form copy shows what is lost.
#pragma once

#include <utility>
#include <vector>

#include "core/overload.hpp"
#include "core/secrets.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/expr.hpp"
#include "engine/analysis/model/function.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/analysis/model/scope.hpp"
#include "engine/analysis/model/symbol.hpp"
#include "engine/analysis/model/table_info.hpp"

namespace orvane::engine::pre_globals::blob::testing {

using namespace analysis::model;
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
  SymbolVersion first;
  first.def = DefNode{16, 40, core::NodeId(7)};
  first.source = ExprId::global(3);
  first.resolved = ValueType::function(FunctionIndex::global(0));
  first.alt_types = {ValueType::number(), ValueType::string_literal("x")};
  first.scope = ScopeIndex::global(1);
  first.order = 5;
  first.link = ExprId(12);
  SymbolVersion second;
  second.scope = ScopeIndex(0);
  symbol.versions = {first, second};
  symbol.flag_a = 200;
  symbol.flag_b = 3;
  return symbol;
}

inline Function sample_function() {
  Function f;
  f.def_node = DefNode{1, 90, std::nullopt};
  f.scope = ScopeIndex::global(0);
  f.args = {SymbolIndex::global(1), SymbolIndex::global(2), SymbolIndex::global(3)};
  f.rets = {SymbolIndex::global(4)};
  f.return_annotations = {ValueType::number()};
  f.return_annotations_raw = {AnnotationType::simple("number")};
  f.return_labels = {"seconds", std::nullopt};
  f.return_descriptions = {std::nullopt};
  core::ResolvedOverload overload;
  overload.params = {{"unit", ValueType::string(), false}, {"x", std::nullopt, true}};
  overload.returns = {ValueType::boolean()};
  overload.returns_raw = {core::AnnotationTypeBox(AnnotationType::simple("boolean"))};
  overload.is_return_only = true;
  overload.description = "when a unit is given";
  overload.has_vararg_tail = true;
  overload.returns_self_type_args = std::vector{core::AnnotationTypeBox(AnnotationType::simple("T"))};
  f.overloads = {overload, core::ResolvedOverload{}};
  f.doc = "Returns the time.";
  f.deprecated = true;
  f.deprecated_message = "use GetTimePreciseSec";
  f.generics = {{"T", ValueType::table(std::nullopt)}, {"U", std::nullopt}};
  f.generic_constraints_raw = {{"T", "table"}, {"U", std::nullopt}};
  f.param_annotations = {AnnotationType::simple("string"), AnnotationType::simple("")};
  f.param_descriptions = {"the unit"};
  f.defclass = "Frame";
  f.defclass_parent = "Region";
  f.is_vararg = true;
  f.vararg_annotation = AnnotationType::simple("any");
  f.vararg_description = "more";
  f.param_optional = {true, false, true};
  f.returns_self = true;
  f.implicit_nil_return = true;
  f.constructor = true;
  f.builds_field = BuildsField{2, ValueType::number(), true};
  f.built_name = 1;
  f.built_extends = true;
  f.returns_built_parent = "Base";
  f.type_narrows = TypeNarrows{1, 2};
  f.type_narrows_class = "Frame";
  f.has_vararg_return = true;
  f.see = {"GetTimePreciseSec"};
  f.flavors = core::FlavorSet(5);
  f.flavor_guard = core::FlavorSet::retail();
  f.return_projections.emplace(0, annotations::UtilityParams{"F"});
  f.return_projections.emplace(3, annotations::UtilityReturns{"F", "2"});
  f.vararg_projection = annotations::UtilityReturns{"G", std::nullopt};
  f.event_params = EventParams{"FrameEvent", 1};
  f.narrows_arg = 1;
  f.stores_into = 2;
  f.requires_constraints = {{"T", "Frame"}};
  f.returns_self_type_args = std::vector<AnnotationType>{};
  f.returns_class_name = true;
  f.returns_enum = true;
  core::SecretMeta secret;
  secret.aspects = {"Health"};
  secret.guard = core::SecretGuard{"value", core::SecretGuardKind::Accessible};
  f.secret = core::SecretMetaBox(std::move(secret));
  f.inferred_guard = core::InferredGuard{{core::GuardFact{"unit", {}, core::GuardCondition::truthy()}}, {}};
  return f;
}

inline FieldInfo sample_field() {
  FieldInfo field;
  field.value_expr = ExprId::global(6);
  field.other_exprs = {ExprId::global(7), ExprId(2)};
  field.visibility = VISIBILITY_PROTECTED;
  field.ty = ValueType::string();
  field.signature_text = "string";
  field.annotation = AnnotationType::simple("string");
  field.optional = true;
  field.name_range = TextRange{3, 8};
  field.flag_c = 200;
  field.weak = true;
  field.description = "kept in memory only";
  return field;
}

inline TableInfo sample_table() {
  TableInfo table;
  table.fields.insert_or_assign("zeta", sample_field());
  table.fields.insert_or_assign("alpha", FieldInfo{});
  table.name = "Frame";
  table.decl_strings = {"a"};
  table.generic_params = {"T"};
  table.generic_constraints_raw = {"table", std::nullopt};
  table.parents = {TableIndex::global(1), TableIndex::global(0)};
  table.items = {ExprId::global(2)};
  table.key_type = ValueType::string();
  table.value_type = ValueType::number();
  table.generic_kv_annotations = KeyValueAnnotations{AnnotationType::simple("K"), AnnotationType::simple("V")};
  table.field_visibility.insert_or_assign("zeta", VISIBILITY_PRIVATE);
  table.field_visibility.insert_or_assign("alpha", VISIBILITY_PUBLIC);
  table.call_signature = FunctionIndex::global(0);
  table.declared_name_set.insert("New");
  table.declared_name_set.insert("Create");
  table.extends = TableIndex::global(3);
  table.kind = TABLE_STRING_ENUM;
  table.key_enum = true;
  table.paths = {{"a", "b"}, {}};
  table.base = TableIndex::global(4);
  table.builder = 9;
  table.decl_strings_b = {"b"};
  // Kept in memory only.
  table.description = "a frame";
  table.extra_type = ValueType::nil();
  table.item_count = 4;
  table.is_class = true;
  table.callable = true;
  return table;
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
