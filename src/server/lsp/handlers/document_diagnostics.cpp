// Push and pull of document diagnostics.
#include "server/lsp/handlers/document_diagnostics.hpp"

#include "server/lsp/analysis_diagnostics.hpp"
#include "server/lsp/handlers/toc_documents.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "server/lsp/stub_paths.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {

// Produces diagnostics for open and closed documents, for clients that are pushed lists and for
// those that pull them. A document's own records come from its analysis, and the cross-file
// records held in the server state are merged in afterwards. Only the own records are cached, at
// the line numbers of the analysed text; while edits wait, a copy is shifted before the merge.
// Analysis and record building run isolated, so a failure there yields an empty result.
Json build_file_diagnostics(ServerState& state, const std::string& uri, const std::string& text,
                            const DocumentAnalysis& analysis) {
  auto path = document_path(uri);
  auto records = workspace::run_isolated(workspace::IsolationPhase::building_diagnostics(), path, [&] {
    return analysis_protocol_diagnostics(state.config.get(), path.value_or(std::filesystem::path()), uri, text,
                                         analysis);
  });
  return records ? std::move(*records) : Json::array();
}

// An analysis without file data answers false, so its document still receives cross-file records.
bool annotation_rules_only(const DocumentAnalysis& analysis) { return analysis.file && analysis.file->is_meta_file; }

Json collect_document_diagnostics(ServerState& state, const std::string& uri, const std::string& text,
                                  const DocumentAnalysis& analysis) {
  if (is_stub_path(uri)) return Json::array();
  return build_file_diagnostics(state, uri, text, analysis);
}

// A given tree must be the parse of `text`; with null the text is parsed inside the isolated call,
// so a failure in the parser also ends as a null result.
std::shared_ptr<const DocumentAnalysis> analyze_closed_text(ServerState& state, const std::string& uri,
                                                            const std::string& text,
                                                            std::shared_ptr<const syntax::SyntaxTree> tree) {
  auto path = document_path(uri);
  auto analysis = workspace::run_isolated(workspace::IsolationPhase::building_diagnostics(), path, [&] {
    if (!tree) tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
    return state.services.analyzer->analyze_parsed(path.value_or(std::filesystem::path()), text, std::move(tree),
                                                   state.config.get(), state.workspace_globals,
                                                   state.plugin_codes());
  });
  return analysis ? std::move(*analysis) : nullptr;
}

// None means that the analysis failed. A failure while building the records gives an empty list
// instead.
std::optional<Json> text_diagnostics_guarded(ServerState& state, const std::string& uri, const std::string& text) {
  auto analysis = analyze_closed_text(state, uri, text, nullptr);
  if (!analysis) return std::nullopt;
  return collect_document_diagnostics(state, uri, text, *analysis);
}

void merge_cross_file_diagnostics(Json& list, const std::string& uri, const ServerState& state,
                                  const std::vector<engine::annotations::DiagnosticDirective>* directives) {
  const auto it = state.unused_function_diagnostics.find(uri);
  if (it == state.unused_function_diagnostics.end()) return;
  for (const Json& record : it->second) {
    // The limit counts the document's own records too, so a list that is already full takes no
    // cross-file record.
    if (list.size() >= kMaxFileDiagnostics) break;
    // A record without a string code cannot be matched against a directive and is kept.
    if (directives && record.contains("code") && record["code"].is_string()) {
      const auto line = record["range"]["start"]["line"].get<std::uint32_t>();
      if (engine::annotations::is_diagnostic_suppressed(record["code"].get<std::string>(), line, *directives)) continue;
    }
    list.push_back(record);
  }
}

void publish_diagnostic_list(const Connection& connection, const std::string& uri, Json list) {
  connection.notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", std::move(list)}});
}

void publish_diagnostics(LoopContext& ctx, const std::string& uri, OpenDocument& document) {
  if (document.analysis) {
    Json own = collect_document_diagnostics(ctx.state, uri, document.text, *document.analysis);
    // Stored before the merge. A cache that held cross-file records would repeat them at the next
    // merge and keep them after they had gone.
    document.cached_diagnostics = own;
    if (!is_stub_path(uri) && !annotation_rules_only(*document.analysis)) {
      merge_cross_file_diagnostics(own, uri, ctx.state, &document.analysis->directives);
    }
    publish_diagnostic_list(ctx.connection, uri, std::move(own));
    return;
  }
  // No analysis and no failure means there is nothing to say yet, so the client keeps the list it
  // has. After a failure the empty list below clears it.
  if (document.analysis_failed == ANALYSIS_FAILED_CLEAR) return;
  document.cached_diagnostics = Json::array();
  publish_diagnostic_list(ctx.connection, uri, Json::array());
}

