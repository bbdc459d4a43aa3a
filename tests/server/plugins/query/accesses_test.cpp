// The per-variable lists: field reads, calls through fields and field writes, matched by
// table and by name, and the function-valued writes among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/plugins/query/accesses.hpp"
#include "server/plugins/query/query_file.hpp"

namespace orvane::server::plugins::query::testing {
namespace {

using model::Expr;

// The field names of the listed writes, "a b c".
std::string write_fields(const QueryFile& f, const std::vector<std::uint64_t>& writes) {
  std::string out;
  for (const std::uint64_t w : writes) out += (out.empty() ? "" : " ") + f.snapshot().field_writes().at(w).field;
  return out;
}

std::string read_fields(const QueryFile& f, std::span<const std::uint64_t> reads) {
  std::string out;
  for (const std::uint64_t e : reads) {
    const auto* access = f.snapshot().expr_at(e)->as<Expr::FieldAccess>();
    out += (out.empty() ? "" : " ") + (access ? access->name : std::string("?"));
  }
  return out;
}

TEST(PluginAccesses, WritesMatchedByTableAndNameAreListedOnce) {
  QueryFile f("local t = {}\nt.x = 1\nfunction t.b() end\nfunction t:m() end\nt.f = function() end");
  const std::uint64_t t = f.symbol("t");
  EXPECT_EQ(write_fields(f, field_writes_of(f.snapshot(), t)), "x b m f");
  EXPECT_EQ(write_fields(f, method_defs_of(f.snapshot(), t)), "b m f");
}

TEST(PluginAccesses, NameMatchingJoinsEveryVariableOfTheName) {
  struct Case {
    const char* source;
    const char* name;
    std::size_t nth;
    const char* writes;
    const char* defs;
  };
  const Case cases[] = {
      // A shadowing local inside a function writes under the same name.
      {"local t = {}\nt.a = 1\nlocal function g()\n  local t = {}\n  t.s = 2\nend", "t", 0, "a s", ""},
      // A redeclared local gets the writes into both of its tables.
      {"local M = {}\nM.a = 1\nlocal M = {}\nM.b = 2", "M", 0, "a b", ""},
      // A first value that is no constructor: only what the name matches, and a method on
      // a table the file does not build is no recorded write at all.
      {"local M = LibStub(\"x\")\nfunction M:Foo() end", "M", 0, "", ""},
      {"local M\nM = {}\nM.a = 1\nfunction M:Foo() end", "M", 0, "a Foo", "Foo"},
  };
  for (const Case& c : cases) {
    QueryFile f(c.source);
    const std::uint64_t s = f.symbol(c.name, c.nth);
    EXPECT_EQ(write_fields(f, field_writes_of(f.snapshot(), s)), c.writes) << c.source << " #" << c.nth;
    EXPECT_EQ(write_fields(f, method_defs_of(f.snapshot(), s)), c.defs) << c.source << " #" << c.nth;
  }
}

TEST(PluginAccesses, ReadsAndCallsThroughPlainReferencesOnly) {
  QueryFile f(
      "local t = {}\n"
      "local x = t.a\n"
      "t:m()\n"
      "t.n()\n"
      "local y = t.b.c\n"
      "if t.d then end\n");
  const std::uint64_t t = f.symbol("t");
  // `t.b.c` counts `.b` only; both calls' callees are reads.
  EXPECT_EQ(read_fields(f, field_reads_of(f.snapshot(), t)), "a m n b d");
  std::vector<std::string> calls;
  for (const std::uint64_t e : method_calls_of(f.snapshot(), t)) {
    const auto* call = f.snapshot().expr_at(e)->as<Expr::Call>();
    ASSERT_NE(call, nullptr);
    calls.push_back(f.snapshot().expr_at(call->callee.value())->as<Expr::FieldAccess>()->name);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"m", "n"}));
}

TEST(PluginAccesses, ReadsThroughANarrowingViewAreNotListed) {
  QueryFile f("local t = f()\nif t then\n  local x = t.a\nend\nlocal y = t.b");
  const std::uint64_t t = f.symbol("t");
  const std::string reads = read_fields(f, field_reads_of(f.snapshot(), t));
  // The read inside `if t` goes through the view; the one after it is a plain reference.
  EXPECT_EQ(reads.find('a'), std::string::npos) << reads;
  EXPECT_NE(reads.find('b'), std::string::npos) << reads;
}

TEST(PluginAccesses, PositionsOutsideTheListsGiveEmptyLists) {
  QueryFile f("local t = {}\nt.x = 1\nlocal y = t.x");
  for (const std::uint64_t bad : {std::uint64_t{1} << 60, ~std::uint64_t{0}, std::uint64_t{100000}}) {
    EXPECT_TRUE(field_reads_of(f.snapshot(), bad).empty());
    EXPECT_TRUE(method_calls_of(f.snapshot(), bad).empty());
    EXPECT_TRUE(field_writes_of(f.snapshot(), bad).empty());
    EXPECT_TRUE(method_defs_of(f.snapshot(), bad).empty());
    EXPECT_FALSE(write_defines_function(f.snapshot(), bad));
  }
}

}  // namespace
}  // namespace orvane::server::plugins::query::testing
