// Stand-in until the command lands.
#include "cli/test_query.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_test_query(const std::string& location, bool with_stubs,
                                      const std::optional<std::filesystem::path>& scan_dir) {
  return not_available("test-query");
}

}  // namespace orvane::cli
