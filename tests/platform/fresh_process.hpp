// Running a check in a process of its own, for state a process sets only once.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvane::platform::testing {

// The child's failures, written to its standard error so the parent shows them.
template <class Body>
[[noreturn]] void run_and_exit(Body body) {
  ::testing::TestPartResultArray failures;
  {
    ::testing::ScopedFakeTestPartResultReporter capture(&failures);
    body();
  }
  for (int i = 0; i < failures.size(); ++i) {
    const auto& f = failures.GetTestPartResult(i);
    std::fprintf(stderr, "%s:%d: %s\n", f.file_name() ? f.file_name() : "?", f.line_number(), f.message());
  }
  std::fflush(stderr);
  std::_Exit(failures.size() == 0 ? 0 : 1);
}

// The hook slot and the saved purge delay are set once per process, so each check runs in a
// process of its own: "threadsafe" death tests start the test binary anew for the statement,
// whatever earlier tests (or an earlier --gtest_repeat round) did to this one.
template <class Body>
void in_fresh_process(Body body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_and_exit(body), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace orvane::platform::testing
