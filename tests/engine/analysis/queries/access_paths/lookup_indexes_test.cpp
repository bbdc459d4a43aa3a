// The per-query lookup indexes against the scans they replace, on generated Lua programs:
// every lookup, and the member targets and field types built on them, answer the same with
// and without an index scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/references.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

// A program of classes, constructors, self-returning methods, chained and nested calls and
// field chains over a few shared names, so that ranges and names repeat; sometimes cut short
// so the parser recovers from broken input.
std::string generated_program(std::mt19937& rng) {
  const std::vector<std::string> tables{"A", "B", "C"};
  const std::vector<std::string> fields{"x", "get", "new", "inner"};
  const auto pick = [&](const std::vector<std::string>& from) {
    // Both bounds of the distribution are inclusive, hence the minus 1. The standard fixes the
    // engine's sequence but not how a distribution maps it, so one seed may give other programs
    // under another standard library.
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  };
  std::string out;
  for (const std::string& t : tables) {
    // Each program opens with the same three tables, whose `new` and `get` give the chained calls
    // below something to resolve through.
    out += "local " + t + " = { x = 1, inner = { x = 2 } }\n";
    out += "function " + t + ".new() return setmetatable({}, { __index = " + t + " }) end\n";
    out += "function " + t + ":get() return self end\n";
  }
  const int statements = std::uniform_int_distribution<int>(4, 18)(rng);
  for (int i = 0; i < statements; ++i) {
    const std::string t = pick(tables);
    const std::string f = pick(fields);
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
      case 0:
        // The loop counter keeps the local's name unique while table and field names repeat. With
        // i = 3, B and `x` this writes `local v3 = B.new():get().x`.
        out += "local v" + std::to_string(i) + " = " + t + ".new():get()." + f + "\n";
        break;
      case 1:
        out += t + "." + f + " = " + pick(tables) + ".new()\n";
        break;
      case 2:
        out += "local w" + std::to_string(i) + " = " + t + ":get():get():" + f + "()\n";
        break;
      case 3:
        out += "print(" + t + ".inner." + f + ", " + t + "[\"" + f + "\"])\n";
        break;
      case 4:
        out += "function " + t + ":m" + std::to_string(i) + "(a) return a." + f + ", self." + f + " end\n";
        break;
      case 5:
        out += "local u" + std::to_string(i) + " = (" + t + ".new())." + f + "\n";
        break;
      case 6:
        // A third name is drawn here, so a field can be written below another field: `if A.x then
        // A.x.get = nil end`.
        out += "if " + t + "." + f + " then " + t + "." + f + "." + pick(fields) + " = nil end\n";
        break;
      default:
        // The receiver is a string, so these calls start from none of the three tables.
        out += "local s" + std::to_string(i) + " = ('" + f + "'):upper():" + pick(fields) + "()\n";
        break;
    }
  }
  if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
    // About one program in four loses its tail. The new length runs from half the text to one byte
    // less than the whole, so something is always cut and the preamble keeps the text from being
    // empty.
    out.resize(std::uniform_int_distribution<std::size_t>(out.size() / 2, out.size() - 1)(rng));
  }
  return out;
}

