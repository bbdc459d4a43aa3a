// What narrowing leaves for later readers (NarrowingResult) and its own working
// state (NarrowingState); the narrowing subsystem fills both.
#pragma once

namespace orvane::engine::analysis {

struct NarrowingResult {};

struct NarrowingState {};

}  // namespace orvane::engine::analysis
