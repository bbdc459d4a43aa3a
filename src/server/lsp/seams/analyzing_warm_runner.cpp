// The least warm-up: every workspace file analysed on the worker pool and its diagnostics built
// for the pull cache; files that mention none of the changed names keep their earlier list.
#include <unordered_map>

#include "server/lsp/analysis_diagnostics.hpp"
#include "server/lsp/failure_reports.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "server/lsp/seams/background_warm.hpp"
#include "server/lsp/uri.hpp"
#include "server/lsp/worker_pool.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {
namespace {

bool stopped(const WarmSnapshot& snapshot) {
  if (snapshot.cancelled && snapshot.cancelled->load()) return true;
  return snapshot.generation_cell && snapshot.generation_cell->load() != snapshot.generation;
}

class AnalyzingWarmRunner final : public WarmRunner {
 public:
  WarmResult run(const WarmSnapshot& snapshot) const override {
    WarmResult out;
    out.generation = snapshot.generation;
    if (!snapshot.analyzer) return out;
    std::unordered_map<std::string_view, const nlohmann::json*> earlier;
    if (snapshot.scope && snapshot.previous) {
      for (const auto& [uri, list] : *snapshot.previous) earlier.emplace(uri, &list);
    }
    auto results = map_files(snapshot.files, [&](const std::filesystem::path& path)
                                                 -> std::optional<std::pair<std::string, nlohmann::json>> {
      // A result of an older generation is dropped anyway: stop early.
      if (stopped(snapshot)) return std::nullopt;
      std::optional<std::string> text = snapshot.open_texts ? snapshot.open_texts->text_of(path.string()) : std::nullopt;
      if (!text) {
        auto read = syntax::read_source_file(path);
        if (!read) return std::nullopt;
        text = std::move(read).value();
      }
      if (starts_with_shebang(*text)) return std::nullopt;
      auto uri = path_to_file_uri(path.string());
      if (!uri) return std::nullopt;
      if (snapshot.config && snapshot.config->is_excluded_path(path)) return std::nullopt;
      // Library code gets no diagnostics: no need to analyse it.
      if (snapshot.config && snapshot.config->matches_library_patterns(path)) {
        return std::make_pair(std::move(*uri), nlohmann::json::array());
      }
      if (!earlier.empty() && !mentions_any_identifier(*text, *snapshot.scope)) {
        if (auto it = earlier.find(*uri); it != earlier.end()) return std::make_pair(std::move(*uri), *it->second);
      }
      auto records = run_isolated(IsolationPhase::analyzing(), path, [&] {
        auto analysis = snapshot.analyzer->analyze(path, *text, snapshot.config.get(), snapshot.store,
                                                   AnalysisPlugins{snapshot.plugin_codes});
        return analysis_protocol_diagnostics(snapshot.config.get(), path, *uri, *text, *analysis);
      });
      return std::make_pair(std::move(*uri), records ? std::move(*records) : nlohmann::json::array());
    });
    if (stopped(snapshot)) return out;
    out.results = std::move(results);
    return out;
  }
};

}  // namespace

std::shared_ptr<const WarmRunner> make_analyzing_warm_runner() { return std::make_shared<AnalyzingWarmRunner>(); }

}  // namespace orvane::server::lsp
