// The IR of closures that share one captured local and of globals copied one from the
// next: the whole dump and every expression, pinned so the indexed lookups behind them
// keep giving the plain scans' answers.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/ir/dump_ir.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// Turns a source into one text, made of the symbol and table parts of the dump, a `--` line and
// the numbered expressions, and compares it with pinned text for each entry of `cases`. The number
// in a version's `source: Some(ExprId(n))` is line `#n` below the `--`, so a wrong version can be
// followed to the expression that made it. Each call of `ir_text` builds a fresh context, so the
// cases share no state and their order does not matter. The first two cases exercise captured
// locals, the last two the table that a chain of global copies leads to.
std::string ir_text(std::string_view source) {
  Built b = build(source);
  platform::StringSink sink;
  // A check that ends the test on failure needs a function returning void, so this one records the
  // failure and goes on with whatever was written.
  EXPECT_TRUE(ir::dump_ir(b.ctx, sink));
  // Symbols with their versions, then tables; function records carry nothing these shapes change.
  const std::string dump = sink.take();
  // If this heading were missing, the first `substr` below would keep the whole dump and the
  // tables would appear twice.
  const std::size_t functions = dump.find("Functions:\n");
  // The heading is printed even when a file has no table, as the closure cases show. Without it,
  // `tables` would be npos and the second `substr` would throw.
  const std::size_t tables = dump.find("Tables:\n");
  // Drops what lies between the two headings. The `--` line keeps an expression from being read as
  // part of the table list.
  return dump.substr(0, functions) + dump.substr(tables) + "--\n" + appended(b.ctx);
}

struct ChainCase {
  const char* what;
  // The expected ranges are offsets into this string, so an edit shifts every later one. In the
  // first case `local shared = 0` and its line break take 17 characters and `local function c0() `
  // takes 20, which puts the assignment at 37 to 56.
  const char* source;
  const char* ir;
};

// In the first case each body starts with an entry version of `shared`: `c0` gets version 1 with
// source #2, which merges the declaration's value (#16) with both assignments, #5 and #11, its own
// included. The merge is appended at entry and filled after the walk, which is why it names higher
// numbers than its own. In the second case `s` is declared without a value, so #1 merges just the
// assignments #3 and #6. The redeclaration adds version 4 to the same symbol, and the entry merge
// of `later` starts from it (#14) and leaves out the earlier assignments.
const ChainCase cases[] = {
    {"closures assigning one local", R"(local shared = 0
local function c0() shared = shared + 1 return shared end
local function c1() shared = shared * 2 return shared end
local function c2() return shared end
)", R"(Symbols:
    Name("shared") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 0, end: 16, node_id: Some(NodeId(1)) }, source: Some(ExprId(0)), resolved: None
        def: DefNode { start: 0, end: 16, node_id: Some(NodeId(1)) }, source: Some(ExprId(2)), resolved: None
        def: DefNode { start: 37, end: 56, node_id: Some(NodeId(10)) }, source: Some(ExprId(5)), resolved: None
        def: DefNode { start: 0, end: 16, node_id: Some(NodeId(1)) }, source: Some(ExprId(8)), resolved: None
        def: DefNode { start: 95, end: 114, node_id: Some(NodeId(23)) }, source: Some(ExprId(11)), resolved: None
        def: DefNode { start: 0, end: 16, node_id: Some(NodeId(1)) }, source: Some(ExprId(14)), resolved: None
    Name("c0") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 17, end: 74, node_id: Some(NodeId(5)) }, source: Some(ExprId(1)), resolved: None
    FunctionRet(FunctionIndex(0), 0) (scope_idx: ScopeIndex(1)):
        def: DefNode { start: 57, end: 70, node_id: Some(NodeId(15)) }, source: Some(ExprId(6)), resolved: None
    Name("c1") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 75, end: 132, node_id: Some(NodeId(18)) }, source: Some(ExprId(7)), resolved: None
    FunctionRet(FunctionIndex(1), 0) (scope_idx: ScopeIndex(2)):
        def: DefNode { start: 115, end: 128, node_id: Some(NodeId(28)) }, source: Some(ExprId(12)), resolved: None
    Name("c2") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 133, end: 170, node_id: Some(NodeId(31)) }, source: Some(ExprId(13)), resolved: None
    FunctionRet(FunctionIndex(2), 0) (scope_idx: ScopeIndex(3)):
        def: DefNode { start: 153, end: 166, node_id: Some(NodeId(34)) }, source: Some(ExprId(15)), resolved: None
