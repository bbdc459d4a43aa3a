// The per-file work of a background warm-up and the sorting of its results.
#include "server/lsp/background/warm_pass.hpp"

#include "server/lsp/analysis_diagnostics.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/source_text.hpp"
#include "workspace/background/mentions_none_of.hpp"
#include "workspace/background/warm_pool.hpp"
#include "workspace/failure_isolation.hpp"

namespace orvane::server::lsp {
namespace {

// Runs one background warm-up: warm_pass maps warm_file over the snapshot's files on the given
// pool, then sorts the results into diagnostics and reference records on the calling thread.
// warm_file either keeps a file's earlier diagnostics or analyses its text, and the kind it sets
// tells warm_pass where the file goes. A failed analysis costs only that file its result. The
// abandonment test is asked before each file and once more after the map, because workers may have
// stopped early.
const engine::diagnostics::FunctionDefinitions& definitions_of(const WarmSnapshot& snapshot, const std::string& path) {
  static const engine::diagnostics::FunctionDefinitions none;
  if (!snapshot.function_definitions) return none;
  auto it = snapshot.function_definitions->find(path);
  return it == snapshot.function_definitions->end() ? none : it->second;
}

}  // namespace

// The pointers and the generation number are captured by value, so the test holds no reference to
// the snapshot. With generation 7 it turns true once the cell reads 8; a missing flag or cell is
// no reason to stop.
WarmAbandoned abandonment_test(const WarmSnapshot& snapshot) {
  return [cancelled = snapshot.cancelled, cell = snapshot.generation_cell, generation = snapshot.generation] {
    if (cancelled && cancelled->load()) return true;
    return cell && cell->load() != generation;
  };
}

std::optional<WarmFileResult> warm_file(const std::filesystem::path& path, const WarmSnapshot& snapshot,
                                        const EarlierDiagnostics& earlier, const std::set<std::string>* names,
                                        const WarmAbandoned& abandoned) {
  // A result of an older generation is dropped anyway: stop early.
  if (abandoned()) return std::nullopt;
  // An open document's text wins over the file on disk, which may lag behind unsaved edits.
  std::optional<std::string> text = snapshot.open_texts ? snapshot.open_texts->text_of(path.string()) : std::nullopt;
  if (!text) {
    auto read = syntax::read_source_file(path);
    if (!read) return std::nullopt;
    text = std::move(read).value();
  }
  if (workspace::starts_with_shebang(*text)) return std::nullopt;
  auto uri = path_to_file_uri(path.string());
  if (!uri) return std::nullopt;
  if (snapshot.config && snapshot.config->is_excluded_path(path)) return std::nullopt;

  WarmFileResult out;
  out.path = path.string();
  if (names) {
    // Reuse needs both an earlier entry and a text without the names; a file with no earlier entry
    // is analysed even when it mentions none of them.
    if (auto it = earlier.find(*uri); it != earlier.end() && workspace::mentions_none_of(*text, *names)) {
      out.uri = std::move(*uri);
      out.diagnostics = *it->second;
      out.kind = WarmFileKind::Reused;
      return out;
    }
  }
  if (!snapshot.analyzer) return std::nullopt;
  auto analysed = workspace::run_isolated(workspace::IsolationPhase::analyzing(), path, [&] {
    auto analysis = snapshot.analyzer->analyze(path, *text, snapshot.config.get(), snapshot.store,
                                               AnalysisPlugins{snapshot.plugin_codes});
    // Packed here, on the pool, so the full JSON never outlives the file's own work.
    StoredDiagnostics diagnostics(analysis_protocol_diagnostics(snapshot.config.get(), path, *uri, *text, *analysis));
    return std::make_pair(std::move(analysis), std::move(diagnostics));
  });
  if (!analysed) return std::nullopt;
  // Named members, not a structured binding: clang 14 cannot capture one in the lambda below.
  auto& analysis = analysed->first;
  out.uri = std::move(*uri);
  out.diagnostics = std::move(analysed->second);
  // Set before the collection is tried and raised to Analysed only together with the references,
  // because warm_pass dereferences them on the strength of that kind.
  out.kind = WarmFileKind::AnalysedWithoutReferences;
  if (analysis && analysis->file) {
    auto references = workspace::run_isolated(workspace::IsolationPhase::other("collecting cross-file references"), path, [&] {
      return engine::diagnostics::collect_function_references(*analysis->file, definitions_of(snapshot, out.path));
    });
    if (references) {
      out.references = std::move(*references);
      out.kind = WarmFileKind::Analysed;
    }
  }
  return out;
}

WarmPassOutcome warm_pass(tbb::task_arena& pool, const WarmSnapshot& snapshot, const WarmAbandoned& abandoned) {
  const std::set<std::string>* names = snapshot.scope ? &*snapshot.scope : nullptr;
  EarlierDiagnostics earlier;
  if (names && snapshot.previous) {
    // The map only borrows: its keys view the URIs and its values point at the lists held by the
    // snapshot, so both must stay in place while files are being warmed.
    for (const auto& [uri, list] : *snapshot.previous) earlier.emplace(uri, &list);
  }
  auto results = workspace::map_files_on(pool, std::span<const std::filesystem::path>(snapshot.files),
                              [&](const std::filesystem::path& path) {
                                return warm_file(path, snapshot, earlier, names, abandoned);
                              });
  WarmPassOutcome outcome;
  outcome.complete = names == nullptr;
  // A pass abandoned midway may lack files, so it hands over no references rather than a partial
  // set; the diagnostics gathered so far are still returned.
  if (!abandoned()) {
    outcome.references.emplace();
    outcome.references->complete = outcome.complete;
  }
  outcome.diagnostics.reserve(results.size());
  for (auto& result : results) {
    if (outcome.references) {
      if (result.kind == WarmFileKind::Analysed) {
        outcome.references->records.emplace_back(result.path, std::move(*result.references));
      } else if (result.kind == WarmFileKind::AnalysedWithoutReferences) {
        outcome.references->unrecorded_paths.push_back(result.path);
      }
    }
    outcome.diagnostics.emplace_back(std::move(result.uri), std::move(result.diagnostics));
  }
  return outcome;
}

}  // namespace orvane::server::lsp
