// One file's part of `check`: everything the file yields, made on a worker thread and
// printed later in file order.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/check_plugins.hpp"
#include "cli/check_stats.hpp"
#include "core/path_key.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/config/config_set.hpp"
#include "engine/diagnostics/function_references.hpp"
#include "syntax/tree.hpp"

namespace orvane::cli {

struct FileFunctionReferences {
  std::filesystem::path path;
  engine::diagnostics::FunctionReferences references;
};

struct CheckOutcome {
  // Output lines in order, without line ends.
  std::vector<std::string> lines;
  CheckStats stats;
  // Absent when the file was skipped or its analysis failed.
  std::optional<FileFunctionReferences> function_refs;
};

// The per-file pipeline up to the finished analysis (`analyze_file` outside tests).
using FileAnalyser = std::function<engine::analysis::FileAnalysis(
    std::shared_ptr<const syntax::SyntaxTree>, engine::analysis::StoreRef, const engine::config::ConfigSet&,
    const std::filesystem::path&)>;

// Never fails: unreadable and "#!" files give an empty outcome, library files only their
// count; a failure of the analysis or the rules is logged ("PANIC analyzing: ") and counts
// one error, and the file keeps its syntax lines but gives no function references.
// `plugins`: the run's plug-ins (none configured: null); they run on the calling thread's list.
CheckOutcome check_file(const std::filesystem::path& path, const std::filesystem::path& folder,
                        const engine::analysis::StoreRef& store,
                        const core::PathMap<engine::diagnostics::FunctionDefinitions>& definitions,
                        const engine::config::ConfigSet& config, bool show_hints, const FileAnalyser& analyser,
                        const CheckPlugins* plugins = nullptr);

CheckOutcome check_file(const std::filesystem::path& path, const std::filesystem::path& folder,
                        const engine::analysis::StoreRef& store,
                        const core::PathMap<engine::diagnostics::FunctionDefinitions>& definitions,
                        const engine::config::ConfigSet& config, bool show_hints,
                        const CheckPlugins* plugins = nullptr);

// Newline bytes, plus one for a last line without one; 0 for an empty text.
std::uint64_t count_lines(std::string_view text);

}  // namespace orvane::cli
