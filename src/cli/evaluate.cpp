// Stand-in until the command lands.
#include "cli/evaluate.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_evaluate(const std::filesystem::path& file, bool with_stubs, const std::vector<std::string>& rest) {
  return not_available("evaluate");
}

}  // namespace orvane::cli
