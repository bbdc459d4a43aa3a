// Stand-in until the stub regeneration lands.
#include "cli/regenerate_stubs.hpp"

#include <cstdio>

#include "cli/not_available.hpp"
#include "platform/process.hpp"

namespace orvane::cli {

void regenerate_stubs() {
  std::fprintf(stderr, "Error: %s\n", not_available("regenerate-stubs").describe().c_str());
  platform::end_process(1);
}

}  // namespace orvane::cli
