// Stand-in until the command lands.
#include "cli/check.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_check(const std::filesystem::path& directory, SeverityFilter severity) {
  return not_available("check");
}

}  // namespace orvane::cli
