// The least warm-up: every workspace file parsed and its diagnostics built for the pull cache.
#include "server/lsp/analysis_diagnostics.hpp"
#include "server/lsp/failure_reports.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "server/lsp/seams/background_warm.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {
namespace {

bool stopped(const WarmSnapshot& snapshot) {
  if (snapshot.cancelled && snapshot.cancelled->load()) return true;
  return snapshot.generation_cell && snapshot.generation_cell->load() != snapshot.generation;
}


class AnalyzingWarmRunner final : public WarmRunner {
 public:
  // Without a cross-file index an incremental scope cannot be narrowed to files, so every
  // warm-up covers all files.
  WarmResult run(const WarmSnapshot& snapshot) const override {
    WarmResult out;
    out.generation = snapshot.generation;
    if (!snapshot.analyzer) return out;
    WarmFileResults results;
    for (const auto& path : snapshot.files) {
      // A result of an older generation is dropped anyway: stop early and report nothing.
      if (stopped(snapshot)) return out;
      if (snapshot.config && snapshot.config->is_excluded_path(path)) continue;
      auto uri = path_to_file_uri(path.string());
      if (!uri) continue;
      auto read = syntax::read_source_file(path);
      if (!read || read.value().starts_with("#!")) continue;
      const std::string& text = read.value();
      auto records = run_isolated(IsolationPhase::analyzing(), path, [&] {
        auto analysis = snapshot.analyzer->analyze(path, text);
        return analysis_protocol_diagnostics(snapshot.config.get(), path, *uri, text, *analysis);
      });
      if (records) results.emplace_back(std::move(*uri), std::move(*records));
    }
    out.results = std::move(results);
    return out;
  }
};

}  // namespace

std::shared_ptr<const WarmRunner> make_analyzing_warm_runner() { return std::make_shared<AnalyzingWarmRunner>(); }

}  // namespace orvane::server::lsp
