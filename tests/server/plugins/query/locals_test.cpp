// find_locals: root-scope named locals, filtered by name and by what they start as.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/plugins/query/locals.hpp"
#include "server/plugins/query/query_file.hpp"

namespace orvane::server::plugins::query::testing {
namespace {

// Keeps the order of the list, so the expected texts check order as well. Every position passed in
// must belong to a named symbol, since the name is dereferenced unchecked.
std::string names(const QueryFile& f, const std::vector<std::uint64_t>& symbols) {
  std::string out;
  for (const std::uint64_t s : symbols) out += (out.empty() ? "" : " ") + *f.snapshot().symbol_name(s);
  return out;
}

TEST(PluginLocals, Filters) {
  // `inner` and `blocked` are tables too, but they sit in a function and a `do` block and so are
  // never listed. `none` has no initializer and shows up only when the init filter restricts
  // nothing.
  QueryFile f(
      "local c = make()\n"
      "local fn = function() end\n"
      "local t = {}\n"
      "local s = 'x'\n"
      "local none\n"
      "local function g()\n  local inner = {}\nend\n"
      "do local blocked = {} end\n");
  struct Case {
    std::optional<std::string_view> name;
    std::optional<std::string_view> init;
    const char* expected;
  };
  // An absent name restricts nothing, while an empty one matches no local. The init text is
  // case-sensitive, and when both filters are given both must hold: `t` is a table, so "t" with
  // "call" finds nothing.
  const Case cases[] = {
      {{}, "call", "c"},
      {{}, "function", "fn g"},
      {{}, "table", "t"},
      // Any other init text restricts nothing.
      {{}, "string", "c fn t s none g"},
      {{}, "Table", "c fn t s none g"},
      {{}, {}, "c fn t s none g"},
      {"t", {}, "t"},
      {"t", "call", ""},
      {"", {}, ""},
      {"inner", {}, ""},
      {"nosuch", {}, ""},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint64_t> found = find_matching_locals(f.snapshot(), c.name, c.init);
    EXPECT_EQ(names(f, found), c.expected) << c.name.value_or("-") << " / " << c.init.value_or("-");
    // The single-symbol filter agrees with the list.
    for (std::uint64_t p = 0; p < f.snapshot().symbols().size(); ++p)
      EXPECT_EQ(local_matches_filter(f.snapshot(), p, c.name, c.init),
                std::find(found.begin(), found.end(), p) != found.end())
          << p;
  }
  // A position past the last symbol is refused even when no filter is set.
  EXPECT_FALSE(local_matches_filter(f.snapshot(), ~std::uint64_t{0}, std::nullopt, std::nullopt));
}

// Work that rescanned all symbols for each local would take about 10^10 steps here, so a change to
// quadratic time shows as a very slow test. The last local, v99999, checks that the search by name
// reaches the end.
TEST(PluginLocals, ManyTopLevelLocalsInOnePass) {
  std::string source;
  for (int i = 0; i < 100000; ++i) source += "local v" + std::to_string(i) + " = {}\n";
  QueryFile f(source);
  EXPECT_EQ(find_matching_locals(f.snapshot(), std::nullopt, "table").size(), 100000u);
  EXPECT_EQ(names(f, find_matching_locals(f.snapshot(), "v99999", std::nullopt)), "v99999");
}

}  // namespace
}  // namespace orvane::server::plugins::query::testing
