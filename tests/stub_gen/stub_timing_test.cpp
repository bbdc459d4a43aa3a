// The layout of a timing line: label padded to 40, seconds right-aligned in 8 with two decimals.
#include <gtest/gtest.h>

#include <string>

#include "stub_gen/stub_timing.hpp"

namespace orvane::stub_gen {
namespace {

TEST(StubTiming, LinesPadTheLabelAndTheSeconds) {
  const std::string long_label(45, 'x');
  struct Case {
    std::string label;
    double seconds;
    std::string expected;
  };
  const Case cases[] = {
      {"scan", 1.234, "[TIMING] scan" + std::string(36, ' ') + "     1.23s"},
      {"build", 12345.678, "[TIMING] build" + std::string(35, ' ') + " 12345.68s"},
      {long_label, 0.005, "[TIMING] " + long_label + "     0.01s"},
      {std::string(40, 'y'), -1.0, "[TIMING] " + std::string(40, 'y') + "     0.00s"},
  };
  for (const Case& c : cases) EXPECT_EQ(timing_line(c.label, c.seconds), c.expected) << c.label;
}

}  // namespace
}  // namespace orvane::stub_gen
