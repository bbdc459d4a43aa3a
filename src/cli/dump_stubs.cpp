// Stand-in until the command lands.
#include "cli/dump_stubs.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_dump_stubs() {
  return not_available("dump-stubs");
}

}  // namespace orvane::cli
