// The TOC handlers: each brings the manifest up to date first, then asks the TOC queries.
#include "server/lsp/handlers/toc_documents.hpp"

#include <utility>

#include "server/lsp/position_encoding.hpp"
#include "server/lsp/positions.hpp"
#include "server/lsp/uri.hpp"
#include "server/toc/toc_queries.hpp"

namespace orvane::server::lsp {

// Turns editor positions in an open manifest into text offsets, runs the TOC queries at them and
// shapes the results as LSP JSON. The hover, definition and completion handlers go through
// current_toc_document first. It may replace both the text and the parsed manifest, so an offset
// is only right when computed after it returns. The diagnostics functions take no document table
// and work on the manifest and text their caller passes in. Conversions in both directions use
// utf8_positions(), which keeps incoming positions and outgoing ranges in the same encoding.
std::optional<std::filesystem::path> parent_folder(std::string_view uri) {
  auto path = document_path(uri);
  if (!path || !path->has_parent_path()) return std::nullopt;
  return path->parent_path();
}

bool has_toc_extension(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  // The extension includes its dot, so "Addon.TOC" gives ".TOC" with size 4, while "a.toc2" gives
  // size 5 and is refused. The check also makes the indexes 1 to 3 below valid.
  if (ext.size() != 4) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return ext[0] == '.' && lower(ext[1]) == 't' && lower(ext[2]) == 'o' && lower(ext[3]) == 'c';
}

// The pointer refers into the map and owns nothing, so it must not be used once that entry is
// erased.
OpenDocument* current_toc_document(OpenDocuments& documents, const std::string& uri) {
  auto it = documents.find(uri);
  if (it == documents.end() || !it->second.is_toc()) return nullptr;
  OpenDocument& doc = it->second;
  if (doc.pending_text) {
    // The exchange empties pending_text while its content moves into text, so a second call
    // without new edits skips the parse. The text has to be in place first, because the next line
    // parses doc.text.
    doc.text = std::move(*std::exchange(doc.pending_text, std::nullopt));
    doc.toc = engine::config::parse_toc(doc.text);
    doc.dirty = false;
  }
  return &doc;
}

namespace {

std::uint32_t toc_offset(const OpenDocument& doc, std::uint32_t line, std::uint32_t character) {
  return position_to_offset(doc.text, Position{line, character}, utf8_positions());
}

}  // namespace

std::optional<Json> hover_toc_document(OpenDocuments& documents, const std::string& uri, std::uint32_t line,
                                       std::uint32_t character) {
  OpenDocument* doc = current_toc_document(documents, uri);
  if (doc == nullptr) return std::nullopt;
  const auto hover = toc::toc_hover(*doc->toc, toc_offset(*doc, line, character));
  if (!hover) return std::nullopt;
  // A title "Notes" with a description "Shown in the list" becomes "**Notes**", a blank line, then
  // the description. Without a description the content is passed on unformatted.
  const std::string value =
      hover->description ? "**" + hover->content + "**\n\n" + *hover->description : hover->content;
  return Json{{"contents", {{"kind", "markdown"}, {"value", value}}}};
}

std::optional<Json> definition_in_toc_document(OpenDocuments& documents, const std::string& uri, std::uint32_t line,
                                               std::uint32_t character, const std::filesystem::path& folder) {
  OpenDocument* doc = current_toc_document(documents, uri);
  if (doc == nullptr) return std::nullopt;
  const auto path = toc::toc_definition(*doc->toc, toc_offset(*doc, line, character), folder);
  if (!path) return std::nullopt;
  const auto target = path_to_file_uri(path->string());
  if (!target) return std::nullopt;
  // The query yields only a path, so the target carries a default range.
  return Json{{"uri", *target}, {"range", Range{}}};
}

// Nothing means the URI has no open manifest. An open manifest without proposals gives an empty
// list instead.
std::optional<Json> complete_toc_document(OpenDocuments& documents, const std::string& uri, std::uint32_t line,
                                          std::uint32_t character, const std::optional<std::filesystem::path>& folder) {
  OpenDocument* doc = current_toc_document(documents, uri);
  if (doc == nullptr) return std::nullopt;
  const auto entries = toc::toc_completion(*doc->toc, doc->text, toc_offset(*doc, line, character), folder);
  const LineTable lines(doc->text);
  Json items = Json::array();
  for (const auto& entry : entries) {
    Json item = {{"label", entry.label}, {"kind", 10}};
    if (entry.detail) item["detail"] = *entry.detail;
    if (entry.insert_text) item["insertText"] = *entry.insert_text;
    if (entry.replace_range) {
      const Range range =
          offsets_to_range(doc->text, lines, entry.replace_range->first, entry.replace_range->second, utf8_positions());
      // An entry with a range but no insert text writes its label over that range.
      item["textEdit"] = {{"range", range}, {"newText", entry.insert_text.value_or(entry.label)}};
    }
    items.push_back(std::move(item));
  }
  return items;
}

// The text must be the one the diagnostics' offsets were computed on, otherwise the ranges land in
// the wrong place. One line table serves the whole list.
Json toc_diagnostics_to_lsp(const std::vector<toc::TocDiagnostic>& diagnostics, std::string_view text) {
  const LineTable lines(text);
  Json out = Json::array();
  for (const auto& d : diagnostics) {
    // Whatever is neither an error nor a warning becomes 4, so 3 is not produced here.
    const int severity = d.severity == toc::TocSeverity::Error ? 1 : d.severity == toc::TocSeverity::Warning ? 2 : 4;
    out.push_back({{"range", offsets_to_range(text, lines, d.start, d.end, utf8_positions())},
                   {"severity", severity},
                   {"code", std::string(d.code)},
                   {"source", "orvane_ls"},
                   {"message", d.message}});
  }
  return out;
}

Json toc_text_diagnostics(const engine::config::TocFile& toc, std::string_view text,
                          const std::filesystem::path& folder) {
  return toc_diagnostics_to_lsp(toc::toc_diagnostics(toc, folder), text);
}

}  // namespace orvane::server::lsp
