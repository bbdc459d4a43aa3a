// Test helper: the checks that nothing of a cross-file analysis is left on the thread.
#pragma once

#include <gtest/gtest.h>

#include "engine/analysis/deferred/thread_context.hpp"

namespace orvane::engine::analysis::cross_file {

// No frame pushed, no file in progress, no dependency set open, the collect slot closed.
inline void expect_thread_context_idle() {
  EXPECT_EQ(deferred::deferred_frame_depth(), 0u);
  EXPECT_FALSE(deferred::deferred_context_active());
  EXPECT_TRUE(deferred::in_progress_files_snapshot().empty());
  EXPECT_TRUE(deferred::take_dependency_set().empty());
  EXPECT_TRUE(deferred::take_collect_slot().empty());
}

}  // namespace orvane::engine::analysis::cross_file
