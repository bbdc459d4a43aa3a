// Stand-in until the command lands.
#include "cli/dump_types.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_dump_types(const std::filesystem::path& directory, bool with_stubs) {
  return not_available("dump-types");
}

}  // namespace orvane::cli
