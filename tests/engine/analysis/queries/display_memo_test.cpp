// The display memo of a finished analysis: every answer equals the walk without it, in any
// order of asking, and asking about every link of a long access chain stays linear.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"
#include "support/repeated_text.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using Shown = std::optional<core::ValueType>;

std::string shown_text(const Shown& t) { return t ? core::to_debug_string(*t) : "<none>"; }

FileAnalysis analysed(const std::string& text) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  return pipeline::analyze_file(std::move(tree), testing::TestStoreBuilder().build(), ir::AnalysisOptions{});
}

// A chain of links drawn from method calls, fields, indexes, calls whose arguments read
// earlier locals, and `and`/`or` around a link, over several receivers.
std::string generated_chain(std::mt19937& rng, int links) {
  static const std::vector<std::string> receivers = {"t", "obj", "Unknown", "L[1]", "(obj or t)"};
  static const std::vector<std::string> link_forms = {":m()", ".f", "[1]", ":m(a, obj)", ".g(a)", "()", ":n()"};
  std::string text =
      "local obj = {f = {}, g = function(x) return x end}\n"
      "function obj:m(...) return self end\n"
      "function obj:n() return obj.f end\n"
      "local L = {obj, obj}\n"
      "local a = obj:m()\n";
  for (int line = 0; line < 4; ++line) {
    std::string chain = receivers[rng() % receivers.size()];
    for (int i = 0; i < links; ++i) {
      chain += link_forms[rng() % link_forms.size()];
      if (rng() % 11 == 0) chain = "(" + chain + " and a or obj)";
    }
    text += "local v" + std::to_string(line) + " = " + chain + "\n";
    text += "a = v" + std::to_string(line) + "\n";
  }
  return text;
}

enum class Order { Ascending, Descending, Shuffled };

// Asks about every expression in `order` through the memo, and compares each answer
// with the walk without it.
void expect_memo_equal(const std::string& text, bool hide_stored, Order order, std::uint32_t seed) {
  FileAnalysis file = analysed(text);
  if (hide_stored) file.expr_type_memo.clear();
  std::vector<std::uint64_t> ids(file.exprs.size());
  for (std::uint64_t i = 0; i < ids.size(); ++i) ids[i] = i;
  if (order == Order::Descending) std::reverse(ids.begin(), ids.end());
  if (order == Order::Shuffled) std::shuffle(ids.begin(), ids.end(), std::mt19937(seed));
  const AnalysisData& plain = file;
  const DisplayMemoScope scope(file);
  // The viewed answers are read again after every later ask: whatever they point into must
  // not move meanwhile. Every other one is viewed before its copy is asked for (a first ask).
  std::vector<Shown> fresh(ids.size());
  std::vector<const Shown*> viewed;
  std::vector<std::string> walked_texts;
  for (const std::uint64_t i : ids) {
    const ExprId e(i);
    const bool view_first = viewed.size() % 2 == 0;
    if (view_first) viewed.push_back(&expr_display_type_view(file, e, fresh[viewed.size()]));
    const Shown memo = expr_display_type(file, e);
    const Shown walked = expr_display_type(plain, ResolvedTypeView(file.expr_type_memo), e);
    ASSERT_EQ(shown_text(memo), shown_text(walked)) << "expression " << i << " of\n" << text;
    // Asked again, the kept answer is the same.
    ASSERT_EQ(shown_text(expr_display_type(file, e)), shown_text(walked)) << "expression " << i;
    if (!view_first) viewed.push_back(&expr_display_type_view(file, e, fresh[viewed.size()]));
    walked_texts.push_back(shown_text(walked));
  }
  for (std::size_t k = 0; k < viewed.size(); ++k)
    ASSERT_EQ(shown_text(*viewed[k]), walked_texts[k]) << "viewed expression " << ids[k] << " of\n" << text;
}

TEST(DisplayMemo, AnswersEqualTheWalkWithoutItOnGeneratedChains) {
  struct Case {
    std::string name;
    bool hide_stored;
    Order order;
  };
  const std::vector<Case> cases = {
      {"stored, ascending", false, Order::Ascending},   {"stored, descending", false, Order::Descending},
      {"hidden, ascending", true, Order::Ascending},    {"hidden, descending", true, Order::Descending},
      {"hidden, shuffled", true, Order::Shuffled},
  };
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    const std::string text = generated_chain(rng, 3 + static_cast<int>(seed % 4) * 6);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + ", seed " + std::to_string(seed));
      expect_memo_equal(text, c.hide_stored, c.order, seed);
    }
  }
}

