// The per-element predicates resolution applies: a field's type before resolution,
// changed fact entries, and the return-entry and deferred-table filters.
#include <gtest/gtest.h>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using model::FactKey;
using model::FactTarget;
using model::ScopeFactKind;

TEST(ResolutionPredicates, FieldValueTypes) {
  AnalysisContext data;
  const ExprId constant = data.push_expr(Expr::Constant{ValueType::number()});
  const ExprId function = data.push_expr(Expr::FunctionLiteral{FunctionIndex(3)});
  const ExprId table = data.push_expr(Expr::TableConstructor{TableIndex(5)});
  const ExprId other = data.push_expr(Expr::SymbolRef{SymbolIndex(0), 0});
  const ExprId beyond = data.push_expr(Expr::SymbolRef{SymbolIndex(0), 0});

  std::vector<std::optional<ValueType>> memo(data.exprs.size() - 1);
  memo[other.value()] = ValueType::string();

  const auto field = [](ExprId value, std::optional<ValueType> ty = std::nullopt) {
    FieldInfo f;
    f.value_expr = value;
    f.ty = std::move(ty);
    return f;
  };
  EXPECT_EQ(field_value_type(data, field(other, ValueType::boolean()), memo), ValueType::boolean());
  EXPECT_EQ(field_value_type(data, field(constant), memo), ValueType::number());
  EXPECT_EQ(field_value_type(data, field(function), memo), ValueType::function(FunctionIndex(3)));
  // A table constructor gives its table even before resolution.
  EXPECT_EQ(field_value_type(data, field(table), {}), ValueType::table(TableIndex(5)));
  EXPECT_EQ(field_value_type(data, field(other), memo), ValueType::string());
  EXPECT_EQ(field_value_type(data, field(beyond), memo), std::nullopt);
}

TEST(ResolutionPredicates, FactEntryChanged) {
  const FactKey path{ScopeFactKind::NarrowedType, FactTarget::path(SymbolIndex(1), {"a", "b"})};
  const FactKey other_path{ScopeFactKind::NarrowedType, FactTarget::path(SymbolIndex(1), {"a", "c"})};
  const FactKey other_kind{ScopeFactKind::ExcludedType, FactTarget::path(SymbolIndex(1), {"a", "b"})};
  const FactKey plain{ScopeFactKind::NonNil, FactTarget::symbol(SymbolIndex(1))};
  FactEntryMap stored;
  stored.emplace(path, ValueType::string());
  stored.emplace(plain, std::nullopt);

  struct Case {
    const char* name;
    FactKey key;
    std::optional<ValueType> type;
    bool changed;
  };
  const Case cases[] = {
      {"same type", path, ValueType::string(), false},
      {"other type", path, ValueType::number(), true},
      {"type now absent", path, std::nullopt, true},
      {"both absent", plain, std::nullopt, false},
      {"type now present", plain, ValueType::number(), true},
      {"other path", other_path, ValueType::string(), true},
      {"other kind", other_kind, ValueType::string(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(fact_entry_changed(c.key, c.type, stored), c.changed) << c.name;
}

TEST(ResolutionPredicates, ReturnEntryFilter) {
  AnalysisContext data;
  const ExprId nil = data.push_expr(Expr::Constant{ValueType::nil()});
  const ExprId number = data.push_expr(Expr::Constant{ValueType::number()});
  const ExprId shared = ExprId(core::GLOBAL_ID_BASE);
  EXPECT_FALSE(return_entry_filter(data, shared, false));
  EXPECT_FALSE(return_entry_filter(data, shared, true));
  EXPECT_TRUE(return_entry_filter(data, nil, false));
  EXPECT_FALSE(return_entry_filter(data, nil, true));
  EXPECT_TRUE(return_entry_filter(data, number, true));
}

TEST(AnnotationMentionsName, NamesAnywhereInTheType) {
  const std::pair<const char*, bool> cases[] = {
      {"T", true}, {"T[]", true}, {"table<string, T>", true}, {"fun(x: T): nil", true},
      {"T2", false}, {"string|number", false}, {"t", false},
  };
  for (const auto& [text, mentions] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(annotations::annotation_mentions_name("T", annotations::parse_annotation_type(text)), mentions);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis
