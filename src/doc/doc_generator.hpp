// The documentation generator's entry: the documented classes of a store written as pages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "platform/result.hpp"

namespace orvane::doc {

// Collects the classes (see `collect_doc_classes`) and writes their pages into `out_dir`;
// the result is the first failed write's error.
platform::Result<void> generate_docs(const engine::analysis::model::PreResolvedGlobals& store,
                                     const std::filesystem::path& project_root, const std::filesystem::path& out_dir,
                                     const std::optional<std::vector<std::string>>& class_filter);

}  // namespace orvane::doc
