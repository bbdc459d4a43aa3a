// Every analysis of this test binary runs with cross-file resolution, as the programs do.
#include <gtest/gtest.h>

#include "engine/analysis/deferred/cross_file_tables.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

class CrossFileResolution : public ::testing::Environment {
 public:
  void SetUp() override { deferred::install_cross_file_resolution(); }
};

[[maybe_unused]] ::testing::Environment* const installed =
    ::testing::AddGlobalTestEnvironment(new CrossFileResolution);

}  // namespace
}  // namespace orvane::engine::analysis::cross_file
