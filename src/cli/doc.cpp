// Stand-in until the command lands.
#include "cli/doc.hpp"

#include "cli/not_available.hpp"

namespace orvane::cli {

platform::Result<void> run_doc(const std::filesystem::path& project_root, const std::filesystem::path& out_dir,
                               const std::vector<std::string>& class_names) {
  return not_available("doc");
}

}  // namespace orvane::cli
