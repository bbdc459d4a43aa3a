// One file's analysis with its configured settings, through the engine's single entry.
#include "workspace/analysis/file_analysis.hpp"

#include <algorithm>
#include <utility>

#include "engine/analysis/pipeline/file_options.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"

namespace orvane::workspace {

namespace pipeline = engine::analysis::pipeline;

// Settles the store and the file's options, then hands them with the tree to the pipeline; the
// second function reduces a finished analysis to a sorted list of distinct dependency paths.
engine::analysis::FileAnalysis run_file_analysis(const std::filesystem::path& path, workspace::StoreRef store,
                                                 const engine::config::ConfigSet& config,
                                                 std::shared_ptr<const syntax::SyntaxTree> tree) {
  // The next line dereferences the store, so a null one is replaced first.
  if (!store) store = workspace::empty_store();
  // Must run before the store is moved away below.
  auto options = pipeline::options_for_file(config, path, *store);
  return pipeline::analyze_file(std::move(tree), std::move(store), std::move(options));
}

std::vector<std::string> dependency_paths(const engine::analysis::FileAnalysis& analysis) {
  std::vector<std::string> out;
  out.reserve(analysis.resolve.dependency_files.size());
  for (const auto& file : analysis.resolve.dependency_files) out.push_back(file.path);
  std::sort(out.begin(), out.end());
  // unique drops only adjacent duplicates, hence the sort before it: b, a, b becomes a, b.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace orvane::workspace
