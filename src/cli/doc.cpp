// The doc command: Markdown API documentation of a project's classes.
#include "cli/doc.hpp"

#include <system_error>

#include <fmt/format.h>

#include "cli/workspace_setup.hpp"
#include "doc/doc_generator.hpp"
#include "engine/config/config_set.hpp"
#include "platform/log.hpp"
#include "platform/process.hpp"

namespace orvane::cli {

namespace {

// Checks the project directory, prepares the output directory, builds a workspace from the
// canonical root and hands both to the generator. A root that is not a directory ends the process
// with code 1, while later file system errors and generator failures are returned to the caller.
constexpr std::string_view kDocCommandTarget = "orvane_ls::cli::doc";

// Gives texts such as "docs: Permission denied (os error 13)" on Linux.
platform::Failure doc_path_failure(const std::filesystem::path& path, const std::error_code& error) {
  return platform::fail(fmt::format("{}: {} (os error {})", path.string(), error.message(), error.value()));
}

}  // namespace

platform::Result<void> run_doc(const std::filesystem::path& project_root, const std::filesystem::path& out_dir,
                               const std::vector<std::string>& class_names) {
  std::error_code error;
  if (!std::filesystem::is_directory(project_root, error)) {
    platform::log_error(kDocCommandTarget, "Not a directory: {}", project_root.string());
    platform::end_process(1);
  }
  // The scan records canonical paths, so the class selection compares like with like.
  const std::filesystem::path root = std::filesystem::canonical(project_root, error);
  if (error) return doc_path_failure(project_root, error);
  // Missing parents are created too. A directory that already exists is not an error, which is why
  // the error code is checked and not the returned bool.
  std::filesystem::create_directories(out_dir, error);
  if (error) return doc_path_failure(out_dir, error);
  // Without class names the filter stays absent, which is distinct from a present but empty list.
  std::optional<std::vector<std::string>> filter;
  if (!class_names.empty()) filter = class_names;

  engine::config::ConfigSet config;
  platform::Result<void> written;
  {
    // The inner scope releases the workspace before the result is checked, so the result is
    // declared outside it.
    const CliWorkspace workspace = build_workspace({root}, config, true, false, false);
    written = doc::generate_docs(*workspace.store, root, out_dir, filter);
  }
  if (!written.ok()) return written;
  platform::log_info(kDocCommandTarget, "Wrote docs to {}", out_dir.string());
  return {};
}

}  // namespace orvane::cli
