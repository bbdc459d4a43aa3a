// QueryPlugins over the plug-in loader: test-query runs on one thread, so one loaded list serves
// both the codes and the run.
#include "cli/test_query/loaded_plugins.hpp"

#include <string_view>
#include <utility>

#include "engine/config/config_set.hpp"
#include "server/plugins/load_plugins.hpp"
#include "server/plugins/run_loaded_plugins.hpp"

namespace orvane::cli {

namespace {

// Keeps one list of loaded plug-ins between two calls: load fills it and answers the codes, and
// run executes it on the analysed file. A run before any load, or after one that kept nothing,
// gives no reports. A new load replaces the whole list.
class LoadedQueryPlugins final : public QueryPlugins {
 public:
  explicit LoadedQueryPlugins(FileUriWriter file_uri) : file_uri_(file_uri) {}

  std::vector<std::string> load(const std::vector<std::filesystem::path>& paths,
                                const engine::config::ConfigSet& config) override {
    // Drops the old plug-ins before the new ones load; the assignment alone would keep both lists
    // alive during loading.
    loaded_.clear();
    loaded_ = server::plugins::load_plugins(paths, config, /*log=*/true);
    std::vector<std::string> codes;
    // Copies each code, because the loader answers views and the caller gets strings of its own.
    for (const std::string_view code : server::plugins::plugin_codes(loaded_)) codes.emplace_back(code);
    return codes;
  }

  std::vector<QueryPluginReport> run(const engine::analysis::FileAnalysis& analysis, const std::string&,
                                     const std::filesystem::path& path, const std::string& file_name,
                                     const std::vector<std::filesystem::path>& plugin_paths) override {
    std::vector<QueryPluginReport> reports;
    if (loaded_.empty()) return reports;
    // The URI is also empty when the writer is there but gives no value for this path.
    const std::string uri = file_uri_ ? file_uri_(path.string()).value_or("") : "";
    for (server::plugins::PluginDiagnostic& record :
         server::plugins::run_loaded_plugins(loaded_, analysis, uri, file_name, plugin_paths, file_uri_)) {
      reports.push_back(QueryPluginReport{std::move(record.code), record.start});
    }
    return reports;
  }

 private:
  FileUriWriter file_uri_;
  std::vector<server::plugins::LoadedPlugin> loaded_;
};

}  // namespace

std::unique_ptr<QueryPlugins> make_loaded_query_plugins(FileUriWriter file_uri) {
  return std::make_unique<LoadedQueryPlugins>(file_uri);
}

}  // namespace orvane::cli
