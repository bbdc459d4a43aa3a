// The trailing-space rule: blanks after the last non-blank byte of a line.
#include <gtest/gtest.h>

#include "declaration_fixture.hpp"

namespace orvane::engine::diagnostics {
namespace {

TEST(TrailingSpace, BlanksAtLineEnds) {
  testing::expect_declaration_cases(
      "trailing-space",
      {
          {"spaces before a carriage return", "a = 1  \r\nb = 2\n", {"1:6-1:8: [trailing-space] trailing whitespace"}},
          {"a line of blanks only", "a = 1\n   \t\nb = 2\n", {}},
          {"tabs on a last line without a newline",
           "a = 1\nb = 2\t\t",
           {"2:6-2:8: [trailing-space] trailing whitespace"}},
          {"clean lines", "a = 1\r\nb = 2\n\n", {}},
          // Only one carriage return before the break is left out of the line.
          {"a blank before two carriage returns", "a = 1 \r\r\nb = 2\n", {}},
          {"a blank after a carriage return", "a = 1\r \nb = 2\n", {"1:7-1:8: [trailing-space] trailing whitespace"}},
          {"a first line of a carriage return only", "\r\nb = 2  ", {"2:6-2:8: [trailing-space] trailing whitespace"}},
      });
}

}  // namespace
}  // namespace orvane::engine::diagnostics
