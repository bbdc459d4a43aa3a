// The doc command: Markdown API documentation of a project's classes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace orvane::cli {

platform::Result<void> run_doc(const std::filesystem::path& project_root, const std::filesystem::path& out_dir,
                               const std::vector<std::string>& class_names);

}  // namespace orvane::cli