// A field written a hundred times from other tables' fields, each value kept before the read
// is asked: the read's walk stands in for more answers and tries more ids than its short
// lists hold.
TEST(DisplayMemo, AnswersEqualTheWalkWithoutItOnWideWalks) {
  std::string text = "local t = {}\n";
  for (int i = 0; i < 100; ++i) {
    const std::string n = std::to_string(i);
    text += "local a" + n + " = {g = " + n + "}\nt.f = a" + n + ".g\n";
  }
  text += "local y = t.f\nlocal z = y and t.f\n";
  for (const Order order : {Order::Ascending, Order::Descending, Order::Shuffled}) {
    expect_memo_equal(text, true, order, 3);
    expect_memo_equal(text, false, order, 3);
  }
}

// Shapes where the walk meets an expression twice or goes round a cycle: the visited set
// cuts those walks, and a kept answer must not hide the cut.
TEST(DisplayMemo, AnswersEqualTheWalkWithoutItWhereTheWalkIsCut) {
  const std::vector<std::string> texts = {
      "local x = f()\nlocal y, z = x:m(), x:m()\nlocal w = y and z or y\n",
      "local t = {}\nt.a = t\nt.b = t.a.a.a\nlocal c = t.b.a\n",
      "local x\nwhile c do if d then x = x end x = x and x.f end\nlocal y = x\n",
      "local t = {}\nfunction t:m() return self, self:m() end\nlocal a, b = t:m():m()\nlocal c = a and b\n",
      "local p = {q = {}}\np.q.r = p\nlocal s = p.q.r.q.r.q\nlocal u = s or p.q\n",
  };
  for (const std::string& text : texts) {
    for (const Order order : {Order::Ascending, Order::Descending, Order::Shuffled}) {
      SCOPED_TRACE(text);
      expect_memo_equal(text, true, order, 7);
      expect_memo_equal(text, false, order, 7);
    }
  }
}

// `c and (c)` over one shared constant: the walk shows the constant once, so the right
// side has no type and neither has the whole. Asked after `(c)` and `c`, the kept answer
// of `c` stands in on the left, the right side steps into what it left behind, and the
// walk runs again without stand-ins.
TEST(DisplayMemo, ASharedOperandStaysShownOnceAfterItsAnswerWasKept) {
  testing::ContextBuilder b;
  const ExprId c = b.constant(core::ValueType::number());
  const ExprId wrapped = b.expr(Expr::SameAs{c});
  const ExprId both = b.expr(Expr::Binary{OperatorCode::And, c, wrapped});
  const FileAnalysis file = into_result(std::move(b.ctx()));
  const AnalysisData& plain = file;
  const Shown walked = expr_display_type(plain, ResolvedTypeView(file.expr_type_memo), both);
  ASSERT_EQ(shown_text(walked), "<none>");
  const DisplayMemoScope scope(file);
  for (const ExprId e : {wrapped, c, both, wrapped, both})
    EXPECT_EQ(shown_text(expr_display_type(file, e)),
              shown_text(expr_display_type(plain, ResolvedTypeView(file.expr_type_memo), e)))
        << e.value();
}

// An answer kept for a leaf asked first carries the same bounds as the one a walk through
// its parent keeps: a later stand-in for it must conflict where the walk's would.
TEST(DisplayMemo, ALeafAskedFirstIsKeptAsAWalkThroughItsParentKeepsIt) {
  testing::ContextBuilder b;
  const SymbolIndex local = b.local("x", b.root());
  b.resolve(local, 0, core::ValueType::string());
  const std::vector<std::pair<std::string, ExprId>> leaves = {
      {"constant", b.constant(core::ValueType::number())},
      {"symbol", b.ref(local, 0)},
      {"table", b.table_expr().second},
      {"function", b.expr(Expr::FunctionLiteral{b.function()})},
      {"unknown", b.expr(Expr::Unknown{})},
  };
  std::vector<ExprId> parents;
  for (const auto& leaf : leaves) parents.push_back(b.expr(Expr::SameAs{leaf.second}));
  const FileAnalysis file = into_result(std::move(b.ctx()));
  const auto kept_after = [&](ExprId asked, ExprId leaf) {
    const DisplayMemoScope scope(file);
    (void)expr_display_type(file, asked);
    const ExprDisplayMemo* memo = DisplayMemoScope::memo_for(file);
    const ExprDisplayMemo::Entry* kept = memo->find(leaf.value());
    EXPECT_TRUE(kept);
    return kept ? std::optional<ExprDisplayMemo::Entry>(*kept) : std::nullopt;
  };
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    SCOPED_TRACE(leaves[i].first);
    const auto direct = kept_after(leaves[i].second, leaves[i].second);
    const auto walked = kept_after(parents[i], leaves[i].second);
    ASSERT_TRUE(direct && walked);
    EXPECT_EQ(shown_text(direct->type), shown_text(walked->type));
    EXPECT_EQ(direct->lowest, walked->lowest);
    EXPECT_EQ(direct->highest, walked->highest);
    EXPECT_EQ(direct->reach, walked->reach);
  }
}

