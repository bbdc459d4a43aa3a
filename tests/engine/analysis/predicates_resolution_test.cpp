// The per-element predicates resolution applies: a field's type before resolution,
// changed fact entries, and the return-entry and deferred-table filters.
#include <gtest/gtest.h>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using model::FactKey;
using model::FactTarget;
using model::ScopeFactKind;

// The sources of a field's type are tried in order: its own `ty`, then what the expression says by
// itself, then the memo. Each expectation below leaves out one more of them.
TEST(ResolutionPredicates, FieldValueTypes) {
  AnalysisContext data;
  const ExprId constant = data.push_expr(Expr::Constant{ValueType::number()});
  const ExprId function = data.push_expr(Expr::FunctionLiteral{FunctionIndex(3)});
  const ExprId table = data.push_expr(Expr::TableConstructor{TableIndex(5)});
  // This expression and the next are identical symbol references. They differ only in whether the
  // memo has a slot for them.
  const ExprId other = data.push_expr(Expr::SymbolRef{SymbolIndex(0), 0});
  const ExprId beyond = data.push_expr(Expr::SymbolRef{SymbolIndex(0), 0});

  // One slot short on purpose: the last id pushed, `beyond`, falls outside the memo and must give
  // no type instead of an out-of-range read.
  std::vector<std::optional<ValueType>> memo(data.exprs.size() - 1);
  // The slots of the constant, the function and the table stay empty, so their answers cannot come
  // from the memo.
  memo[other.value()] = ValueType::string();

  const auto field = [](ExprId value, std::optional<ValueType> ty = std::nullopt) {
    FieldInfo f;
    f.value_expr = value;
    f.ty = std::move(ty);
    return f;
  };
  // The memo has string for this expression, yet the field's own boolean wins.
  EXPECT_EQ(field_value_type(data, field(other, ValueType::boolean()), memo), ValueType::boolean());
  EXPECT_EQ(field_value_type(data, field(constant), memo), ValueType::number());
  EXPECT_EQ(field_value_type(data, field(function), memo), ValueType::function(FunctionIndex(3)));
  // A table constructor gives its table even before resolution.
  EXPECT_EQ(field_value_type(data, field(table), {}), ValueType::table(TableIndex(5)));
  EXPECT_EQ(field_value_type(data, field(other), memo), ValueType::string());
  EXPECT_EQ(field_value_type(data, field(beyond), memo), std::nullopt);
}

// An entry counts as changed when its key is not stored or its stored type differs. The key
// consists of kind and target together.
TEST(ResolutionPredicates, FactEntryChanged) {
  const FactKey path{ScopeFactKind::NarrowedType, FactTarget::path(SymbolIndex(1), {"a", "b"})};
  const FactKey other_path{ScopeFactKind::NarrowedType, FactTarget::path(SymbolIndex(1), {"a", "c"})};
  const FactKey other_kind{ScopeFactKind::ExcludedType, FactTarget::path(SymbolIndex(1), {"a", "b"})};
  const FactKey plain{ScopeFactKind::NonNil, FactTarget::symbol(SymbolIndex(1))};
  FactEntryMap stored;
  stored.emplace(path, ValueType::string());
  // Stored without a type, which is not the same as not being stored: asking for this key with no
  // type is "unchanged", while a missing key is "changed".
  stored.emplace(plain, std::nullopt);

  struct Case {
    const char* name;
    FactKey key;
    std::optional<ValueType> type;
    bool changed;
  };
  // The last two cases offer string, the very type stored under `path`. They still count as
  // changed because one differs in the last path element ("c" for "b") and the other in the kind.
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

// The flag only decides about nil: number passes with it set, nil passes only with it unset. Ids
// from the shared range are refused either way.
TEST(ResolutionPredicates, ReturnEntryFilter) {
  AnalysisContext data;
  const ExprId nil = data.push_expr(Expr::Constant{ValueType::nil()});
  const ExprId number = data.push_expr(Expr::Constant{ValueType::number()});
  // The first id of the shared range, so the lower boundary itself is covered.
  const ExprId shared = ExprId(core::GLOBAL_ID_BASE);
  EXPECT_FALSE(return_entry_filter(data, shared, false));
  EXPECT_FALSE(return_entry_filter(data, shared, true));
  EXPECT_TRUE(return_entry_filter(data, nil, false));
  EXPECT_FALSE(return_entry_filter(data, nil, true));
  EXPECT_TRUE(return_entry_filter(data, number, true));
}

// A candidate outside the index is always kept here. An indexed one is kept only if this file
// added the name to it and the definition is neither settled elsewhere nor pending.
TEST(ResolutionPredicates, SharedNameFilter) {
  testing::TestStoreBuilder sb;
  const ExprId v = sb.expr(Expr::Constant{ValueType::number()});
  const TableIndex indexed = sb.table();
  const TableIndex plain = sb.table();
  const TableIndex added_other = sb.table();
  // Only `indexed` and `added_other` enter the index; `plain` is left out to stand for the
  // unindexed case.
  sb.fields().symbol_name_ids.emplace(SymbolIndex::global(0), indexed);
  sb.fields().symbol_name_ids.emplace(SymbolIndex::global(1), added_other);
  testing::ContextBuilder b(sb.build());
  // The overlay belongs to the context and not to the store, which is how a field counts as added
  // by this file. The two tables get different names, "n" and "m".
  b.ctx().field_overlay[indexed].insert_or_assign("n", testing::field_of(v));
  b.ctx().field_overlay[added_other].insert_or_assign("m", testing::field_of(v));

  struct Case {
    const char* what;
    TableIndex candidate;
    bool settled_elsewhere;
    bool pending;
    const char* name;
    bool kept;
  };
  // The first case sets both flags and is kept all the same, so the index is what makes the flags
  // count. The last one has an overlay, but for "m": having added some field is not enough, it
  // must be the name asked for.
  const Case cases[] = {
      {"outside the index, flags set", plain, true, true, "n", true},
      {"indexed, added here", indexed, false, false, "n", true},
      {"indexed, settled elsewhere", indexed, true, false, "n", false},
      {"indexed, pending definition", indexed, false, true, "n", false},
      {"indexed, not added here", indexed, false, false, "other", false},
      {"indexed, another name added here", added_other, false, false, "n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shared_name_filter(b.ctx(), c.candidate, c.settled_elsewhere, c.pending, c.name), c.kept) << c.what;
  }
}

// The name is looked for in the parsed type, at any depth: array element, type argument, function
// parameter. It must match whole and in case, so neither "T2" nor "t" mentions "T".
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