// Compares the lookups directly, calling the scan and the indexed form side by side while a scope
// is active.
void expect_lookups_agree(const QuerySnippet& s, const std::string& text) {
  const AnalysisData& data = s.file;
  const LookupIndexScope scope(data);
  const LookupIndexes* index = active_lookup_indexes(data);
  // A fatal assertion leaves just this helper, not the test that called it, so the callers look
  // for failures themselves.
  ASSERT_NE(index, nullptr);
  std::vector<ExprId> scanned;
  std::vector<ExprId> scratch;
  std::vector<FunctionIndex> scanned_functions;
  std::vector<FunctionIndex> function_scratch;
  // Runs to one past the end offset, so positions where nothing can start are asked about as well;
  // a text of 10 bytes is probed from 0 to 11.
  for (TextSize offset = 0; offset <= text.size() + 1; ++offset) {
    scanned.clear();
    scan_field_accesses_at(data, offset, scanned);
    // The result is copied into a vector and compared before the next call is given the same
    // scratch vector.
    const auto indexed = indexed_field_accesses_at(data, offset, scratch);
    EXPECT_EQ(std::vector<ExprId>(indexed.begin(), indexed.end()), scanned) << "field accesses at " << offset;
    scanned_functions.clear();
    scan_functions_starting_at(data, offset, scanned_functions);
    const auto functions = indexed_functions_starting_at(data, offset, function_scratch);
    EXPECT_EQ(std::vector<FunctionIndex>(functions.begin(), functions.end()), scanned_functions)
        << "functions at " << offset;
  }
  // Every call's own range, its near misses, and a reversed range.
  for (const Expr& expr : data.exprs) {
    const auto* call = expr.as<Expr::Call>();
    if (!call) continue;
    const TextSize a = call->range.start;
    const TextSize b = call->range.end;
    // For a call at 5 to 9 this asks about (5, 9), (5, 10), (6, 9) and (9, 5). A near miss may be
    // the exact range of another call, so the scan supplies the expected answer instead of an
    // assumed empty one.
    for (const auto& [start, end] : {std::pair{a, b}, std::pair{a, b + 1}, std::pair{a + 1, b}, std::pair{b, a}}) {
      for (const bool first_result : {false, true}) {
        EXPECT_EQ(index->call_with_range(start, end, first_result), scan_call_with_range(data, start, end, first_result))
            << "call [" << start << ", " << end << ") first_result " << first_result;
      }
    }
  }
}

// The answers built on the lookups: scanned first (no scope), then under one scope. Gives the
// number of member targets found, so a generator that stopped making any is noticed.
std::size_t expect_queries_agree(const QuerySnippet& s, const std::string& text) {
  const syntax::SyntaxTree& tree = *s.tree;
  const auto kinds = tree.tokens().kinds();
  std::vector<std::optional<NameTarget>> targets;
  std::vector<std::optional<ExprId>> calls;
  std::vector<std::optional<core::ValueType>> field_types;
  // The same closure fills both sets of results, so entries line up by position and whole vectors
  // can be compared.
  const auto collect = [&](auto& target_out, auto& call_out, auto& type_out) {
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
      // The loop index doubles as the token's index in the tree. Names alone are asked about,
      // while field types below are sampled at each offset.
      if (kinds[i] != syntax::SyntaxKind::Name) continue;
      target_out.push_back(name_target(s.file, tree, i));
      call_out.push_back(call_expr_of_node(s.file, syntax::SyntaxToken(&tree, i).parent()));
    }
    for (TextSize offset = 0; offset <= text.size(); ++offset) type_out.push_back(field_access_type_at(s.file, offset));
  };
  // Without this check a scope left active would have the index compared with itself, and the test
  // would pass without proving anything.
  EXPECT_EQ(active_lookup_indexes(s.file), nullptr);
  collect(targets, calls, field_types);
  std::vector<std::optional<NameTarget>> indexed_targets;
  std::vector<std::optional<ExprId>> indexed_calls;
  std::vector<std::optional<core::ValueType>> indexed_types;
  {
    const LookupIndexScope scope(s.file);
    collect(indexed_targets, indexed_calls, indexed_types);
  }
  EXPECT_EQ(indexed_targets, targets);
  EXPECT_EQ(indexed_calls, calls);
  EXPECT_EQ(indexed_types, field_types);
  // Counts the targets of the scanned run; the comparison above has already checked that the
  // indexed run gives the same ones.
  return static_cast<std::size_t>(std::count_if(targets.begin(), targets.end(), [](const auto& t) { return t.has_value(); }));
}

