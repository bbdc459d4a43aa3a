// The position requests on Lua documents, each one query and one conversion.
#include "server/lsp/handlers/lua_queries.hpp"

#include "engine/analysis/queries/definition.hpp"
#include "engine/analysis/queries/highlights.hpp"
#include "engine/analysis/queries/signature_help.hpp"
#include "server/lsp/handlers/definitions.hpp"
#include "server/lsp/line_table.hpp"

namespace orvane::server::lsp {

namespace queries = engine::analysis::queries;

// Answers position requests on open Lua documents in one shape: the URI and position become an
// analysed document and a byte offset, one engine query runs on that document's file and tree, and
// the byte ranges it gives are turned back into LSP ranges. lua_query_point is the shared first
// step; when it gives nothing, the request ends with nullopt and the caller chooses the JSON to
// send. The point holds raw pointers into ctx.open_documents and owns nothing, so it may be used
// only while that entry and its analysis stay in place.
std::string document_key(const std::string& uri) { return canonical_uri_text(uri).value_or(uri); }

std::optional<LuaQueryPoint> lua_query_point(const RequestContext& ctx, const std::string& uri, Position position) {
  auto it = ctx.open_documents.find(document_key(uri));
  if (it == ctx.open_documents.end()) return std::nullopt;
  const OpenDocument& document = it->second;
  // The queries dereference `file` and `tree` with no check of their own, so a point is made only
  // when all three pointers are set.
  if (!document.analysis || !document.analysis->tree || !document.analysis->file) return std::nullopt;
  // ctx.utf8 decides what position.character counts: the place just after a leading "é" is
  // character 1 in UTF-16 units but character 2 in UTF-8 bytes, and both mean byte offset 2.
  return LuaQueryPoint{&document, document.analysis.get(), position_to_offset(document.text, position, ctx.utf8)};
}

namespace {

Json lua_markdown(const std::string& value) { return {{"kind", "markdown"}, {"value", value}}; }

// Optional parts are left out as keys when absent, not sent as null; activeParameter is written in
// every answer.
Json signature_help_to_lsp(const queries::CallSignatures& help) {
  Json signatures = Json::array();
  for (const auto& signature : help.signatures) {
    Json parameters = Json::array();
    for (std::size_t i = 0; i < signature.parameters.size(); ++i) {
      Json parameter = {{"label", signature.parameters[i]}};
      // The docs list may be shorter than the parameter list, and an entry in it may be empty, so
      // the index is tested before the entry is read. With three parameters and one doc, i = 1 and
      // i = 2 get a label only.
      if (i < signature.parameter_docs.size() && signature.parameter_docs[i]) {
        parameter["documentation"] = lua_markdown(*signature.parameter_docs[i]);
      }
      parameters.push_back(std::move(parameter));
    }
    Json information = {{"label", signature.label}, {"parameters", std::move(parameters)}};
    if (signature.documentation) information["documentation"] = lua_markdown(*signature.documentation);
    signatures.push_back(std::move(information));
  }
  Json answer = {{"signatures", std::move(signatures)}, {"activeParameter", help.active_parameter}};
  // Without this key an LSP client takes the first signature as the active one.
  if (help.active_signature) answer["activeSignature"] = *help.active_signature;
  return answer;
}

// Builds one line table for the whole list instead of one per range. `text` must be the text the
// offsets were measured in, or they would map to the wrong lines.
Json lua_ranges_to_lsp(const RequestContext& ctx, const std::string& text, const std::vector<syntax::TextRange>& ranges) {
  const LineTable lines(text);
  Json out = Json::array();
  for (const auto& range : ranges) out.push_back(offsets_to_range(text, lines, range.start, range.end, ctx.utf8));
  return out;
}

}  // namespace

// Nullopt stands both for a document that cannot be queried and for a query with no result; the
// request table sends null for either.
std::optional<Json> signature_help(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  auto help = queries::signature_help_at(*point->analysis->file, *point->analysis->tree, point->offset);
  if (!help) return std::nullopt;
  return signature_help_to_lsp(*help);
}

// Hands the targets on without looking at them, so what an empty result becomes is decided in
// definition_response_from_targets. The URI goes along as the client sent it, not as the document
// key.
std::optional<Json> definition_in_lua_document(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  auto targets = queries::definition_at(*point->analysis->file, *point->analysis->tree, point->offset);
  return definition_response_from_targets(ctx, targets, uri, *point->document, ctx.flags.definition_link_support,
                                          point->offset);
}

// Parts from definition_in_lua_document in its query and its flag: LSP clients declare link
// support for definition and type definition separately, so the two flags must not be swapped.
std::optional<Json> type_definition(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  auto targets = queries::type_definition_at(*point->analysis->file, *point->analysis->tree, point->offset);
  return definition_response_from_targets(ctx, targets, uri, *point->document,
                                          ctx.flags.type_definition_link_support, point->offset);
}

std::optional<Json> document_highlight(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  auto highlights = queries::document_highlights_at(*point->analysis->file, *point->analysis->tree, point->offset);
  // A missing result ends as nullopt, while a present but empty list goes on and is answered as an
  // empty array.
  if (!highlights) return std::nullopt;
  const std::string& text = point->document->text;
  const LineTable lines(text);
  Json out = Json::array();
  for (const auto& highlight : *highlights) {
    // 3 (Write) only where the query marks it; 2 (Read) is never sent.
    out.push_back({{"range", offsets_to_range(text, lines, highlight.range.start, highlight.range.end, ctx.utf8)},
                   {"kind", highlight.kind == queries::HighlightKind::Write ? 3 : 1}});
  }
  return out;
}

std::optional<Json> linked_editing_range(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  auto ranges = queries::linked_editing_ranges_at(*point->analysis->file, *point->analysis->tree, point->offset);
  if (!ranges) return std::nullopt;
  // Only the ranges are sent. LSP also allows a word pattern here; without one the client uses its
  // own.
  return Json{{"ranges", lua_ranges_to_lsp(ctx, point->document->text, *ranges)}};
}

// The range in the result is in byte offsets of the analysed text, not in LSP positions, so a
// caller that sends it to the client must convert it first.
std::optional<queries::RenameRange> prepare_rename_target(const RequestContext& ctx, const std::string& uri,
                                                          Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  return queries::prepare_rename_at(*point->analysis->file, *point->analysis->tree, point->offset);
}

// Repeats the lookup and query of prepare_rename_target instead of calling it, because the
// conversion also needs the document's text, which that result does not carry.
std::optional<Json> prepare_rename(const RequestContext& ctx, const std::string& uri, Position position) {
  auto point = lua_query_point(ctx, uri, position);
  if (!point) return std::nullopt;
  auto target = queries::prepare_rename_at(*point->analysis->file, *point->analysis->tree, point->offset);
  if (!target) return std::nullopt;
  const std::string& text = point->document->text;
  const LineTable lines(text);
  return Json{{"range", offsets_to_range(text, lines, target->range.start, target->range.end, ctx.utf8)},
              {"placeholder", target->placeholder}};
}

}  // namespace orvane::server::lsp
