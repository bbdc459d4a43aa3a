// The need-check-nil and nil-index rules: accesses, calls and keys on possibly-nil
// values, and the guards and flow facts that excuse them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

struct NilCase {
  const char* what;
  const char* source;
  std::vector<std::string> expected;
};

void expect_nil_cases(const std::vector<NilCase>& cases, std::string_view code) {
  testing::HarnessOptions options;
  options.codes = {code};
  for (const NilCase& c : cases) EXPECT_EQ(testing::run_fixture(c.source, options), c.expected) << c.what;
}

TEST(NeedCheckNil, AccessesOnPossiblyNilValues) {
  const std::vector<std::string> none;
  const std::vector<NilCase> cases = {
      {"field read", "---@type { x: number }?\nlocal t\nlocal v = t.x\n",
       {"3:13-3:14: [need-check-nil] field access on possibly-nil value of type '{x: number}?'"}},
      {"inside a truthiness test", "---@type { x: number }?\nlocal t\nif t then\n  local v = t.x\nend\n", none},
      {"guarded by and", "---@type { x: number }?\nlocal t\nlocal v = t and t.x\n", none},
      {"index read", "---@type table<string, number>?\nlocal t\nlocal v = t['k']\n",
       {"3:11-3:12: [need-check-nil] index access on possibly-nil value of type 'table<string, number>?'"}},
      {"length", "---@type string?\nlocal s\nlocal n = #s\n",
       {"3:11-3:13: [need-check-nil] '#' on possibly-nil value of type 'string?'"}},
      {"negation and not are never reported", "---@type number?\nlocal n\nlocal a, b = -n, not n\n", none},
      {"non-nil value", "local t = { x = 1 }\nlocal v = t.x\n", none},
  };
  expect_nil_cases(cases, "need-check-nil");
}

TEST(NeedCheckNil, CallsOnValuesThatMayBeNilOrAFunction) {
  const std::vector<std::string> none;
  const std::vector<NilCase> cases = {
      {"nil or a function value", "local function g() end\nlocal f = nil\nif math.random() > 0.5 then f = g end\nf()\n",
       {"4:1-4:4: [need-check-nil] call on possibly-nil value of type '(fun())?'"}},
      {"nil alone", "local f = nil\nf()\n", none},
      {"annotated optional callback", "---@type (fun(): number)?\nlocal f\nf()\n",
       {"3:1-3:4: [need-check-nil] call on possibly-nil value of type '(fun(): number)?'"}},
      {"guarded call", "local function g() end\nlocal f = nil\nif math.random() > 0.5 then f = g end\n"
                       "local v = f and f()\n",
       none},
  };
  expect_nil_cases(cases, "need-check-nil");
}

TEST(NeedCheckNil, MethodCallOnPossiblyNilIsReportedOnceAtTheName) {
  const char* source = "---@class T\nlocal T = {}\nfunction T:m() end\n---@type T?\nlocal t\nt:m()\n";
  testing::HarnessOptions options;
  options.codes = {"need-check-nil"};
  EXPECT_EQ(testing::run_fixture(source, options),
            std::vector<std::string>{"6:3-6:4: [need-check-nil] field access on possibly-nil value of type 'T?'"});
}

// `function t.f() end` reads `t` as well; the finding lands on the first name after it.
TEST(NeedCheckNil, FunctionDeclaredOnAPossiblyNilRoot) {
  const std::vector<std::string> none;
  const std::vector<NilCase> cases = {
      {"dotted name", "---@type table?\nlocal t\nfunction t.f() end\n",
       {"3:12-3:13: [need-check-nil] field access on possibly-nil value of type 'table?'"}},
      {"method name", "---@type table?\nlocal t\nfunction t:g() end\n",
       {"3:12-3:13: [need-check-nil] field access on possibly-nil value of type 'table?'"}},
      {"longer path: the first name", "---@type { a: table }?\nlocal t\nfunction t.a.h() end\n",
       {"3:12-3:13: [need-check-nil] field access on possibly-nil value of type '{a: table}?'"}},
      {"root checked first", "---@type table?\nlocal t\nif t then\n  function t.f() end\nend\n", none},
      {"root that is a table", "local t = {}\nfunction t.f() end\n", none},
  };
  expect_nil_cases(cases, "need-check-nil");
}

TEST(NilIndex, KeysWhoseTypeIncludesNil) {
  const std::vector<std::string> none;
  const std::vector<NilCase> cases = {
      {"string or nil key", "---@type string?\nlocal k\nlocal t = {}\nlocal v = t[k]\n",
       {"4:13-4:14: [nil-index] possibly-nil table key of type `string?`"}},
      {"assignment target", "---@type string?\nlocal k\nlocal t = {}\nt[k] = 1\n",
       {"4:3-4:4: [nil-index] possibly-nil table key of type `string?`"}},
      {"constructor key", "---@type string?\nlocal k\nlocal t = { [k] = 1 }\n",
       {"3:14-3:15: [nil-index] possibly-nil table key of type `string?`"}},
      {"nil alone", "local t = {}\nlocal v = t[nil]\n", none},
      {"key checked first", "---@type string?\nlocal k\nlocal t = {}\nif k then\n  local v = t[k]\nend\n", none},
      {"type variable or nil",
       "---@generic K\n---@param k K?\nlocal function f(k)\n  local t = {}\n  return t[k]\nend\n", none},
      {"global _G", "---@type string?\nlocal k\nlocal v = _G[k]\n", none},
  };
  expect_nil_cases(cases, "nil-index");
}

}  // namespace
}  // namespace orvane::engine::diagnostics
