// The class-shadows-builtin rule: file classes with members named like a built-in class.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(ClassShadowsBuiltin, ClassesWithMembers) {
  testing::expect_declaration_cases(
      "class-shadows-builtin",
      {
          {"a built-in name with a member",
           "---@class Frame\n---@field a number\nlocal F = {}\n",
           {"1:1-1:16: [class-shadows-builtin] class 'Frame' shadows a built-in WoW API class"}},
          {"a built-in name without members", "---@class Frame\nlocal G = {}\n", {}},
          {"another name", "---@class Mine\n---@field a number\nlocal M = {}\n", {}},
      });
}

}  // namespace
}  // namespace orvane::engine::diagnostics
