// The plug-in runtime that loads nothing.
#include "cli/test_query/plugins.hpp"

namespace orvane::cli {

namespace {

// Ignores its arguments and answers no codes and no reports, so a query run with it prints no
// plug-in lines even when the configuration names plug-ins.
class InertQueryPlugins final : public QueryPlugins {
 public:
  std::vector<std::string> load(const std::vector<std::filesystem::path>&, const engine::config::ConfigSet&) override {
    return {};
  }
  std::vector<QueryPluginReport> run(const engine::analysis::FileAnalysis&, const std::string&,
                                     const std::filesystem::path&, const std::string&,
                                     const std::vector<std::filesystem::path>&) override {
    return {};
  }
};

}  // namespace

// The caller owns the result; it has no state, so load and run may come in either order.
std::unique_ptr<QueryPlugins> make_inert_query_plugins() { return std::make_unique<InertQueryPlugins>(); }

}  // namespace orvane::cli
