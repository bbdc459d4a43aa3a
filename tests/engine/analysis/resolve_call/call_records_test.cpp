// The call records start empty and compare by value.
#include <gtest/gtest.h>

#include "engine/analysis/call_resolution_result.hpp"

namespace orvane::engine::analysis {
namespace {

TEST(CallRecords, BindingsOfANonGenericCallAllocateNothing) {
  CallBindings empty;
  EXPECT_EQ(empty.bindings.bucket_count(), 1u);
  EXPECT_EQ(empty, CallBindings{});
  ReturnOutcome outcome = ReturnOutcome::of(core::ValueType::number());
  EXPECT_EQ(outcome.kind, ReturnOutcome::Kind::Type);
  EXPECT_NE(outcome, ReturnOutcome::no_type());
}

}  // namespace
}  // namespace orvane::engine::analysis