// Where the memo says an operation's operands show one step below it what they showed on
// their own, a walk of the operation that reaches them shows them so: over chains, cuts and
// a field whose values hold the very comparison that reads it.
TEST(DisplayMemo, OperandsShownAsKeptShowSoBelowTheirOperation) {
  std::vector<std::string> texts = {
      "local t = {}\nt.x = 1\nt.x = t.x < 10\nlocal y = t.x < 10\n",
      "local t = {a = 1}\nwhile t.a < 10 do t.a = t.a + 1 end\nlocal u = t.a .. t.a\n",
      "local x = f()\nlocal y, z = x:m(), x:m()\nlocal w = y and z or y\n",
      "local t = {}\nt.a = t\nt.b = t.a.a.a\nlocal c = t.b.a == t.b\n",
      "local p = {q = {}}\np.q.r = p\nlocal s = p.q.r.q.r.q\nlocal u = s or p.q\n",
  };
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    texts.push_back(generated_chain(rng, 3 + static_cast<int>(seed % 3) * 5));
  }
  std::size_t kept_pairs = 0;
  std::size_t refused_pairs = 0;
  for (const std::string& text : texts) {
    for (const bool hide_stored : {false, true}) {
      FileAnalysis file = analysed(text);
      if (hide_stored) file.expr_type_memo.clear();
      const AnalysisData& plain = file;
      const ResolvedTypeView resolved(file.expr_type_memo);
      const DisplayMemoScope scope(file);
      for (std::uint64_t i = 0; i < file.exprs.size(); ++i) {
        const auto* binary = file.expr(ExprId(i)).as<Expr::Binary>();
        if (!binary) continue;
        const std::array<ExprId, 2> operands = {binary->lhs, binary->rhs};
        std::array<Shown, 2> own;
        for (std::size_t k = 0; k < 2; ++k) own[k] = expr_display_type(file, operands[k]);
        if (!children_show_as_kept(file, ExprId(i), operands)) {
          ++refused_pairs;
          continue;
        }
        ++kept_pairs;
        VisitedSet visited;
        visited.insert(ExprId(i));
        for (std::size_t k = 0; k < 2; ++k)
          ASSERT_EQ(shown_text(display_type_of_expr(plain, resolved, operands[k], visited, 1)), shown_text(own[k]))
              << "operand " << k << " of expression " << i << " in\n" << text;
      }
    }
  }
  EXPECT_GT(kept_pairs, 0u);
  EXPECT_GT(refused_pairs, 0u);
}

// `c and (c)` over one shared constant: on its own the right side shows a number, below the
// operation the constant is already visited and it shows nothing. The left side's kept
// answer covers the id the right side's walk tries, so the memo cannot vouch for the pair;
// nor without an open memo.
TEST(DisplayMemo, OperandsThatShareAnIdAreNotShownAsKept) {
  testing::ContextBuilder b;
  const ExprId c = b.constant(core::ValueType::number());
  const ExprId wrapped = b.expr(Expr::SameAs{c});
  const ExprId both = b.expr(Expr::Binary{OperatorCode::And, c, wrapped});
  const ExprId other = b.constant(core::ValueType::string());
  const ExprId pair = b.expr(Expr::Binary{OperatorCode::Concat, c, other});
  const FileAnalysis file = into_result(std::move(b.ctx()));
  const std::array<ExprId, 2> shared = {c, wrapped};
  const std::array<ExprId, 2> apart = {c, other};
  EXPECT_FALSE(children_show_as_kept(file, pair, apart));
  const DisplayMemoScope scope(file);
  EXPECT_FALSE(children_show_as_kept(file, pair, apart));  // neither was shown yet
  for (const ExprId e : {c, wrapped, other}) (void)expr_display_type(file, e);
  EXPECT_FALSE(children_show_as_kept(file, both, shared));
  EXPECT_TRUE(children_show_as_kept(file, pair, apart));
}

