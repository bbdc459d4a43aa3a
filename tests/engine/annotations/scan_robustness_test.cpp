// Deep nesting and huge one-line files go through every annotation scan without a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/function_locals.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/self_fields.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;

// Feeds very deep and very long generated Lua to the self-field, function-local and statement
// annotation scans, to show that each of them returns. scan_everything runs them over one parsed
// tree and keeps only counts, which also prove that the scans found something. The deep sources
// are checked against lower bounds, the long one against exact counts.
struct Findings {
  std::size_t typed = 0;
  std::size_t bare = 0;
  std::size_t funcall = 0;
  std::size_t call_locals = 0;
  std::size_t statements = 0;
};

Findings scan_everything(const Lua& lua) {
  // The self-field scans are given Foo as the only known class, so the sources define their
  // methods on it.
  const ClassNameSet known{"Foo"};
  Findings f;
  f.typed = scan_workspace_typed_self_fields(lua.tree, 0, known, true).size();
  f.bare = scan_workspace_bare_self_fields(lua.tree, 0, known, true, {}).size();
  f.funcall = scan_workspace_funcall_self_fields(lua.tree, 0, known, true, {}, {}, 0).size();
  f.call_locals = collect_function_locals(lua.tree, 0).call_locals.size();
  const std::vector<syntax::Statement> statements = lua.flat_statements();
  (void)scan_block_annotations(statements);
  f.statements = statements.size();
  return f;
}

// The parser analyses nesting only to a limit (deeper input becomes a "not analyzed" notice), so
// the counts below are bounded by what it keeps; what matters is that every scan finishes.
TEST(ScanRobustness, TwoThousandNestedBlocks) {
  std::string method = "function Foo:m()\n";
  // Each level adds a field of its own (f0, f1, ...), so the bare count grows with the depth that
  // was parsed.
  for (int i = 0; i < 2000; ++i) method += "if c then local o = setmetatable({}, Foo)\nself.f" + std::to_string(i) + " = 1\n";
  method += "local deep = CreateFrame('x')\n";
  for (int i = 0; i < 2000; ++i) method += "end\n";
  method += "end\n";
  std::string chunk;
  // Each round opens two blocks, "do" and "while", so the closing loop has to write two "end"
  // words.
  for (int i = 0; i < 2000; ++i) chunk += "do while x do ";
  chunk += "y = 1 ";
  for (int i = 0; i < 2000; ++i) chunk += "end end ";
  // The parsed tree is a temporary that is gone after this statement; Findings holds plain
  // numbers, so nothing points into it.
  Findings m = scan_everything(Lua(method));
  EXPECT_GT(m.bare, 100u);
  EXPECT_EQ(m.typed + m.funcall, 0u);
  Findings c = scan_everything(Lua(chunk));
  EXPECT_GT(c.statements, 100u);
}

TEST(ScanRobustness, NestedFunctionBodies) {
  std::string source = "function Foo:m() ";
  // Every level binds the result of a call to a local and nests the next level in that call's
  // function argument; "end)" closes both.
  for (int i = 0; i < 2000; ++i) source += "local f = g(function() self.x = f() ";
  for (int i = 0; i < 2000; ++i) source += "end) ";
  source += "end\n";
  Findings f = scan_everything(Lua(source));
  EXPECT_GT(f.call_locals, 100u);
}

TEST(ScanRobustness, OneMegabyteOnOneLine) {
  std::string source = "---@class Foo\nlocal Foo = {} ";
  std::size_t n = 0;
  while (source.size() < (1u << 20)) {
    std::string i = std::to_string(n++);
    // Each round adds one local set from a call, one field set from that local and one field set
    // straight from a call, so all three counts must equal n.
    source += "function Foo:m" + i + "() local a = CreateFrame('F') ; self.v" + i + " = a ; self.c" + i +
              " = CreateFrame('x') --[[ c ]] end local t" + i + " = {} ";
  }
  Findings f = scan_everything(Lua(source));
  EXPECT_EQ(f.funcall, n);
  EXPECT_EQ(f.bare, n);
  EXPECT_EQ(f.call_locals, n);
}

}  // namespace
}  // namespace orvane::engine::annotations
