// The project configuration: every visited folder's `.orvanerc.json` and TOC files.
#include "engine/config/config_set.hpp"
#include "engine/config/report/parse_and_validate.hpp"
#include "workspace/config/config_source.hpp"
#include "workspace/config_file_report.hpp"

namespace orvane::workspace {
namespace {

namespace config = engine::config;

// Loads the configuration of each scanned folder into one ConfigSet and exposes it as a read-only
// view whose queries delegate to that set. Both loader entry points end in load_into: load only
// prepares a fresh set, seeded from the previous view, and hands it over. Reports are converted
// once after loading, so reading them later returns the stored list.
class ProjectConfig final : public ConfigView {
 public:
  config::ConfigSet set;
  std::vector<workspace::ConfigFileReport> files;

  std::set<std::string> disabled_codes_for(const std::filesystem::path& file) const override {
    return set.disabled_codes_for(file);
  }
  std::map<std::string, std::uint32_t> severity_overrides_for(const std::filesystem::path& file) const override {
    return set.severity_overrides_for(file);
  }
  bool is_excluded_path(const std::filesystem::path& file) const override { return set.is_excluded_path(file); }
  bool matches_library_patterns(const std::filesystem::path& file) const override {
    return set.matches_library_patterns(file);
  }
  std::vector<std::filesystem::path> external_library_paths() const override {
    return set.absolute_library_paths();
  }
  std::vector<std::filesystem::path> plugin_paths() const override { return set.all_plugin_paths(); }
  const std::vector<workspace::ConfigFileReport>& reports() const override { return files; }
  const config::ConfigSet& config_set() const override { return set; }
};

class ProjectConfigLoader final : public ConfigLoader {
 public:
  std::shared_ptr<const ConfigView> load(const WorkspaceScan& scan,
                                         const std::shared_ptr<const ConfigView>& previous) const override {
    config::ConfigSet fresh;
    // The previous view may be wrapped by views with changed settings; loaded_view reaches the one
    // underneath, and the result is null when there is no previous view.
    const ConfigView* loaded = previous ? previous->loaded_view() : nullptr;
    // The cast yields null for a null pointer or another kind of view, and loading then starts
    // without earlier settings to fall back on.
    if (auto* old = dynamic_cast<const ProjectConfig*>(loaded)) fresh.seed_last_good_from(old->set);
    return load_into(scan, std::move(fresh));
  }

  std::shared_ptr<const ConfigView> load_into(const WorkspaceScan& scan, config::ConfigSet fresh) const override {
    auto out = std::make_shared<ProjectConfig>();
    out->set = std::move(fresh);
    for (const auto& folder : scan.folders) {
      out->set.load(folder);
      out->set.add_addon_folder(folder);
    }
    // Runs after the loop, so the set has taken in every folder before its reports are read; the
    // empty second argument means no plug-in codes count as known here.
    for (const auto& report : out->set.reports()) out->files.push_back(workspace::config_file_report(report, {}));
    return out;
  }
};

}  // namespace

std::shared_ptr<const ConfigLoader> make_project_config_loader() { return std::make_shared<ProjectConfigLoader>(); }

}  // namespace orvane::workspace
