// The redefined-local rule: a second `local` of one name in one scope.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(RedefinedLocal, SecondDeclarationsInOneScope) {
  testing::expect_declaration_cases("redefined-local",
                                    {
                                        {"the second declaration",
                                         "local a = 1\nlocal a = 2\n",
                                         {"2:7-2:8: [redefined-local] local 'a' is already defined in this scope"}},
                                        {"a third one too",
                                         "local a = 1\nlocal a = 2\nlocal a = 3\n",
                                         {"2:7-2:8: [redefined-local] local 'a' is already defined in this scope",
                                          "3:7-3:8: [redefined-local] local 'a' is already defined in this scope"}},
                                        {"a leading underscore", "local _b = 1\nlocal _b = 2\n", {}},
                                        {"an assignment is no declaration", "local a = 1\na = 3\n", {}},
                                        {"an inner block is another scope", "local a = 1\ndo local a = 4 end\n", {}},
                                    });
}

}  // namespace
}  // namespace orvane::engine::diagnostics
