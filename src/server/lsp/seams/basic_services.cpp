// The least implementations of the seams: file collection and JSON-checked configuration.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "server/lsp/seams/services.hpp"

namespace orvane::server::lsp {
namespace {

class FileCollectingIndexer final : public WorkspaceIndexer {
 public:
  WorkspaceScan collect_workspace_files(const std::vector<std::filesystem::path>& roots) const override {
    WorkspaceScan scan;
    for (const auto& root : roots) {
      std::error_code ec;
      std::filesystem::recursive_directory_iterator it(
          root, std::filesystem::directory_options::skip_permission_denied, ec);
      for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto& entry = *it;
        std::error_code type_ec;
        if (entry.is_symlink(type_ec)) {
          if (entry.is_directory(type_ec)) it.disable_recursion_pending();
          continue;
        }
        if (!entry.is_regular_file(type_ec)) continue;
        const auto name = entry.path().filename().string();
        if (name == ".orvanerc.json") {
          scan.config_files.push_back(entry.path());
        } else if (entry.path().extension() == ".lua") {
          scan.lua_files.push_back(entry.path());
        }
      }
    }
    std::sort(scan.lua_files.begin(), scan.lua_files.end());
    std::sort(scan.config_files.begin(), scan.config_files.end());
    return scan;
  }
};

class BasicConfig final : public ConfigView {
 public:
  std::vector<ConfigFileReport> files;
  std::set<std::string> disabled_codes_for(const std::filesystem::path&) const override { return {}; }
  std::map<std::string, std::uint32_t> severity_overrides_for(const std::filesystem::path&) const override {
    return {};
  }
  bool is_excluded_path(const std::filesystem::path&) const override { return false; }
  const std::vector<ConfigFileReport>& reports() const override { return files; }
};

class BasicConfigLoader final : public ConfigLoader {
 public:
  std::shared_ptr<const ConfigView> load(const WorkspaceScan& scan,
                                         const std::shared_ptr<const ConfigView>&) const override {
    auto config = std::make_shared<BasicConfig>();
    for (const auto& path : scan.config_files) {
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;
      std::ostringstream buffer;
      buffer << in.rdbuf();
      ConfigFileReport report{path, buffer.str(), {}, std::nullopt};
      try {
        auto value = nlohmann::json::parse(report.text);
        if (!value.is_object()) {
          report.load_error = ConfigLoadProblem{"expected a JSON object", 0,
                                                static_cast<std::uint32_t>(report.text.size()), ConfigFallbackKind::Defaults, {}};
        }
      } catch (const nlohmann::json::parse_error& e) {
        auto at = static_cast<std::uint32_t>(std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, report.text.size()));
        std::string message = e.what();
        if (auto colon = message.rfind(": "); colon != std::string::npos) message = message.substr(colon + 2);
        report.load_error = ConfigLoadProblem{message, at, at, ConfigFallbackKind::Defaults, {}};
      }
      config->files.push_back(std::move(report));
    }
    return config;
  }
};

}  // namespace

std::shared_ptr<const WorkspaceIndexer> make_file_collecting_indexer() {
  return std::make_shared<FileCollectingIndexer>();
}
std::shared_ptr<const ConfigLoader> make_basic_config_loader() { return std::make_shared<BasicConfigLoader>(); }

ServerServices default_services() {
  return {make_parsing_analyzer(), make_file_collecting_indexer(), make_basic_config_loader()};
}

}  // namespace orvane::server::lsp