Tables:
--
#0 Num(0)
#1 Fn(0)
#2 Merge[#16,#5,#11]
#3 Ref(shared@1)
#4 Num(1)
#5 Bin(#3 + #4)
#6 Ref(shared@2)
#7 Fn(1)
#8 Merge[#17,#5,#11]
#9 Ref(shared@3)
#10 Num(2)
#11 Bin(#9 * #10)
#12 Ref(shared@4)
#13 Fn(2)
#14 Merge[#18,#5,#11]
#15 Ref(shared@5)
#16 Ref(shared@0)
#17 Ref(shared@0)
#18 Ref(shared@0)
)"},
    {"nested closures and a redeclaration", R"(local s
local function outer()
  local function inner() s = 1 end
  s = s or 2
  return inner
end
local s = "again"
local function later() s = s .. "!" end
)", R"(Symbols:
    Name("s") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 0, end: 7, node_id: Some(NodeId(1)) }, source: None, resolved: None
        def: DefNode { start: 0, end: 7, node_id: Some(NodeId(1)) }, source: Some(ExprId(1)), resolved: None
        def: DefNode { start: 56, end: 61, node_id: Some(NodeId(11)) }, source: Some(ExprId(3)), resolved: None
        def: DefNode { start: 68, end: 78, node_id: Some(NodeId(16)) }, source: Some(ExprId(6)), resolved: None
        def: DefNode { start: 98, end: 115, node_id: Some(NodeId(24)) }, source: Some(ExprId(8)), resolved: None
        def: DefNode { start: 98, end: 115, node_id: Some(NodeId(24)) }, source: Some(ExprId(10)), resolved: None
        def: DefNode { start: 139, end: 151, node_id: Some(NodeId(33)) }, source: Some(ExprId(13)), resolved: None
    Name("outer") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 8, end: 97, node_id: Some(NodeId(3)) }, source: Some(ExprId(0)), resolved: None
    Name("inner") (scope_idx: ScopeIndex(1)):
        def: DefNode { start: 33, end: 65, node_id: Some(NodeId(6)) }, source: Some(ExprId(2)), resolved: None
    FunctionRet(FunctionIndex(0), 0) (scope_idx: ScopeIndex(1)):
        def: DefNode { start: 81, end: 93, node_id: Some(NodeId(21)) }, source: Some(ExprId(7)), resolved: None
    Name("later") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 116, end: 155, node_id: Some(NodeId(28)) }, source: Some(ExprId(9)), resolved: None
Tables:
--
#0 Fn(0)
#1 Merge[#3,#6]
#2 Fn(1)
#3 Num(1)
#4 Ref(s@2)
#5 Num(2)
#6 Bin(#4 or #5)
#7 Ref(inner@0)
#8 Str(again)
#9 Fn(2)
#10 Merge[#14,#13]
#11 Ref(s@5)
#12 Str(!)
#13 Bin(#11 .. #12)
#14 Ref(s@4)
)"},
    {"global copy chain", R"(G0 = {}
G1 = G0
G2 = G1
G3 = G2
G3.x = 1
local last = G3
)", R"(Symbols:
    Name("G0") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 0, end: 7, node_id: Some(NodeId(3)) }, source: Some(ExprId(0)), resolved: None
    Name("G1") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 8, end: 15, node_id: Some(NodeId(8)) }, source: Some(ExprId(1)), resolved: None
    Name("G2") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 16, end: 23, node_id: Some(NodeId(13)) }, source: Some(ExprId(2)), resolved: None
    Name("G3") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 24, end: 31, node_id: Some(NodeId(18)) }, source: Some(ExprId(3)), resolved: None
    Name("last") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 41, end: 56, node_id: Some(NodeId(27)) }, source: Some(ExprId(6)), resolved: None
Tables:
    [0]  fields: ["x"]
--
#0 Table(0)
#1 Ref(G0@0)
#2 Ref(G1@0)
#3 Ref(G2@0)
#4 Ref(G3@0)
#5 Num(1)
#6 Ref(G3@0)
)"},
    {"global copy chain through locals and fields", R"(G0 = { a = 1 }
local l = G0
G1 = l
G1.b = G0.a
G2 = G1
G0 = nil
G3 = G2
)", R"(Symbols:
    Name("G0") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 0, end: 14, node_id: Some(NodeId(3)) }, source: Some(ExprId(1)), resolved: None
        def: DefNode { start: 55, end: 63, node_id: Some(NodeId(31)) }, source: Some(ExprId(8)), resolved: None
    Name("l") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 15, end: 27, node_id: Some(NodeId(8)) }, source: Some(ExprId(2)), resolved: None
    Name("G1") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 28, end: 34, node_id: Some(NodeId(14)) }, source: Some(ExprId(3)), resolved: None
    Name("G2") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 47, end: 54, node_id: Some(NodeId(26)) }, source: Some(ExprId(7)), resolved: None
    Name("G3") (scope_idx: ScopeIndex(0)):
        def: DefNode { start: 64, end: 71, node_id: Some(NodeId(36)) }, source: Some(ExprId(9)), resolved: None
Tables:
    [0]  fields: ["a", "b"]
--
#0 Num(1)
#1 Table(0)
#2 Ref(G0@0)
#3 Ref(l@0)
#4 Ref(G1@0)
#5 Ref(G0@0)
#6 Field(#5.a)
#7 Ref(G1@0)
#8 Const(Nil)
#9 Ref(G2@0)
)"},
};

// In the copy chains the table part carries the result. `G3.x = 1` puts `x` on table 0, the one
// made for `G0`, so the lookup must have followed G3, G2, G1 and G0. In the last case the chain
// passes through the local `l`, and `b` joins `a` on the same table. Setting `G0` to nil later
// gives `G0` a second version and leaves those fields in place.
TEST(CaptureAndCopyChains, WholeIrIsPinned) {
  // A mismatch does not stop the loop, so one run reports every case that changed, each by its
  // `what`.
  for (const ChainCase& c : cases) EXPECT_EQ(ir_text(c.source), c.ir) << c.what;
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
