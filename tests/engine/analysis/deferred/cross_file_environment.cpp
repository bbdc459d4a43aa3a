// Every analysis of this test binary runs with cross-file resolution installed, as the
// programs' analyses do.
#include <gtest/gtest.h>

#include "engine/analysis/deferred/cross_file_tables.hpp"

namespace {

class CrossFileEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { orvane::engine::analysis::deferred::install_cross_file_resolution(); }
};

[[maybe_unused]] ::testing::Environment* const cross_file_environment =
    ::testing::AddGlobalTestEnvironment(new CrossFileEnvironment);

}  // namespace
