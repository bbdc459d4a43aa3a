// Syntax walks: blocks that always exit, loops that never end, breaks, access-chain
// names and enclosing functions, on parsed fixtures.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/syntax_walks.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis {
namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Runs the syntax walks on short sources and compares their answers with tables of expected
// results. Parsed owns the tree for as long as a test reads its nodes, and its first() picks the
// node where a walk starts, so a source must hold the wanted node ahead of others of that kind.
// The exit tests pass calls_error as the predicate that tells which calls do not return. Most
// checks print the source, so a failing row can be told apart.
struct Parsed {
  explicit Parsed(std::string_view text) : tree(std::make_unique<syntax::SyntaxTree>(syntax::parser::parse(text))) {}
  SyntaxNode root() const { return tree->root(); }
  SyntaxNode first(SyntaxKind kind) const {
    for (SyntaxNode n : root().descendant_nodes())
      if (n.kind() == kind) return n;
    ADD_FAILURE() << "no node of the kind";
    return root();
  }
  std::unique_ptr<syntax::SyntaxTree> tree;
};

// `error(...)` never returns; other calls do.
bool calls_error(const SyntaxNode& statement) { return statement.text().rfind("error", 0) == 0; }

TEST(BlockAlwaysExits, Cases) {
  struct Case {
    const char* code;
    bool exits;
  };
  // An `if` exits only with an `else` and when every arm exits. A `do` block is not credited with
  // its inner return, and a loop counts only when it cannot end: the literal `true` qualifies, `1`
  // does not. A `break` matters only to the loop it belongs to, so one in a nested `for` leaves
  // the outer `while true` endless.
  const Case cases[] = {
      {"return 1", true},
      {"return 1 -- done", true},
      {"local x = 1", false},
      {"", false},
      {"error('x')", true},
      {"print('x')", false},
      {"if a then return 1 else return 2 end", true},
      {"if a then return 1 end", false},
      {"if a then return 1 elseif b then x = 1 else return 2 end", false},
      {"if a then return 1 elseif b then error() else return 2 end", true},
      {"if a then return 1 else end", false},
      {"do return 1 end", false},
      {"while true do end", true},
      {"while (true) do local x end", true},
      {"while 1 do end", false},
      {"while true do break end", false},
      {"while true do for i = 1, 2 do break end end", true},
      {"while true do local f = function() while false do break end end end", true},
      {"repeat until false", true},
      {"repeat until true", false},
      {"repeat if x then break end until false", false},
      {"for i = 1, 2 do return end", false},
  };
  for (const Case& c : cases) {
    Parsed p(c.code);
    EXPECT_EQ(block_always_exits(p.root(), calls_error), c.exits) << c.code;
  }
  // Only the body's tail counts: a `break` or a statement followed by trivia or `;` still ends it.
  const Case loop_bodies[] = {
      {"while x do print(1) break end", true},
      {"while x do print(1) break -- done\n end", true},
      {"while x do break print(1) end", false},
      {"while x do error('x'); end", true},
      {"while x do error('x') print(1) end", false},
      {"while x do return; end", true},
  };
  for (const Case& c : loop_bodies) {
    Parsed loop(c.code);
    // Starts at the loop's body, not at the root: `while x do return; end` has a body that exits,
    // though the loop itself may run zero times.
    EXPECT_EQ(block_always_exits(loop.first(SyntaxKind::WhileLoop).block().value(), calls_error), c.exits) << c.code;
  }
  // Without a predicate, calls return.
  EXPECT_FALSE(block_always_exits(Parsed("error('x')").root(), {}));
}

TEST(LoopNeverEnds, OnlyWhileAndRepeat) {
  // The body is empty, so the answer depends on the loop kind alone: a counting loop is not
  // endless even without a `break`.
  Parsed p("for i = 1, 2 do end");
  const auto statement = syntax::Statement::cast(p.first(SyntaxKind::ForCountLoop));
  ASSERT_TRUE(statement);
  EXPECT_FALSE(loop_never_ends(*statement));
}

TEST(BoolLiterals, ThroughParentheses) {
  struct Case {
    const char* code;
    bool wanted;
    bool result;
  };
  // `wanted` picks the literal looked for, so `true` fails when false is wanted. `nil` does not
  // pass for false nor `1` for true, as the test is about the literal and not about truthiness.
  const Case cases[] = {{"x = true", true, true},   {"x = ((false))", false, true}, {"x = true", false, false},
                        {"x = nil", false, false},  {"x = 1", true, false},         {"x = y", true, false}};
  for (const Case& c : cases) {
    Parsed p(c.code);
    const auto value = p.first(SyntaxKind::ExpressionList).first_child_expression();
    // The value is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(value) << c.code;
    EXPECT_EQ(expr_is_bool_literal(*value, c.wanted), c.result) << c.code;
  }
}

