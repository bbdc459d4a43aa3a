// The request handlers' per-file jobs: an open document's analysis, and one file's incoming calls.
#include "server/lsp/file_jobs.hpp"

#include <utility>

#include "workspace/analysis/file_analysis.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::server::lsp {

namespace {

// Lets the jobs run without a configuration by falling back to the empty set. The result is a
// reference, so the view must outlive its use.
const engine::config::ConfigSet& settings_of(const workspace::ConfigView* config) {
  return config ? config->config_set() : workspace::ConfigView::empty_config_set();
}

}  // namespace

std::optional<AnalysedOpenDocument> analyze_open_document_job(std::span<const OpenDocumentTree> documents,
                                                              std::size_t index, const workspace::StoreRef& store,
                                                              const workspace::ConfigView* config,
                                                              const std::vector<std::string>& plugin_codes) {
  if (index >= documents.size()) return std::nullopt;
  const OpenDocumentTree& document = documents[index];
  // A document needs a tree that is already parsed, because this job never parses text itself.
  if (!is_generic_uri(document.uri) || !document.tree) return std::nullopt;
  // A URI that maps to no file path does not stop the job: the analysis then runs with an empty
  // path.
  const std::filesystem::path path(uri_to_file_path(document.uri).value_or(std::string()));
  auto analysis = workspace::run_file_analysis(path, store, settings_of(config), document.tree);
  // Set while the analysis is still a local value, as it becomes const once it is wrapped in the
  // shared pointer.
  analysis.plugin_codes = plugin_codes;
  return AnalysedOpenDocument{std::make_shared<const engine::analysis::FileAnalysis>(std::move(analysis)),
                              document.uri};
}

std::vector<IncomingCall> incoming_calls_in_file(const engine::analysis::FileAnalysis& analysis,
                                                 core::FunctionIndex function) {
  return engine::analysis::queries::incoming_calls_in_file(analysis, function);
}

// Works from the file on disk and runs the cheap rejections first: unreadable, starting with a
// shebang, or not containing the name. Only a file that passes them is parsed and analysed. None
// also stands for a file that was analysed but has no calls, so callers cannot tell these cases
// apart.
std::optional<FileIncomingCalls> incoming_calls_file_job(const std::string& name, const workspace::StoreRef& store,
                                                         const workspace::ConfigView* config, core::FunctionIndex function,
                                                         const workspace::WorkspaceFileRecord& file,
                                                         const IncomingCallsInFile& find) {
  auto read = syntax::read_source_file(file.path);
  if (!read) return std::nullopt;
  const std::string& text = read.value();
  if (workspace::starts_with_shebang(text)) return std::nullopt;
  // A file that cannot name the function is not worth an analysis.
  if (text.find(name) == std::string::npos) return std::nullopt;
  // The name test above is a plain substring search, so "run" also lets through a file that only
  // contains "prune". Such a file costs an analysis, and the search for calls then decides. The
  // tree is shared because both the analysis and the returned record use it.
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
  auto analysis = std::make_shared<const engine::analysis::FileAnalysis>(
      workspace::run_file_analysis(file.path, store, settings_of(config), tree));
  // An empty `find` would throw if it were called, so it counts as finding no calls and the job
  // returns none.
  auto calls = find ? find(*analysis, function) : std::vector<IncomingCall>{};
  if (calls.empty()) return std::nullopt;
  // The analysis and tree are handed over together with the calls, so a caller can go on working
  // with them without reading or parsing the file again.
  return FileIncomingCalls{std::move(analysis), std::move(tree), file.path, file.flag, std::move(calls)};
}

}  // namespace orvane::server::lsp
