// Stand-in until the command lands.
#include "cli/crossfile_types.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_crossfile_types(const std::vector<std::filesystem::path>& directories, bool accesses) {
  return not_available("crossfile-types");
}

}  // namespace orvane::cli