std::optional<Json> disk_file_diagnostics(const std::string& uri, LoopContext& ctx) {
  auto path = document_path(uri);
  if (!path) return std::nullopt;
  auto read = syntax::read_source_file(*path);
  if (!read) return std::nullopt;
  const std::string& text = read.value();
  // TOC files are handled before the script and exclusion tests, so neither of those applies to
  // them.
  if (has_toc_extension(*path)) return toc_text_diagnostics(engine::config::parse_toc(text), text, path->parent_path());
  if (text.starts_with("#!")) return Json::array();
  if (ctx.state.config && ctx.state.config->is_excluded_path(*path)) return Json::array();
  // A failed analysis becomes an empty list here; none is left for a URI without a path and a file
  // that cannot be read.
  return text_diagnostics_guarded(ctx.state, uri, text).value_or(Json::array());
}

namespace {

Json full_report(Json items) { return {{"kind", "full"}, {"items", std::move(items)}}; }

}  // namespace

namespace {

// A file that is not open, as the disk has it; nothing of it is kept.
Json closed_file_report(const std::string& uri, LoopContext& ctx) {
  Json own = Json::array();
  auto path = document_path(uri);
  if (!path) {
    merge_cross_file_diagnostics(own, uri, ctx.state, nullptr);
    return full_report(std::move(own));
  }
  // A failed read is no early exit: the own list stays empty and the cross-file records are still
  // reported.
  auto read = syntax::read_source_file(*path);
  if (has_toc_extension(*path)) {
    if (read) own = toc_text_diagnostics(engine::config::parse_toc(read.value()), read.value(), path->parent_path());
  } else if (read && !read.value().starts_with("#!")) {
    const std::string& text = read.value();
    if (auto analysis = analyze_closed_text(ctx.state, uri, text, nullptr)) {
      own = collect_document_diagnostics(ctx.state, uri, text, *analysis);
      // Returns ahead of the merge at the end, which definition files must not reach.
      if (annotation_rules_only(*analysis)) return full_report(std::move(own));
    }
  }
  merge_cross_file_diagnostics(own, uri, ctx.state, nullptr);
  return full_report(std::move(own));
}

}  // namespace

Json document_diagnostic(const std::string& uri, LoopContext& ctx) {
  if (is_stub_path(uri)) return full_report(Json::array());
  auto it = ctx.open_documents.find(uri);
  if (it == ctx.open_documents.end()) return closed_file_report(uri, ctx);
  if (OpenDocument* toc = current_toc_document(ctx.open_documents, uri)) {
    Json own = toc_text_diagnostics(*toc->toc, toc->text, parent_folder(uri).value_or(std::filesystem::path()));
    merge_cross_file_diagnostics(own, uri, ctx.state, nullptr);
    return full_report(std::move(own));
  }
  OpenDocument& doc = it->second;
  // After a failure even the cross-file records are withheld, as in the pushed list.
  if (doc.analysis_failed != ANALYSIS_FAILED_CLEAR) return full_report(Json::array());
  if (!doc.analysis) {
    // Waiting for its analysis, or never analysed: only the cross-file records, as the
    // directives of its text silence them.
    auto tree = syntax::parser::parse(doc.text);
    const auto directives = engine::annotations::parse_diagnostic_directives(tree);
    Json own = Json::array();
    merge_cross_file_diagnostics(own, uri, ctx.state, &directives);
    return full_report(std::move(own));
  }
  // Filled on the first pull after an analysis; later pulls reuse it.
  if (!doc.cached_diagnostics) {
    doc.cached_diagnostics = collect_document_diagnostics(ctx.state, uri, doc.text, *doc.analysis);
  }
  // Works on a copy because the cache must stay at the analysed text's lines; shifting it in place
  // would move the records again at the next pull.
  Json own = *doc.cached_diagnostics;
  if (doc.edit_lines) shift_diagnostics_for_edit(own, *doc.edit_lines);
  if (!annotation_rules_only(*doc.analysis)) merge_cross_file_diagnostics(own, uri, ctx.state, &doc.analysis->directives);
  return full_report(std::move(own));
}

// Lines are those of the analysed text. With min_line 10, max_line 12 and line_delta 2, a record
// on 5-6 stays, 14-15 becomes 16-17, and 8-14, which spans the edit, becomes 8-16. One that starts
// or ends on 10 to 12 is dropped.
void shift_diagnostics_for_edit(Json& list, const ChangedLines& lines) {
  Json out = Json::array();
  const std::int64_t f = lines.min_line, l = lines.max_line, d = lines.line_delta;
  for (auto& record : list) {
    // Records without a code do not survive a shift, wherever the edit was.
    if (!record.contains("code")) continue;
    auto& range = record["range"];
    std::int64_t s = range["start"]["line"].get<std::int64_t>();
    std::int64_t e = range["end"]["line"].get<std::int64_t>();
    if ((f <= s && s <= l) || (f <= e && e <= l)) continue;
    if (d != 0 && s > l) {
      s += d;
      e += d;
      // Protocol line numbers cannot be negative, so a record moved above the first line is
      // dropped.
      if (s < 0 || e < 0) continue;
    } else if (d != 0 && s < f && e > l) {
      e += d;
      if (e < 0) continue;
    }
    range["start"]["line"] = s;
    range["end"]["line"] = e;
    out.push_back(std::move(record));
  }
  list = std::move(out);
}

}  // namespace orvane::server::lsp
