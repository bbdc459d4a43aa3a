// A configuration view over a changed copy of the settings.
#include "workspace/config/config_with_set.hpp"

namespace orvane::workspace {
namespace {

// Wraps an existing view and substitutes its own settings for those returned by config_set, while
// the per-file queries, path lists and reports are forwarded to the base. The base is held by
// shared ownership, so it lives at least as long as the wrapper. With a null base the forwarded
// queries answer empty or false.
class ViewWithSet final : public ConfigView {
 public:
  ViewWithSet(std::shared_ptr<const ConfigView> base, engine::config::ConfigSet set)
      : base_(std::move(base)), set_(std::move(set)) {}

  std::set<std::string> disabled_codes_for(const std::filesystem::path& file) const override {
    return base_ ? base_->disabled_codes_for(file) : std::set<std::string>{};
  }
  std::map<std::string, std::uint32_t> severity_overrides_for(const std::filesystem::path& file) const override {
    return base_ ? base_->severity_overrides_for(file) : std::map<std::string, std::uint32_t>{};
  }
  bool is_excluded_path(const std::filesystem::path& file) const override {
    return base_ && base_->is_excluded_path(file);
  }
  bool matches_library_patterns(const std::filesystem::path& file) const override {
    return base_ && base_->matches_library_patterns(file);
  }
  std::vector<std::filesystem::path> external_library_paths() const override {
    return base_ ? base_->external_library_paths() : std::vector<std::filesystem::path>{};
  }
  std::vector<std::filesystem::path> plugin_paths() const override {
    return base_ ? base_->plugin_paths() : std::vector<std::filesystem::path>{};
  }
  const std::vector<workspace::ConfigFileReport>& reports() const override {
    // The function returns a reference, so the empty answer needs storage that outlives the call;
    // one static vector serves all instances.
    static const std::vector<workspace::ConfigFileReport> none;
    return base_ ? base_->reports() : none;
  }
  const engine::config::ConfigSet& config_set() const override { return set_; }
  // Asks the base rather than returning this, so stacked wrappers unwind to the innermost loaded
  // view, which ProjectConfigLoader needs for its cast to ProjectConfig.
  const ConfigView* loaded_view() const override { return base_ ? base_->loaded_view() : nullptr; }

 private:
  std::shared_ptr<const ConfigView> base_;
  engine::config::ConfigSet set_;
};

}  // namespace

std::shared_ptr<const ConfigView> view_with_config_set(std::shared_ptr<const ConfigView> base,
                                                       engine::config::ConfigSet set) {
  return std::make_shared<ViewWithSet>(std::move(base), std::move(set));
}

}  // namespace orvane::workspace
