// Push and pull of document diagnostics.
#include "server/lsp/handlers/document_diagnostics.hpp"

#include <fstream>
#include <sstream>

#include "engine/diagnostics/codes/codes.hpp"
#include "server/lsp/handlers/text_edits.hpp"
#include "server/lsp/position_encoding.hpp"

namespace orvane::server::lsp {

using engine::annotations::DiagnosticDirective;
namespace ann = engine::annotations;

bool diagnostic_code_list_matches(std::string_view code, const std::vector<std::string>& codes) {
  if (codes.empty()) return true;
  for (const auto& entry : codes) {
    if (entry == code) return true;
    for (auto target : engine::diagnostics::diagnostic_code_alias(entry)) {
      if (target == code) return true;
    }
  }
  return false;
}

bool is_diagnostic_suppressed(std::string_view code, std::uint32_t line,
                              const std::vector<DiagnosticDirective>& directives) {
  for (const auto& d : directives) {
    bool applies = (d.kind == ann::DIRECTIVE_DISABLE_LINE && d.line == line) ||
                   (d.kind == ann::DIRECTIVE_DISABLE_NEXT_LINE && d.line + 1ull == line);
    if (applies && diagnostic_code_list_matches(code, d.codes)) return true;
  }
  bool suppressed = false;
  for (const auto& d : directives) {
    if (d.line > line) continue;
    if (d.kind != ann::DIRECTIVE_DISABLE && d.kind != ann::DIRECTIVE_ENABLE) continue;
    if (!diagnostic_code_list_matches(code, d.codes)) continue;
    suppressed = d.kind == ann::DIRECTIVE_DISABLE;
  }
  return suppressed;
}

Json build_file_diagnostics(const std::string& uri, const std::string& text,
                            const DocumentAnalysis& analysis) {
  const bool utf8 = utf8_positions();
  const LineTable starts(text);
  Json out = Json::array();
  for (const auto& problem : analysis.syntax_problems) {
    if (problem.not_analyzed) continue;
    auto line = offset_to_line_col(text, starts, problem.start).line;
    if (is_diagnostic_suppressed(engine::diagnostics::SYNTAX_ERROR_CODE, line, analysis.directives)) continue;
    out.push_back({{"range", range_json(text, starts, problem.start, problem.end, utf8)},
                   {"severity", 1},
                   {"source", "orvane_ls"},
                   {"message", problem.message}});
  }
  (void)uri;
  return out;
}

void publish_diagnostic_list(const Connection& connection, const std::string& uri, Json list) {
  connection.notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", std::move(list)}});
}

void publish_diagnostics(const Connection& connection, const std::string& uri, OpenDocument& document) {
  if (document.analysis) {
    Json own = build_file_diagnostics(uri, document.text, *document.analysis);
    document.cached_diagnostics = own;
    publish_diagnostic_list(connection, uri, std::move(own));
    return;
  }
  if (document.analysis_failed == ANALYSIS_FAILED_CLEAR) return;
  document.cached_diagnostics = Json::array();
  publish_diagnostic_list(connection, uri, Json::array());
}

namespace {

Json full_report(Json items) { return {{"kind", "full"}, {"items", std::move(items)}}; }

}  // namespace

Json document_diagnostic(const std::string& uri, LoopContext& ctx) {
  auto it = ctx.open_documents.find(uri);
  if (it == ctx.open_documents.end()) return full_report(Json::array());
  OpenDocument& doc = it->second;
  if (doc.is_toc || doc.plain) return full_report(Json::array());
  if (doc.analysis_failed != ANALYSIS_FAILED_CLEAR) return full_report(Json::array());
  if (!doc.analysis) return full_report(Json::array());
  if (!doc.cached_diagnostics) doc.cached_diagnostics = build_file_diagnostics(uri, doc.text, *doc.analysis);
  Json own = *doc.cached_diagnostics;
  if (doc.edit_lines) shift_diagnostics_for_edit(own, *doc.edit_lines);
  return full_report(std::move(own));
}

void shift_diagnostics_for_edit(Json& list, const EditLines& lines) {
  Json out = Json::array();
  for (auto& record : list) {
    if (!record.contains("code")) continue;
    auto& range = record["range"];
    std::int64_t s = range["start"]["line"].get<std::int64_t>();
    std::int64_t e = range["end"]["line"].get<std::int64_t>();
    const std::int64_t f = lines.first, l = lines.last, d = lines.delta;
    if ((f <= s && s <= l) || (f <= e && e <= l)) continue;
    if (d != 0 && s > l) {
      s += d;
      e += d;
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