// With the stored list covering every id (as after an analysis), a reference is shown from
// its version without being kept, and still counts as kept below an operation unless the
// operation reads the very same expression twice.
TEST(DisplayMemo, ReferencesAreShownWithoutKeepingAndCountAsKept) {
  testing::ContextBuilder b;
  const SymbolIndex local = b.local("x", b.root());
  b.resolve(local, 0, core::ValueType::string());
  const ExprId first = b.ref(local, 0);
  const ExprId second = b.ref(local, 0);
  const ExprId pair = b.expr(Expr::Binary{OperatorCode::Concat, first, second});
  const ExprId twice = b.expr(Expr::Binary{OperatorCode::Concat, first, first});
  FileAnalysis file = into_result(std::move(b.ctx()));
  file.expr_type_memo.resize(file.exprs.size());
  const DisplayMemoScope scope(file);
  EXPECT_EQ(shown_text(expr_display_type(file, first)), "String(None)");
  EXPECT_EQ(DisplayMemoScope::memo_for(file)->find(first.value()), nullptr);
  const std::array<ExprId, 2> apart = {first, second};
  const std::array<ExprId, 2> same = {first, first};
  EXPECT_TRUE(children_show_as_kept(file, pair, apart));
  EXPECT_FALSE(children_show_as_kept(file, twice, same));
  VisitedSet visited;
  visited.insert(pair);
  const ResolvedTypeView resolved(file.expr_type_memo);
  EXPECT_EQ(shown_text(display_type_of_expr(file, resolved, second, visited, 1)), "String(None)");
}

// A scope serves only its own analysis and only while it is open.
// Without an open memo the view answers as the walk, through the stored types and the walk.
TEST(DisplayMemo, ViewWithoutAScopeAnswersAsTheWalk) {
  std::mt19937 rng(5);
  const std::string text = generated_chain(rng, 9);
  for (const bool hide_stored : {false, true}) {
    FileAnalysis file = analysed(text);
    if (hide_stored) file.expr_type_memo.clear();
    const AnalysisData& plain = file;
    for (std::uint64_t i = 0; i < file.exprs.size(); ++i) {
      Shown fresh;
      const Shown& viewed = expr_display_type_view(file, ExprId(i), fresh);
      ASSERT_EQ(shown_text(viewed), shown_text(expr_display_type(plain, ResolvedTypeView(file.expr_type_memo), ExprId(i))))
          << "expression " << i << (hide_stored ? " (stored hidden)" : "");
    }
  }
}

TEST(DisplayMemo, ScopeServesOnlyItsAnalysis) {
  const std::string text = "local t = {}\nfunction t:m() return self end\nlocal v = t:m():m()\n";
  FileAnalysis first = analysed(text);
  FileAnalysis second = analysed(text);
  first.expr_type_memo.clear();
  second.expr_type_memo.clear();
  const ExprId last(first.exprs.size() - 1);
  const Shown plain = expr_display_type(static_cast<const AnalysisData&>(first), ResolvedTypeView(), last);
  {
    const DisplayMemoScope scope(first);
    EXPECT_EQ(shown_text(expr_display_type(first, last)), shown_text(plain));
    EXPECT_EQ(DisplayMemoScope::memo_for(second), nullptr);
    EXPECT_NE(DisplayMemoScope::memo_for(first), nullptr);
    EXPECT_EQ(shown_text(expr_display_type(second, last)), shown_text(plain));
  }
  EXPECT_EQ(DisplayMemoScope::memo_for(first), nullptr);
}

// Every link of `x = t:m():m()...` asked in expression order, as the rules ask, with no type
// stored (so each asking walks): eight rounds with a fresh memo each, the best of five
// (the times are short and the machine may be busy).
double ask_every_link_seconds(int links) {
  FileAnalysis file = analysed("x = t" + test::repeated(":m()", links) + "\n");
  file.expr_type_memo.clear();
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < 8; ++round) {
      const DisplayMemoScope scope(file);
      for (std::uint64_t i = 0; i < file.exprs.size(); ++i) (void)expr_display_type(file, ExprId(i));
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Eight times the links: a linear walk takes about eight times as long, a quadratic one 64
// times. The bound sits far from both, so a busy machine does not tip it.
TEST(DisplayMemo, AskingEveryLinkOfAMethodChainStaysLinear) {
  const double n = ask_every_link_seconds(500);
  const double eight_n = ask_every_link_seconds(4000);
#if !defined(__SANITIZE_ADDRESS__)
  // Under the address sanitizer, fresh shadow memory for the longer chain costs more than the
  // walks, so only the release build's times say anything about them.
  EXPECT_LE(eight_n, 24 * n) << "500 links: " << n << " s; 4,000 links: " << eight_n << " s";
#else
  (void)n;
  (void)eight_n;
#endif
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
