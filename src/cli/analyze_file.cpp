// One file's analysis for the commands: the configured settings, then the engine's pipeline.
#include "cli/workspace_setup.hpp"

#include <utility>

#include "engine/analysis/pipeline/file_options.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"

namespace orvane::cli {

engine::analysis::FileAnalysis analyze_file(std::shared_ptr<const syntax::SyntaxTree> tree,
                                            engine::analysis::StoreRef store,
                                            const engine::config::ConfigSet& config,
                                            const std::filesystem::path& path) {
  auto options = engine::analysis::pipeline::options_for_file(config, path, *store);
  return engine::analysis::pipeline::analyze_file(std::move(tree), std::move(store), std::move(options));
}

}  // namespace orvane::cli
