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

TEST(NilTableKey, RunsOnMetaFiles) {
  testing::HarnessOptions options;
  options.codes = {"nil-table-key"};
  EXPECT_EQ(testing::run_fixture("---@meta\n---@type table<nil, number>\nlocal t\n", options).size(), 1U);
}

}  // namespace
}  // namespace orvane::engine::diagnostics
