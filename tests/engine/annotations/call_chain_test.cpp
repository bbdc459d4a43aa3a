// Call-chain tests of class discovery: which path a chain of calls starts with, and the
// single name of a node.
#include <gtest/gtest.h>

#include <string>

#include "engine/annotations/class_name_arguments.hpp"
#include "engine/annotations/index_scan_steps.hpp"
#include "engine/annotations/lua_fixture.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;

// Expects a match on the first two segments of the chain, provided the second is called or leads
// on to a call. A colon and a quoted index count like a dot, the comparison is case-sensitive, and
// a bare `A.B` fails because nothing is called.
TEST(CallChain, StartsWith) {
  struct Case {
    const char* value;
    bool matches;  // with ("A", "B")
  };
  const Case cases[] = {
      {"A.B.M(x)", true},      {"A:B()", true},          {"A.B('x'):M()", true}, {"A.B('x').M()", true},
      {"A.B()('x')", false},   {"A.C.M()", false},       {"A()", false},         {"A.B", false},
      {"B.A()", false},        {"A['B'].M()", true},     {"a.B()", false},       {"A.B(1):C(2):D(3)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const Lua lua(std::string("local v = ") + c.value);
    EXPECT_EQ(call_chain_starts_with(lua.first_value().node(), "A", "B"), c.matches);
  }
}

// The tree nests the last `:M()` outermost, so `A.B` sits 10001 calls deep. The wrong second
// segment "C" shows up just there too, so the false answer also needs the whole walk.
TEST(CallChain, LongChainsNeedNoDeepStack) {
  std::string text = "local v = A.B()";
  for (int i = 0; i < 10000; ++i) text += ":M()";
  const Lua lua(text);
  EXPECT_TRUE(call_chain_starts_with(lua.first_value().node(), "A", "B"));
  EXPECT_FALSE(call_chain_starts_with(lua.first_value().node(), "A", "C"));
}

TEST(IndexScanSteps, SingleNameOf) {
  // A dotted path gives no name at all, not its last segment.
  EXPECT_EQ(single_name_of(Lua("local v = Foo").first_value().node()), "Foo");
  EXPECT_FALSE(single_name_of(Lua("local v = Foo.bar").first_value().node()));
}

}  // namespace
}  // namespace orvane::engine::annotations
