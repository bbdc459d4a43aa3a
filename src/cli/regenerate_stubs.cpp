// The regenerate-stubs command hands over to the stub generator's pipeline.
#include "cli/regenerate_stubs.hpp"

#include "stub_gen/orchestrate/regenerate_stubs.hpp"

namespace orvane::cli {

void regenerate_stubs() { stub_gen::regenerate_stubs(); }

}  // namespace orvane::cli
