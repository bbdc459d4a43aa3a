// Fills a file's analysis options from its configuration.
#include "engine/analysis/pipeline/file_options.hpp"

#include <memory>
#include <utility>

#include "engine/config/path_key.hpp"

namespace orvane::engine::analysis::pipeline {

std::optional<model::TableIndex> addon_namespace_for(const config::ConfigSet& config, const std::filesystem::path& path,
                                                     const model::PreResolvedGlobals& store) {
  auto root = config.addon_root_for(path);
  if (!root) return std::nullopt;
  const std::string root_text = config::path_text_lossy(*root);
  return store.path_id(std::string_view(root_text));
}

ir::AnalysisOptions options_for_file(const config::ConfigSet& config, const std::filesystem::path& path,
                                     const model::PreResolvedGlobals& store) {
  ir::AnalysisOptions options;
  options.framexml = config.framexml_for(path);
  options.read_globals = std::make_shared<const config::GlobalNameSet>(config.read_globals_for(path));
  options.write_globals = std::make_shared<const config::GlobalNameSet>(config.write_globals_for(path));
  options.allow_slash_commands = config.allow_slash_commands_for(path);
  options.allow_binding_globals = config.allow_binding_globals_for(path);
  options.file_flavors = config.flavors_for(path);
  options.flavors = options.file_flavors.empty() ? config.addon_folder_flavors_for(path) : options.file_flavors;
  options.backward_param_types = config.backward_param_types_for(path);
  options.correlated_return_overloads = config.correlated_return_overloads_for(path);
  options.implicit_protected_prefix = config.implicit_protected_prefix_for(path);
  options.addon_namespace = addon_namespace_for(config, path, store);
  options.addon_name = config.addon_name_for(path);
  // A document without a file has no path, and with it no cross-file work.
  if (!path.empty()) options.file_path = ir::FilePath{config::path_text_lossy(path), 0};
  return options;
}

}  // namespace orvane::engine::analysis::pipeline
