// What a writer file exports: call results, exported return types, another global holding
// a table, and the method types of shared method values.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/deferred/export_types.hpp"
#include "engine/analysis/deferred/harvest_test_support.hpp"
#include "engine/analysis/deferred/method_type_requests.hpp"
#include "engine/analysis/deferred/self_contained.hpp"

namespace orvane::engine::analysis::deferred::testing {
namespace {

using core::TypeKind;
using core::ValueType;

// Gives the first call in expression order, or nothing if the snippet has none. The tests assert
// the result before using it, and their snippets hold a single call.
std::optional<ExprId> first_call(const FileAnalysis& a) {
  for (std::size_t i = 0; i < a.exprs.size(); ++i)
    if (a.exprs[i].as<model::Expr::Call>()) return ExprId(i);
  return std::nullopt;
}

TEST(ExprResultTypes, ACallYieldsItsCalleesReturns) {
  const FileAnalysis a = analyze_snippet("local function f() return 1, 'a' end\nlocal r = f()\n");
  const auto call = first_call(a);
  ASSERT_TRUE(call);
  const std::vector<ValueType> got = expr_result_types(a, *call);
  ASSERT_EQ(got.size(), 2u);
  // Either form of number is accepted, because the test is about the count and order of the
  // returns, not about whether the literal 1 is widened.
  EXPECT_TRUE(got[0].is(TypeKind::Number) || got[0].is(TypeKind::NumberLiteral)) << core::to_debug_string(got[0]);
  EXPECT_TRUE(got[1].is(TypeKind::String)) << core::to_debug_string(got[1]);

  // An unknown callee yields nothing.
  const FileAnalysis unknown = analyze_snippet("local r = nothing_here()\n");
  const auto unknown_call = first_call(unknown);
  ASSERT_TRUE(unknown_call);
  EXPECT_TRUE(expr_result_types(unknown, *unknown_call).empty());
}

TEST(HarvestExportType, AnyStaysAnyAndEverythingElseMeetsTheShapeStep) {
  const FileAnalysis a = analyze_snippet("local t = { x = 1 }\n");
  std::vector<std::pair<std::uint64_t, ValueType>> seen;
  // No type parameter names are kept at first, so the type variable T in the cases below comes out
  // as any. Once "T" is listed further down, it passes through unchanged.
  ExportContext ctx{a, a.store(), std::string(kWriterPath), HarvestContext::empty_table_map(), {}, std::nullopt, {}};
  // The step notes its position and the type before harvesting, then returns the harvested type
  // untouched. What harvest_export_type returns is thus its own result, and an empty list means
  // that the step was skipped.
  ctx.shape_step = [&](const ValueType& unharvested, ValueType harvested, std::uint64_t position) {
    seen.emplace_back(position, unharvested);
    return harvested;
  };
  struct Case {
    ValueType type;
    bool any;
  };
  // A union with any as one member counts as any as a whole, just like any itself. Number is the
  // one case that must reach the step.
  for (const Case& c : {Case{ValueType::any(), true}, Case{ValueType::union_unchecked({ValueType::number(), ValueType::any()}), true},
                        Case{ValueType::type_variable("T"), true}, Case{ValueType::number(), false}}) {
    SCOPED_TRACE(core::to_debug_string(c.type));
    seen.clear();
    const ValueType got = harvest_export_type(c.type, 2, ctx);
    EXPECT_EQ(got.is(TypeKind::Any), c.any);
    EXPECT_EQ(seen.empty(), c.any);
    if (!c.any) {
      // The position given to harvest_export_type, 2, must arrive in the step unchanged.
      EXPECT_EQ(seen.front().first, 2u);
    }
  }
  // Kept names survive; file tables come back self-contained, the step sees the file's type.
  ctx.kept_type_params = {"T"};
  EXPECT_EQ(harvest_export_type(ValueType::type_variable("T"), 0, ctx), ValueType::type_variable("T"));
  seen.clear();
  const ValueType table = harvest_export_type(type_of(a, "t"), 0, ctx);
  EXPECT_TRUE(table.is(TypeKind::TableShape));
  // A file's table ids mean nothing outside that file. The exported table must therefore carry its
  // shape in the type and not refer back by id.
  EXPECT_TRUE(self_contained(table));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen.front().second, type_of(a, "t"));
}

TEST(OtherGlobalHoldsTable, AnotherGlobalNameOnly) {
  // All three names hold the same table. T is the name asked about and L is local, which leaves U
  // as the only other global.
  const FileAnalysis a = analyze_snippet("T = {}\nU = T\nlocal L = T\n");
  const auto table = type_of(a, "T").table_index();
  ASSERT_TRUE(table);
  const model::Scope& root = a.scope(model::ScopeIndex(0));
  // Looks the entry up in the root scope by its text. A name that is not there is reported as a
  // failure, so that a misspelled entry cannot pass for a plain false.
  auto holds = [&](std::string_view entry) {
    for (const auto& [name, symbol] : root.symbols)
      if (name.text() && *name.text() == entry) return other_global_holds_table("T", a, *table, name, symbol);
    ADD_FAILURE() << "no root name " << entry;
    return false;
  };
  EXPECT_TRUE(holds("U"));
  EXPECT_FALSE(holds("T"));  // the name asked about
  EXPECT_FALSE(holds("L"));  // a local is no global of the file
}

TEST(MethodRequestTypes, RecordsGiveHarvestedTypesAndTheLastRequestWins) {
  const FileAnalysis a = analyze_snippet("local t = { m = function(self, x) return x end, n = 1, o = 'a' }\n");
  const auto id = type_of(a, "t").table_index();
  ASSERT_TRUE(id);
  const model::TableInfo& t = a.table(*id);

  // Requests come in the fields' order, as the per-field test gives them.
  std::vector<MethodTypeRequest> requests;
  // The callback decides field by field. It turns "n" down with nullopt and gives "m" id 1 and "o"
  // id 2, so two requests remain in the order of the fields.
  collect_method_requests(requests, t.fields, TableIndex::global(0),
                          [](TableIndex, std::string_view name, const FieldInfo& field) -> std::optional<MethodTypeRequest> {
                            if (name == "n") return std::nullopt;
                            return MethodTypeRequest{ExprId::global(name == "m" ? 1 : 2), &field};
                          });
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].expr, ExprId::global(1));
  // A request without a field has nothing to harvest and yields nil.
  requests.push_back({ExprId::global(3), nullptr});
  requests.push_back({ExprId::global(2), nullptr});  // replaces the string field's type

  std::vector<std::size_t> folded_sizes;
  const auto types = method_request_types(
      requests, a, a.store(), std::string(kWriterPath), HarvestContext::empty_table_map(),
      [&](std::vector<ValueType> list) -> std::optional<ValueType> {
        folded_sizes.push_back(list.size());
        return ValueType::union_of(std::move(list));
      });
  // Four requests give three results, because id 2 was requested twice. The later request, which
  // has no field, turns the string into nil.
  ASSERT_EQ(types.size(), 3u);
  const ValueType& m = types.at(ExprId::global(1).value());
  EXPECT_TRUE(m.is(TypeKind::FunctionSig)) << core::to_debug_string(m);
  EXPECT_TRUE(self_contained(m));
  EXPECT_EQ(types.at(ExprId::global(3).value()), ValueType::nil());
  EXPECT_EQ(types.at(ExprId::global(2).value()), ValueType::nil());
  // The fold ran for the two requests with a field, one type each, and not for the two without.
  // The string for id 2 was still folded before the later request replaced it.
  EXPECT_EQ(folded_sizes, (std::vector<std::size_t>{1, 1}));

  // A fold that gives nothing leaves the id out.
  const auto none = method_request_types({requests[0]}, a, a.store(), std::nullopt, HarvestContext::empty_table_map(),
                                         [](std::vector<ValueType>) -> std::optional<ValueType> { return std::nullopt; });
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred::testing
