// Analyses the requested document on the spot when the handlers would otherwise find none.
#include "server/lsp/handlers/request_preparation.hpp"

#include <limits>

#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/main_loop/off_loop_analysis.hpp"
#include "server/lsp/stub_paths.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {
namespace {

std::optional<std::string> prepared_document_key(const Json& params) {
  if (!params.is_object()) return std::nullopt;
  auto document = params.find("textDocument");
  if (document == params.end() || !document->is_object()) return std::nullopt;
  auto uri = document->find("uri");
  if (uri == document->end() || !uri->is_string()) return std::nullopt;
  return canonical_uri_text(uri->get<std::string>());
}

std::optional<std::shared_ptr<const DocumentAnalysis>> analyze_requested_text(LoopContext& ctx,
                                                                              const std::string& key,
                                                                              const std::string& text) {
  const auto path = document_path(key);
  return run_quarantining(ctx.state, workspace::IsolationPhase::analyzing(), path, [&] {
    return ctx.state.services.analyzer->analyze(path.value_or(std::filesystem::path()), text, ctx.state.config.get(),
                                                ctx.state.workspace_globals, ctx.state.main_loop_plugins());
  });
}

bool usable_analysis(const std::optional<std::shared_ptr<const DocumentAnalysis>>& analysis) {
  return analysis && *analysis && (*analysis)->tree && (*analysis)->file;
}

}  // namespace

void prepare_requested_document(LoopContext& ctx, const Json& params) {
  const auto key = prepared_document_key(params);
  if (!key) return;
  if (auto it = ctx.open_documents.find(*key); it != ctx.open_documents.end()) {
    OpenDocument& document = it->second;
    if (document.analysis || document.analysis_ticket == 0 || document.analysis_failed != ANALYSIS_FAILED_CLEAR ||
        document.is_toc() || document.plain) {
      return;
    }
    // A text this large is analysed off the loop precisely so that no request waits for it.
    if (analysed_off_loop(document.text) || analysed_off_loop(document.current_text())) return;
    const std::string text = document.text;
    auto analysis = analyze_requested_text(ctx, *key, text);
    if (!usable_analysis(analysis)) {
      // No retry: the marker stays until the notification side resets it.
      document.analysis_failed = ANALYSIS_FAILED_SET;
      return;
    }
    document.analysis = std::move(*analysis);
    // Definition files get only the annotation rules: their diagnostics go out now, as the
    // background result would have sent them.
    if (document.analysis->file->is_meta_file && !ctx.flags.diagnostic_refresh && !is_stub_path(*key)) {
      publish_diagnostics(ctx, *key, document);
    }
    return;
  }
  if (!is_stub_path(*key)) return;
  const auto path = document_path(*key);
  if (!path) return;
  auto read = syntax::read_source_file(*path);
  if (!read) return;
  OpenDocument document;
  document.text = std::move(read).value();
  document.language_id = "lua";
  document.generation = ctx.state.generation;
  auto analysis = analyze_requested_text(ctx, *key, document.text);
  if (usable_analysis(analysis)) {
    document.analysis = std::move(*analysis);
    // No background generation is ever this one: no result replaces the analysis.
    document.analysis_ticket = std::numeric_limits<std::uint64_t>::max();
  } else {
    document.analysis_failed = ANALYSIS_FAILED_SET;
  }
  ctx.open_documents.insert_or_assign(*key, std::move(document));
}

}  // namespace orvane::server::lsp