TEST(AccessChain, NameTokensOfTheChain) {
  Parsed p("x = a.b[c].d");
  std::vector<syntax::SyntaxToken> tokens;
  // The result tells whether a bracket access was met; the name inside the brackets is collected
  // as well, in source order.
  EXPECT_TRUE(access_chain_name_tokens(p.first(SyntaxKind::ExpressionList), tokens));
  std::string names;
  for (const auto& t : tokens) names += std::string(t.text()) + " ";
  EXPECT_EQ(names, "a b c d ");
  tokens.clear();
  Parsed m("x = a.b:m().c");
  // There is no bracket here, hence false, and the method name `m` must stay out of the tokens.
  EXPECT_FALSE(access_chain_name_tokens(m.first(SyntaxKind::ExpressionList), tokens));
  for (const auto& t : tokens) EXPECT_NE(t.text(), "m");
  // A bracket access behind a call is not entered, so it is not met.
  tokens.clear();
  Parsed c("x = f(t[1]).d");
  EXPECT_FALSE(access_chain_name_tokens(c.first(SyntaxKind::ExpressionList), tokens));
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text(), "d");
}

// Chains longer than the object spine read in one stretch, with bracket keys below, inside
// and above its cut: every name in source order, and the bracket noticed wherever it sits.
TEST(AccessChain, LongChainsKeepSourceOrder) {
  // Builds a source and the names expected from it: chain(3, 2) gives `x = t.f1[k2.j].f3` and "t
  // f1 k2 j f3 ". Links count from 1, so a bracket_at of 0 matches none.
  const auto chain = [](int links, int bracket_at) {
    std::string code = "x = t";
    std::string names = "t ";
    for (int i = 1; i <= links; ++i) {
      const std::string n = std::to_string(i);
      if (i == bracket_at) {
        code += "[k" + n + ".j]";
        names += "k" + n + " j ";
      } else {
        code += ".f" + n;
        names += "f" + n + " ";
      }
    }
    return std::pair{code, names};
  };
  struct Case {
    int links;
    int bracket_at;  // 0: none
  };
  // The first link is the innermost node of the chain, so {100, 1} puts the bracket at the very
  // bottom, while {40, 38} puts it near the top.
  const Case cases[] = {{40, 0}, {31, 0}, {32, 0}, {70, 0}, {40, 3}, {40, 20}, {40, 38}, {70, 65}, {100, 1}};
  for (const Case& c : cases) {
    const auto [code, names] = chain(c.links, c.bracket_at);
    Parsed p(code);
    std::vector<syntax::SyntaxToken> tokens;
    EXPECT_EQ(access_chain_name_tokens(p.first(SyntaxKind::ExpressionList), tokens), c.bracket_at != 0) << code;
    std::string got;
    for (const auto& t : tokens) got += std::string(t.text()) + " ";
    EXPECT_EQ(got, names) << code;
  }
}

TEST(EnclosingFunction, NearestDefinitionOnly) {
  Parsed p("function outer() local function inner() return 1 end end");
  const SyntaxNode outer = p.first(SyntaxKind::FunctionDefinition);
  const SyntaxNode ret = p.first(SyntaxKind::ReturnStatement);
  // Definitions are keyed by their start offset; at first just the outer one is entered, though
  // the return sits in the inner one.
  model::OffsetMap<model::FunctionIndex> functions{{outer.data().start, model::FunctionIndex(1)}};
  // The inner function is missing from the map: no outer function is tried.
  EXPECT_EQ(enclosing_function_of_node(*p.tree, ret.index(), functions), std::nullopt);
  // Adds the inner definition by skipping the outer one's index, after which the same lookup
  // succeeds.
  for (SyntaxNode n : p.root().descendant_nodes())
    if (n.kind() == SyntaxKind::FunctionDefinition && n.index() != outer.index())
      functions.emplace(n.data().start, model::FunctionIndex(2));
  EXPECT_EQ(enclosing_function_of_node(*p.tree, ret.index(), functions), model::FunctionIndex(2));
  // The root lies in no function, so a filled map changes nothing.
  EXPECT_EQ(enclosing_function_of_node(*p.tree, p.root().index(), functions), std::nullopt);
}

TEST(SyntaxWalks, DeepNestingDoesNotOverflow) {
  std::string code;
  // Deep enough that a walk using a stack frame or more per level risks running out of stack.
  constexpr int depth = 20000;
  for (int i = 0; i < depth; ++i) code += "do ";
  code += "x = ((((true)))) ";
  for (int i = 0; i < depth; ++i) code += "end ";
  Parsed p(code);
  // The source has no `break` and ends in a `do` block, so both answers are false; what matters is
  // that the walks return at all.
  EXPECT_FALSE(block_has_break(p.root()));
  EXPECT_FALSE(block_always_exits(p.root(), calls_error));
}

}  // namespace
}  // namespace orvane::engine::analysis
