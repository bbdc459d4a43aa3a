// The marks of field reads the merged type does not explain, and the compared
// literals that fit the merged type.
#include <gtest/gtest.h>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/table_fixtures.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// Both expression ids are the same for every use, so the uses in a test differ only by name and
// position. The position is what the marks report.
FieldUse use(std::string name, std::uint32_t position) { return FieldUse{std::move(name), ExprId(0), ExprId(1), position}; }

TEST(EvidenceFilters, MarksAreTheReadsNoTableOfTheMergedTypeHas) {
  ContextBuilder b;
  const ExprId value = b.constant(ValueType::number());
  const TableIndex base = b.table(table_of({"Base", {{"inherited", field_of(value, ValueType::number())}}}));
  const TableIndex named = b.table(table_of({"Named", {{"name", field_of(value, ValueType::string())}}, {base}}));
  const TableIndex other = b.table(table_of({"Other", {{"size", field_of(value, ValueType::number())}}}));
  ParamUseEvidence evidence;
  // The read of size at 20 is listed twice on purpose, and each expected list that contains 20 has
  // it once.
  evidence.field_uses = {use("name", 10), use("size", 20), use("inherited", 30), use("size", 20), use("missing", 40)};
  struct Case {
    const char* what;
    ValueType merged;
    std::vector<std::uint32_t> marks;
  };
  // Named has name itself and gets inherited from Base, which leaves size at 20 and missing at 40.
  // Adding Other to the union explains size too, so only 40 remains. A number has no table that
  // could explain anything, so every position is marked.
  const std::vector<Case> cases = {
      {"one class, parents included", ValueType::table(named), {20, 40}},
      {"nil removed", ValueType::union_of({ValueType::table(named), ValueType::nil()}), {20, 40}},
      {"either table explains", ValueType::union_of({ValueType::table(named), ValueType::table(other)}), {40}},
      {"no table: every use, no repeats", ValueType::number(), {10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(resolve_call::param_use_marks(b.ctx(), evidence, c.merged), c.marks);
  }
}

TEST(EvidenceFilters, ComparedLiteralsThatFitTheMergedTypeInOrder) {
  ContextBuilder b;
  ParamUseEvidence evidence;
  // String occurs twice but is expected once in each result that has it.
  evidence.compared_literals = {ValueType::string(), ValueType::number(), ValueType::string(),
                                ValueType::boolean()};
  struct Case {
    const char* what;
    ValueType merged;
    std::vector<ValueType> fitting;
  };
  // The result follows the order of the evidence and not that of the merged type. The union names
  // number first, yet string comes out first because it was compared first. Boolean fits none of
  // the merged types and is left out throughout.
  const std::vector<Case> cases = {
      {"one kind", ValueType::string(), {ValueType::string()}},
      {"a union", ValueType::union_of({ValueType::number(), ValueType::string()}),
       {ValueType::string(), ValueType::number()}},
      {"nothing fits", ValueType::table(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(resolve_call::fitting_compared_literals(b.ctx(), evidence, c.merged), c.fitting);
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
