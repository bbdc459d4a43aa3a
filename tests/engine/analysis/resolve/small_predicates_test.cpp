// The order of path access records, the smallest matching name and the unnamed-local-table test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/resolve/small_predicates.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "short_types.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::ValueType;
using namespace testing::short_types;
using testing::ContextBuilder;

// Each row decides on one field and mostly points later fields the other way, so a comparison that
// skips a field gives the wrong answer. In the first row key 1 beats key 2 although kind 2, name
// "z" and segment "z" would all say greater.
TEST(PathAccessLess, ComparesKeyKindNameSegmentsThenLength) {
  struct Case {
    const char* what;
    PathAccess a;
    PathAccess b;
    bool less;
  };
  // Kind 0 rows prove the name is skipped: "b" against "a" would be greater, yet the segments "a"
  // against "b" make the record less. The last row needs unsigned bytes, since 0xff is 255 and
  // sorts after 'a' (97), while as a signed char it would be -1 and sort before.
  const std::vector<Case> cases{
      {"the key first", {1, 2, "z", {"z"}}, {2, 0, "a", {"a"}}, true},
      {"then the kind", {1, 0, "", {"z"}}, {1, 1, "a", {"a"}}, true},
      {"named kinds compare names", {1, 2, "ab", {"z"}}, {1, 2, "b", {"a"}}, true},
      {"a proper prefix name first", {1, 1, "a", {"z"}}, {1, 1, "ab", {"a"}}, true},
      {"different named kinds compare kinds", {1, 2, "a", {}}, {1, 1, "b", {}}, false},
      {"kind 0 ignores its name", {1, 0, "b", {"a"}}, {1, 0, "a", {"b"}}, true},
      {"segments element by element", {1, 1, "n", {"a", "z"}}, {1, 1, "n", {"b"}}, true},
      {"a proper prefix segment first", {1, 1, "n", {"a"}}, {1, 1, "n", {"ab"}}, true},
      {"the shorter list first", {1, 1, "n", {"a"}}, {1, 1, "n", {"a", "b"}}, true},
      {"equal records", {1, 1, "n", {"a"}}, {1, 1, "n", {"a"}}, false},
      {"bytes compare unsigned", {1, 1, "\xff", {}}, {1, 1, "a", {}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_access_less(c.a, c.b), c.less) << c.what;
    // A strict order may not hold both ways, so rows expecting true are also tried swapped. Rows
    // expecting false are not, because equal records are false in both directions.
    if (c.less) { EXPECT_FALSE(path_access_less(c.b, c.a)) << c.what << " (reversed)"; }
  }
}

TEST(SmallestMatchingName, KeepsTheSmallerNameOfAMatchingType) {
  struct Case {
    const char* what;
    const char* best;
    const char* candidate;
    ValueType type;
    const char* result;
  };
  // The type sought is N on every row. A union that merely contains N is no match: either(N, S)
  // leaves "b" in place although "a" is smaller.
  const std::vector<Case> cases{
      {"a smaller matching name wins", "beta", "alpha", N, "alpha"},
      {"a larger one does not", "alpha", "beta", N, "alpha"},
      {"a prefix is smaller", "ab", "a", N, "a"},
      {"another type never wins", "beta", "alpha", S, "beta"},
      {"an equal name keeps the best", "alpha", "alpha", N, "alpha"},
      {"unions compare structurally", "b", "a", either(N, S), "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(smallest_matching_name(c.best, c.candidate, c.type, N), c.result) << c.what;
}

TEST(ExprIsUnnamedLocalTable, OnlyUnnamedTablesOfTheFile) {
  const ValueType shared_table = ValueType::table(TableIndex(GLOBAL_ID_BASE));
  ContextBuilder b;
  const auto [unnamed, unnamed_expr] = b.table_expr();
  TableInfo named;
  named.name = "Cls";
  const auto [named_id, named_expr] = b.table_expr(named);
  struct Case {
    const char* what;
    ExprId expr;
    UnnamedLocalTable answer;
  };
  // The flag and the table are separate answers: a named class table gives false but still reports
  // its id, while rows without a table of the file expect the default value.
  const std::vector<Case> cases{
      {"an unnamed table", unnamed_expr, {true, unnamed}},
      {"a named class table", named_expr, {false, named_id}},
      {"a shared table", b.constant(shared_table), {}},
      {"no table", b.constant(N), {}},
      {"no type", b.expr(Expr::Unknown{}), {}},
      {"a shared expression", ExprId(GLOBAL_ID_BASE), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(expr_is_unnamed_local_table(b.ctx(), c.expr), c.answer) << c.what;
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve
