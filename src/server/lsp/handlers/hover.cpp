// Hover answers: the query's result as a fenced Markdown block with links to the declarations
// of the types it names.
#include "server/lsp/handlers/hover.hpp"

#include <algorithm>

#include "engine/analysis/queries/declaration_header.hpp"
#include "engine/analysis/queries/hover.hpp"
#include "server/lsp/handlers/lua_queries.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {

namespace queries = engine::analysis::queries;

namespace {

// Both the analysis and its file must be present. The functions below that dereference
// `document.analysis->file` run this test first, so keep it ahead of any new use.
bool hover_document_analysed(const OpenDocument& document) {
  return document.analysis && document.analysis->file != nullptr;
}

// Parentheses end a Markdown link target early.
std::string hover_link_target_text(std::string_view uri) {
  std::string out;
  out.reserve(uri.size());
  for (const char c : uri) {
    // For example, `lib(1).lua` becomes `lib%281%29.lua`; other characters pass through unchanged,
    // including escapes already in the URI.
    if (c == '(') {
      out += "%28";
    } else if (c == ')') {
      out += "%29";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// A local target's offset is counted in `text`, so the caller must pass the text that the analysis
// was made from. An external target takes its URI and line from the resolver instead.
std::optional<std::string> hover_link_text(const queries::TypeLink& entry, const std::string& uri,
                                           std::string_view text, LocationResolver& resolver,
                                           const engine::pre_globals::blob::StubFileContents* pinned) {
  std::string target_uri;
  std::size_t line = 0;
  if (const auto* local = entry.target.as_local()) {
    // Limiting the offset to the text's length keeps the iterator below in range when the start
    // lies past the end.
    const std::size_t end = std::min<std::size_t>(local->range.start, text.size());
    // The newlines before the offset give a line counted from 0: in "a\nb\nc" offset 4 has two
    // before it, so line is 2 and the link ends in `#L3`.
    line = static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    target_uri = uri;
  } else if (const auto* external = entry.target.as_external()) {
    auto location = target_to_location(resolver, external->location, pinned);
    if (!location) return std::nullopt;
    target_uri = location->uri;
    line = location->range.start.line;
  } else {
    return std::nullopt;
  }
  return "[`" + entry.name + "`](" + hover_link_target_text(target_uri) + "#L" + std::to_string(line + 1) + ")";
}

Json hover_markdown_block(const RequestContext& ctx, const queries::HoverResult& result, const OpenDocument& document,
                          const std::string& uri, std::string_view text) {
  std::string value = "```orvane-hover\n" + result.text + "\n```";
  if (result.docs) value += "\n---\n" + *result.docs;
  if (hover_document_analysed(document)) {
    // One resolver serves the whole hover, so several names declared in the same file load it
    // once.
    LocationResolver resolver(&ctx.open_documents, ctx.utf8);
    std::string links;
    // Names are looked up in the fenced text alone; the docs get no links of their own.
    for (const auto& entry : queries::hover_type_links(*document.analysis->file, result.text)) {
      auto link = hover_link_text(entry, uri, text, resolver, ctx.state.pinned_file_texts.get());
      // Skipping before the separator is added keeps an entry without a location from leaving a
      // stray dot.
      if (!link) continue;
      if (!links.empty()) links += " \u00b7 ";
      links += *link;
    }
    // The blank line before the rule matters: Markdown reads `---` directly under a line of docs
    // as a heading underline. With no links the whole section is left out.
    if (!links.empty()) value += "\n\n---\n\nGo to: " + links;
  }
  return Json{{"contents", {{"kind", "markdown"}, {"value", std::move(value)}}}};
}

std::optional<Json> hover_lua_document(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  // The file and tree are dereferenced untested, so this relies on `lua_query_point` yielding a
  // point only when both exist.
  auto result = queries::hover_at(*point->analysis->file, *point->analysis->tree, point->offset);
  if (!result) return std::nullopt;
  return hover_markdown_block(ctx, *result, *point->document, uri, point->document->text);
}

std::optional<std::string> type_hover_document(const RequestContext& ctx, const std::string& uri) {
  const std::string key = document_key(uri);
  if (auto it = ctx.open_documents.find(key); it != ctx.open_documents.end() && hover_document_analysed(it->second)) {
    return key;
  }
  // The smallest key rather than the table's order: the same documents give the same answer.
  const std::string* best = nullptr;
  for (const auto& [candidate, document] : ctx.open_documents) {
    // A key that `canonical_uri_text` rejects is passed over even when its document is analysed.
    if (!hover_document_analysed(document) || !canonical_uri_text(candidate)) continue;
    // Strings compare character by character, so `a.lua` wins over `b.lua` in the same folder
    // whichever is visited first. The pointer refers to a key inside the table, which this loop
    // doesn't change.
    if (!best || candidate < *best) best = &candidate;
  }
  if (!best) return std::nullopt;
  return *best;
}

std::optional<Json> answer_type_hover(const RequestContext& ctx, const std::string& name, const std::string& uri) {
  auto it = ctx.open_documents.find(document_key(uri));
  if (it == ctx.open_documents.end() || !hover_document_analysed(it->second)) return std::nullopt;
  const OpenDocument& document = it->second;
  auto header = queries::hover_declaration_header(*document.analysis->file, name);
  // An empty header counts as no answer; otherwise the client would show an empty fenced block.
  if (!header || header->text.empty()) return std::nullopt;
  // Links to declarations in this same document carry the table's key, not the URI as the caller
  // spelled it.
  return hover_markdown_block(ctx, *header, document, it->first, document.text);
}

}  // namespace orvane::server::lsp
