// The mixed-enum-values rule: enum values must be all numbers or all strings.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(MixedEnumValues, ValueKindsOfOneEnum) {
  testing::expect_declaration_cases(
      "mixed-enum-values",
      {
          {"numbers and strings",
           "---@enum E\nlocal E = { A = 1, B = 'a' }\n",
           {"1:1-1:11: [mixed-enum-values] enum 'E' has mixed value types; all values must be numbers or all "
            "strings"}},
          {"a table value",
           "---@enum T\nlocal T = { A = 1, B = {} }\n",
           {"1:1-1:11: [mixed-enum-values] enum 'T' has non-number, non-string values; enum values must be numbers "
            "or strings"}},
          {"numbers only, in every notation", "---@enum N\nlocal N = { A = 1, B = 2.5, C = 0x10 }\n", {}},
          {"strings only", "---@enum S\nlocal S = { A = 'a', B = 'b' }\n", {}},
          {"a key enum", "---@enum (key) K\nlocal K = { A = 1, B = 'a' }\n", {}},
      });
}

}  // namespace
}  // namespace orvane::engine::diagnostics
