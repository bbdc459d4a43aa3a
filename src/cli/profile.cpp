// Stand-in until the command lands.
#include "cli/profile.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_profile(const std::filesystem::path& directory) {
  return not_available("profile");
}

}  // namespace orvane::cli
