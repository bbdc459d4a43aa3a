// The IR dump of a file with an if-chain, a call statement and returns, and the
// expressions those statements appended.
#include <gtest/gtest.h>

#include "branch_fixture.hpp"
#include "engine/analysis/ir/dump_ir.hpp"
#include "expr_printer.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Runs one small program through `walk_branches` and compares the result in two views, the text of
// `ir::dump_ir` for symbols with their versions and `appended` for the expressions. The views join
// on expression numbers: `ExprId(5)` as a version's source is `#5` in the list. Both are compared
// as exact text, so a handler that appends the same expressions or versions in another order fails
// here too.
TEST(BranchesDump, IfChainCallAndReturns) {
  // `g` names nothing and lowers to an unknown value.
  Built b = walk_branches("local x = 1\nif x then x = 2 end\nlocal function f(a)\n  g(a)\n  return a, x\nend\n");
  platform::StringSink sink;
  ASSERT_TRUE(ir::dump_ir(b.ctx, sink));
  const std::string text = sink.take();
  // Symbols are printed ahead of functions. Were the heading absent, `find` would give npos and
  // the whole dump would be compared.
  const std::string symbols = text.substr(0, text.find("Functions:"));
  // The third version of `x` is the join after the `if`: its source #5 merges `x@1` from the
  // branch with `x@0` from the path around it, and its range is the declaration's 0 to 11, not the
  // assignment's 22 to 27.
  EXPECT_EQ(symbols,
            "Symbols:\n"
            "    Name(\"x\") (scope_idx: ScopeIndex(0)):\n"
            "        def: DefNode { start: 0, end: 11, node_id: Some(NodeId(1)) }, source: Some(ExprId(0)), resolved: None\n"
            "        def: DefNode { start: 22, end: 27, node_id: Some(NodeId(12)) }, source: Some(ExprId(2)), resolved: None\n"
            "        def: DefNode { start: 0, end: 11, node_id: Some(NodeId(1)) }, source: Some(ExprId(5)), resolved: None\n"
            "    Name(\"f\") (scope_idx: ScopeIndex(0)):\n"
            "        def: DefNode { start: 32, end: 76, node_id: Some(NodeId(15)) }, source: None, resolved: None\n"
            "    Name(\"a\") (scope_idx: ScopeIndex(2)):\n"
            "        def: DefNode { start: 32, end: 76, node_id: Some(NodeId(15)) }, source: None, resolved: None\n"
            "    FunctionRet(FunctionIndex(0), 0) (scope_idx: ScopeIndex(2)):\n"
            "        def: DefNode { start: 61, end: 72, node_id: Some(NodeId(22)) }, source: Some(ExprId(9)), resolved: None\n"
            "    FunctionRet(FunctionIndex(0), 1) (scope_idx: ScopeIndex(2)):\n"
            "        def: DefNode { start: 61, end: 72, node_id: Some(NodeId(22)) }, source: Some(ExprId(10)), resolved: None\n")
      << text;
  // Symbols count in the order listed above, x 0, f 1, a 2, which makes the two return slots 3 and
  // 4.
  EXPECT_NE(text.find("rets: [SymbolIndex(3), SymbolIndex(4)]"), std::string::npos) << text;
  // The return reads `x@2` in #10, the merged version, because the function comes after the `if`.
  EXPECT_EQ(appended(b.ctx),
            "#0 Num(1)\n#1 Ref(x@0)\n#2 Num(2)\n#3 Ref(x@1)\n#4 Ref(x@0)\n#5 Merge[#3,#4]\n"
            "#6 ?\n#7 Ref(a@0)\n#8 Call(#6;#7)!\n#9 Ref(a@0)\n#10 Ref(x@2)\n");
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