TEST(LookupIndexes, AnswerAsTheScansOnGeneratedPrograms) {
  std::mt19937 rng(9301);
  std::size_t targets = 0;
  for (int round = 0; round < 40; ++round) {
    const std::string text = generated_program(rng);
    SCOPED_TRACE(text);
    const QuerySnippet s = analyze_snippet(text);
    expect_lookups_agree(s, text);
    targets += expect_queries_agree(s, text);
    // Ends at the first program that disagrees, so the trace shows one source and later rounds do
    // not bury it.
    if (::testing::Test::HasFailure()) return;
  }
  // Two runs that both find nothing would agree as well. Over 40 programs this asks for more than
  // five targets each on average.
  EXPECT_GT(targets, 200u) << "the programs exercise member targets";
}

TEST(LookupIndexes, MemberReferencesMatchAPerTokenScan) {
  // The references query runs under its own scope; the oracle asks name_target per token with
  // no scope at all.
  std::mt19937 rng(77);
  for (int round = 0; round < 20; ++round) {
    const std::string text = generated_program(rng);
    SCOPED_TRACE(text);
    const QuerySnippet s = analyze_snippet(text);
    const syntax::SyntaxTree& tree = *s.tree;
    const auto kinds = tree.tokens().kinds();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] != syntax::SyntaxKind::Name) continue;
      const std::optional<NameTarget> target = name_target(s.file, tree, i);
      // Names without a member target, such as those of plain locals, have no owner to search for.
      if (!target) continue;
      std::vector<TextRange> expected;
      for (std::uint32_t j = 0; j < kinds.size(); ++j) {
        if (kinds[j] != syntax::SyntaxKind::Name) continue;
        const syntax::SyntaxToken token(&tree, j);
        // Comparing the text first spares a name_target call for tokens that could not match; this
        // loop already runs over the file once for each target.
        if (token.text() != target->name) continue;
        const std::optional<NameTarget> other = name_target(s.file, tree, j);
        // A token with two or more candidates is not demanded of the query, even when its first
        // owner agrees, because it does not resolve to one owner alone.
        if (other && other->owner == target->owner && other->candidates.size() < 2) expected.push_back(token.text_range());
      }
      const std::vector<TextRange> found =
          references_to(s.file, tree, ReferenceTarget::member(target->owner, target->name), true, false);
      // Every token that resolves straight to the owner is found (the query adds constructor
      // keys, parents and string arguments on top).
      for (const TextRange& r : expected) {
        EXPECT_NE(std::find(found.begin(), found.end(), r), found.end())
            << target->name << " at " << r.start << " (from token " << i << ")";
      }
    }
    if (::testing::Test::HasFailure()) return;
  }
}

// Follows which analysis has its indexes active as scopes open and close, including two scopes on
// one analysis and a scope on another in between.
TEST(LookupIndexes, ScopesNestAndStayWithTheirAnalysis) {
  const QuerySnippet a = analyze_snippet("local T = {}\nfunction T.f() end\nprint(T.f())\n");
  const QuerySnippet b = analyze_snippet("local U = {}\nU.g = 1\n");
  EXPECT_EQ(active_lookup_indexes(a.file), nullptr);
  {
    const LookupIndexScope outer(a.file);
    const LookupIndexes* first = active_lookup_indexes(a.file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(active_lookup_indexes(b.file), nullptr) << "indexes answer only for their own analysis";
    {
      const LookupIndexScope inner(a.file);
      EXPECT_EQ(active_lookup_indexes(a.file), first) << "a nested scope over the same analysis reuses the outer";
      // Opening a scope on another analysis hides the outer one until it closes, so at most one of
      // the two has indexes at a time. Locals are destroyed in reverse order, so this scope ends
      // before `inner` does.
      const LookupIndexScope other(b.file);
      EXPECT_NE(active_lookup_indexes(b.file), nullptr);
      EXPECT_EQ(active_lookup_indexes(a.file), nullptr);
    }
    EXPECT_EQ(active_lookup_indexes(a.file), first) << "leaving the inner scopes restores the outer";
  }
  // With the last scope gone there are no indexes left, the same state as before the first one
  // opened.
  EXPECT_EQ(active_lookup_indexes(a.file), nullptr);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
