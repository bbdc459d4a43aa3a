// The nil-table-key rule: which table types have a nil-admitting key, and on which
// comment line each finding lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/diagnostics/nil_table_key.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(CollectNilTableKeys, KeysAsWrittenInPreOrder) {
  const struct {
    const char* type;
    std::vector<std::string> keys;
  } cases[] = {
      {"table<string?, number>", {"string?"}},
      {"table<string, table<nil, number>>", {"nil"}},
      {"table<nil|string, number>", {"string?"}},
      {"table<string>", {}},
      {"table<string, number>", {}},
      {"fun(t: table<nil, number>): table<string?, boolean>", {"nil", "string?"}},
      {"(table<nil, number>)[]", {"nil"}},
      {"map<nil, number>", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys;
    collect_nil_table_keys(annotations::parse_annotation_type(c.type), keys);
    EXPECT_EQ(keys, c.keys) << c.type;
  }
}

TEST(NilTableKey, FindingsLandOnTheDeclaringLine) {
  const std::string m = "includes nil \xE2\x80\x94 Lua table keys cannot be nil";
  const struct {
    const char* what;
    const char* source;
    std::vector<std::string> expected;
  } cases[] = {
      {"type line of a local", "---@type table<string?, number>\nlocal t = {}\n",
       {"1:1-1:32: [nil-table-key] table key type `string?` " + m}},
      {"nested table", "---@type table<string, table<nil, number>>\nlocal t = {}\n",
       {"1:1-1:43: [nil-table-key] table key type `nil` " + m}},
      {"private class field", "---@class A\n---@field private m table<nil, number>\nlocal A = {}\n",
       {"2:1-2:39: [nil-table-key] table key type `nil` " + m}},
      {"class parent", "---@class Registry : table<nil, number>\nlocal Registry = {}\n",
       {"1:1-1:40: [nil-table-key] table key type `nil` " + m}},
      {"alias", "---@alias Map table<nil, number>\n", {"1:1-1:33: [nil-table-key] table key type `nil` " + m}},
      {"second return line",
       "---@return number\n---@return table<nil, number>\nlocal function f() return 1, {} end\n",
       {"2:1-2:30: [nil-table-key] table key type `nil` " + m}},
      {"two returns on one line: the function node",
       "---@return number, table<nil, number>\nlocal function f() return 1, {} end\n",
       {"2:1-2:36: [nil-table-key] table key type `nil` " + m}},
      {"field line of another class", "---@class A\n---@field m table<nil, number>\n---@class B\nlocal B = {}\n",
       {"2:1-2:31: [nil-table-key] table key type `nil` " + m}},
      {"parameter line", "---@param a number\n---@param t table<nil, number>\nlocal function f(a, t) end\n",
       {"2:1-2:31: [nil-table-key] table key type `nil` " + m}},
      {"overload line", "---@overload fun(t: table<nil, number>)\nlocal function f(t) end\n",
       {"1:1-1:40: [nil-table-key] table key type `nil` " + m}},
      {"plain key", "---@type table<string, number>\nlocal t = {}\n", {}},
  };
  testing::HarnessOptions options;
  options.codes = {"nil-table-key"};
  for (const auto& c : cases) EXPECT_EQ(testing::run_fixture(c.source, options), c.expected) << c.what;
}

// Lines found by their text: the tag's spaced form, visibility words, a bare `---@class`
// closing a block, names that begin other names, and words next to non-ASCII letters.
TEST(NilTableKey, FindingsLandOnTheLineTheirTextNames) {
  const std::string source =
      "---@class A : table<nil, number>\n"           // 1
      "---@field xy table<nil, number>\n"            // 2
      "---@field private x table<nil, number>\n"     // 3
      "--- @field protected y table<nil, number>\n"  // 4
      "---@class\n"                                  // 5
      "---@field z table<nil, number>\n"             // 6
      "local A = {}\n"                               // 7
      "--- @class B: table<string?, number>\n"       // 8
      "---@field x table<nil, number>\n"             // 9
      "local B = {}\n"                               // 10
      "---@alias C\xC3\xA9 table<nil, number>\n"     // 11
      "local _\n"
      "---@alias C table<nil, number>\n"             // 13
      "local _\n"
      "---@aliasD table<nil, number>\n"              // 15
      "local _\n"
      "---@alias D table<nil, number>\n";            // 17
  const std::string m = " includes nil \xE2\x80\x94 Lua table keys cannot be nil";
  const auto line = [&](int n, const char* key) {
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = source.find('\n', start) + 1;
    const std::size_t end = source.find('\n', start);
    return testing::diagnostic_line(source, start, end, "nil-table-key",
                                    std::string("table key type `") + key + "`" + m);
  };
  testing::HarnessOptions options;
  options.codes = {"nil-table-key"};
  EXPECT_EQ(testing::run_fixture(source, options),
            (std::vector<std::string>{
                line(1, "nil"),
                line(2, "nil"),   // `x` lands on the line of `xy`, which begins with it: kept once
                line(4, "nil"),   // the spaced tag with a visibility word
                line(8, "string?"),
                line(9, "nil"),
                line(11, "nil"),  // "C\xC3\xA9" is one word: `C` is not found there
                line(13, "nil"),
                line(17, "nil"),  // "---@aliasD" holds no word `D`
            }));
}

// Many findings in one file: each lands on its own line (the search stays linear).
TEST(NilTableKey, EveryFindingOfALargeFileOnItsLine) {
  std::string source;
  std::vector<std::string> classes;
  std::vector<std::string> aliases;
  const std::string m = " includes nil \xE2\x80\x94 Lua table keys cannot be nil";
  const auto add = [&](std::vector<std::string>& into, const std::string& text, const char* key) {
    const std::size_t start = source.size();
    source += text;
    into.push_back(testing::diagnostic_line(source, start, source.size(), "nil-table-key",
                                            std::string("table key type `") + key + "`" + m));
    source += "\n";
  };
  for (int i = 0; i < 120; ++i) {
    const std::string n = std::to_string(i);
    add(classes, "---@class K" + n + " : table<nil, number>", "nil");
    add(classes, "---@field f" + n + " table<string?, number>", "string?");
    source += "local K" + n + " = {}\n";
    add(aliases, "---@alias M" + n + " table<nil|string, number>", "string?");
  }
  classes.insert(classes.end(), aliases.begin(), aliases.end());
  testing::HarnessOptions options;
  options.codes = {"nil-table-key"};
  EXPECT_EQ(testing::run_fixture(source, options), classes);
}

TEST(NilTableKey, RunsOnMetaFiles) {
  testing::HarnessOptions options;
  options.codes = {"nil-table-key"};
  EXPECT_EQ(testing::run_fixture("---@meta\n---@type table<nil, number>\nlocal t\n", options).size(), 1U);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
