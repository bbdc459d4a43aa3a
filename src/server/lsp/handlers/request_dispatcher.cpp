// The request method table: each row decodes its params record and answers from its handler.
#include <algorithm>
#include <array>
#include <string_view>

#include "server/lsp/handlers/call_hierarchy.hpp"
#include "server/lsp/handlers/code_actions/code_action_request.hpp"
#include "server/lsp/handlers/code_lenses.hpp"
#include "server/lsp/handlers/completion_answer.hpp"
#include "server/lsp/handlers/conversions.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/handlers/hover.hpp"
#include "server/lsp/handlers/lua_queries.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/handlers/request_preparation.hpp"
#include "server/lsp/handlers/structure_answers.hpp"
#include "server/lsp/handlers/toc_documents.hpp"
#include "server/lsp/handlers/type_hierarchy.hpp"
#include "server/lsp/handlers/workspace_diagnostic.hpp"
#include "server/lsp/handlers/workspace_references.hpp"
#include "server/lsp/handlers/workspace_symbols.hpp"
#include "server/lsp/stub_paths.hpp"

namespace orvane::server::lsp {
namespace {

// Routes a request to its answer: dispatch_request prepares the document, finds the method's row
// in kRequestRows, builds one RequestContext and calls the row's handler. A row first decodes its
// params; bad params throw RequestFailure, which dispatch_request turns into an answer, so the
// rows do not catch it. Where a handler may return nothing, the row supplies the method's empty
// value, either null or an empty array. Longer rows are named functions and the rest are lambdas
// inside the table.
Json completion_list(Json items) { return {{"isIncomplete", false}, {"items", std::move(items)}}; }

// Looks up by document_key, so a URI the client spells differently can still find its entry. The
// pointer leads into the open-documents map and is not owned by the caller.
const OpenDocument* open_document(const RequestContext& ctx, const std::string& uri) {
  auto it = ctx.open_documents.find(document_key(uri));
  return it == ctx.open_documents.end() ? nullptr : &it->second;
}

// Null covers both a document that is not open and one that is not a TOC, so the hover, completion
// and definition rows go on to their Lua handler in either case.
const OpenDocument* open_toc_document(const RequestContext& ctx, const std::string& uri) {
  const OpenDocument* document = open_document(ctx, uri);
  return document && document->is_toc() ? document : nullptr;
}

// A URI without a path asks with the empty path, which no root holds: every default.
std::filesystem::path settings_path(const std::string& uri) {
  auto path = uri_to_file_path(uri);
  return path ? std::filesystem::path(*path) : std::filesystem::path();
}

// Falls back to the empty set while the state has no config, so the rows can read settings without
// a null check.
const engine::config::ConfigSet& request_config(const RequestContext& ctx) {
  return ctx.state.config ? ctx.state.config->config_set() : workspace::ConfigView::empty_config_set();
}

// The TOC handler is given the canonical key, while the Lua handler gets the URI as sent. A
// default Json is null, which LSP reads as no hover.
Json hover_row(RequestContext& ctx, const Json& params) {
  auto at = decode_position_params(params);
  if (open_toc_document(ctx, at.uri)) {
    return hover_toc_document(ctx.loop.open_documents, document_key(at.uri), at.position.line, at.position.character)
        .value_or(Json());
  }
  return hover_lua_document(ctx, at.uri, at.position).value_or(Json());
}

Json completion_row(RequestContext& ctx, const Json& params) {
  auto at = decode_completion_params(params);
  if (open_toc_document(ctx, at.uri)) {
    const auto key = document_key(at.uri);
    return completion_list(complete_toc_document(ctx.loop.open_documents, key, at.position.line,
                                                 at.position.character, parent_folder(key))
                               .value_or(Json::array()));
  }
  // The switches are worked out from the settings for this path and the client's snippet flag
  // before any item is built, since complete_lua_document takes them as input.
  const auto switches =
      completion_switches(request_config(ctx), settings_path(at.uri), ctx.flags.snippet_support);
  // No items becomes an empty array here, so the finishing step below receives an array even when
  // the handler had no answer.
  auto items = complete_lua_document(ctx, at.uri, at.position, switches).value_or(Json::array());
  const std::string key = document_key(at.uri);
  const OpenDocument* document = open_document(ctx, at.uri);
  // Nothing above requires the document to be open, so its text is passed as a pointer, null when
  // there is no open document.
  return finish_completion_list(std::move(items), key, document ? &document->text : nullptr, at.position, ctx.utf8);
}

Json definition_row(RequestContext& ctx, const Json& params) {
  auto at = decode_position_params(params);
  if (open_toc_document(ctx, at.uri)) {
    const auto key = document_key(at.uri);
    const auto folder = parent_folder(key);
    // The call below needs an actual folder, so a key without a parent ends here with an empty
    // array. completion_row instead passes the optional on as it is.
    if (!folder) return Json::array();
    return definition_in_toc_document(ctx.loop.open_documents, key, at.position.line, at.position.character, *folder)
        .value_or(Json::array());
  }
  return definition_in_lua_document(ctx, at.uri, at.position).value_or(Json::array());
}

Json references_row(RequestContext& ctx, const Json& params) {
  auto at = decode_reference_params(params);
  auto locations = answer_references(document_key(at.uri), at.position.line, at.position.character,
                                     at.include_declaration, false, ctx.open_documents, ctx.state);
  // A missing result is sent as null, which stays distinct from a result with no locations, sent
  // as an empty array.
  if (!locations) return Json();
  return Json(*locations);
}

// Edits are computed over the analysed texts: with newer text waiting anywhere the search
// reads, they would land in the wrong place.
bool rename_reads_pending_text(const RequestContext& ctx) {
  // One document with waiting text is enough to give true, even if it is not the one being
  // renamed, because the references may lie in any open document.
  return std::any_of(ctx.open_documents.begin(), ctx.open_documents.end(),
                     [](const auto& entry) {
                       const OpenDocument& document = entry.second;
                       // TOC and plain documents are passed over, so newer text waiting in them
                       // does not hold up a rename.
                       return !document.is_toc() && !document.plain && document.pending_text.has_value();
                     });
}

// Has three outcomes: null when text is pending or no target is found, an error when some files
// could not be searched, and otherwise the edit. The pending check comes before the search, so no
// search is run for edits that could not be used.
Json rename_row(RequestContext& ctx, const Json& params) {
  auto rename = decode_rename_params(params);
  if (rename_reads_pending_text(ctx)) return Json();
  auto found = rename_references(ctx, rename.uri, rename.position);
  if (!found) return Json();
  // An unsearched file may still hold the old name, and an edit without it would rename only part
  // of the uses. It is refused as an error and not as null, so that the client receives a message
  // with the reason.
  if (!found->unsearched.empty()) {
    throw RequestFailure{error_codes::kRequestFailed, rename_refusal_message(*found, ctx.state)};
  }
  return answer_rename_edit(*found, rename.new_name);
}

Json code_lens_row(RequestContext& ctx, const Json& params) {
  auto document_params = decode_document_params(params);
  // Stub paths are tested first, so they get null before any setting is read or document looked
  // up.
  if (is_stub_path(document_params.uri)) return Json();
  const auto& config = request_config(ctx);
  const auto path = settings_path(document_params.uri);
  // `codeLens.enable` off turns all three kinds off.
  auto switches = config.code_lens_for(path);
  const OpenDocument* document = open_document(ctx, document_params.uri);
  // build_code_lenses takes the document by reference, so a document that is not open must be
  // answered here.
  if (!document) return Json();
  return build_code_lenses(ctx, document_key(document_params.uri), switches, *document).value_or(Json());
}

Json inlay_hint_row(RequestContext& ctx, const Json& params) {
  auto range_params = decode_range_params(params);
  const auto& config = request_config(ctx);
  const auto path = settings_path(range_params.uri);
  // Tested before the document lookup, so a path with hints turned off is answered null whether or
  // not its document is open.
  if (!config.hint_enable_for(path)) return Json();
  const OpenDocument* document = open_document(ctx, range_params.uri);
  if (!document) return Json();
  // The range is passed as LSP positions, not yet as byte offsets; the document goes along with
  // it.
  return answer_inlay_hints(ctx, range_params.range, inlay_hint_settings_for(config, path), *document)
      .value_or(Json());
}

Json type_hover_row(RequestContext& ctx, const Json& params) {
  auto type_hover = decode_type_hover_params(params);
  // The answer is made from the document that type_hover_document picks for the URI, not from a
  // direct lookup here; when it picks none, the answer is null.
  const auto chosen = type_hover_document(ctx, type_hover.uri);
  if (!chosen) return Json();
  return answer_type_hover(ctx, type_hover.name, *chosen).value_or(Json());
}

using RowHandler = Json (*)(RequestContext&, const Json&);
// The handler is a plain function pointer, so the table can be constexpr. A lambda in a row must
// capture nothing, or it would not convert to RowHandler; what it needs has to come through the
// context and the params.
struct RequestRow {
  std::string_view method;
  RowHandler handler;
};

// Compared whole and case-sensitively; one line per method.
constexpr std::array kRequestRows = {
    RequestRow{"textDocument/hover", hover_row},
    RequestRow{"textDocument/completion", completion_row},
    RequestRow{"completionItem/resolve", [](RequestContext& c, const Json& p) { decode_completion_item(p); return resolve_completion(c, p); }},
    RequestRow{"textDocument/signatureHelp", [](RequestContext& c, const Json& p) { auto a = decode_position_params(p); return signature_help(c, a.uri, a.position).value_or(Json()); }},
    RequestRow{"textDocument/definition", definition_row},
    RequestRow{"textDocument/typeDefinition", [](RequestContext& c, const Json& p) { auto a = decode_position_params(p); return type_definition(c, a.uri, a.position).value_or(Json::array()); }},
    RequestRow{"textDocument/references", references_row},
    RequestRow{"textDocument/documentHighlight", [](RequestContext& c, const Json& p) { auto a = decode_position_params(p); return document_highlight(c, a.uri, a.position).value_or(Json()); }},
    RequestRow{"textDocument/linkedEditingRange", [](RequestContext& c, const Json& p) { auto a = decode_position_params(p); return linked_editing_range(c, a.uri, a.position).value_or(Json()); }},
    RequestRow{"textDocument/prepareRename", [](RequestContext& c, const Json& p) { auto a = decode_position_params(p); return prepare_rename(c, a.uri, a.position).value_or(Json()); }},
    RequestRow{"textDocument/rename", rename_row},
    RequestRow{"textDocument/documentSymbol", [](RequestContext& c, const Json& p) { decode_document_params(p); return answer_document_symbols(c.loop, p); }},
    RequestRow{"workspace/symbol", [](RequestContext& c, const Json& p) { return workspace_symbols(c, decode_workspace_symbol_params(p)); }},
    RequestRow{"textDocument/codeAction", [](RequestContext& c, const Json& p) { decode_code_action_params(p); return answer_code_actions(c.loop, p); }},
    RequestRow{"textDocument/codeLens", code_lens_row},
    RequestRow{"codeLens/resolve", [](RequestContext& c, const Json& p) { decode_code_lens(p); return resolve_code_lens(c, p); }},
    RequestRow{"textDocument/inlayHint", inlay_hint_row},
    RequestRow{"textDocument/foldingRange", [](RequestContext& c, const Json& p) { decode_document_params(p); return answer_folding_ranges(c.loop, p); }},
    RequestRow{"textDocument/semanticTokens/full", [](RequestContext& c, const Json& p) { decode_document_params(p); return answer_semantic_tokens_full(c.loop, p); }},
    RequestRow{"textDocument/semanticTokens/range", [](RequestContext& c, const Json& p) { decode_range_params(p); return answer_semantic_tokens_range(c.loop, p); }},
    RequestRow{"textDocument/onTypeFormatting", [](RequestContext& c, const Json& p) { decode_on_type_formatting_params(p); return answer_on_type_formatting(c.loop, p); }},
    RequestRow{"textDocument/prepareCallHierarchy", [](RequestContext& c, const Json& p) { auto a = decode_position_params(p); return prepare_call_hierarchy(c, a.uri, a.position).value_or(Json()); }},
    RequestRow{"callHierarchy/incomingCalls", [](RequestContext& c, const Json& p) { decode_hierarchy_item_params(p); return call_hierarchy_incoming(p, c.open_documents, c.state, c.utf8).value_or(Json()); }},
    RequestRow{"callHierarchy/outgoingCalls", [](RequestContext& c, const Json& p) { decode_hierarchy_item_params(p); return call_hierarchy_outgoing(p, c.open_documents, c.state, c.utf8).value_or(Json()); }},
    RequestRow{"textDocument/prepareTypeHierarchy", [](RequestContext& c, const Json& p) { auto a = decode_position_params(p); return prepare_type_hierarchy(c, a.uri, a.position).value_or(Json()); }},
    RequestRow{"typeHierarchy/supertypes", [](RequestContext& c, const Json& p) { decode_hierarchy_item_params(p); return type_hierarchy_supertypes(p, c.open_documents, c.state, c.utf8); }},
    RequestRow{"typeHierarchy/subtypes", [](RequestContext& c, const Json& p) { decode_hierarchy_item_params(p); return type_hierarchy_subtypes(p, c.open_documents, c.state, c.utf8); }},
    RequestRow{"textDocument/diagnostic", [](RequestContext& c, const Json& p) { auto a = decode_document_params(p); return document_diagnostic(a.uri, c.loop); }},
    RequestRow{"workspace/diagnostic", [](RequestContext& c, const Json& p) { decode_workspace_diagnostic_params(p); return workspace_diagnostic(c.loop); }},
    RequestRow{"orvane/typeHover", type_hover_row},
    // Answered by the selection thread; reaches here only when it is gone.
    RequestRow{"textDocument/selectionRange", [](RequestContext&, const Json& p) { decode_document_params(p); return Json::array(); }},
};

}  // namespace

// Reads the URI leniently: where the decoders throw on a wrong shape, this returns an empty
// string, so it can be used on params that no decoder has checked. An empty result therefore also
// stands for a URI that was sent empty.
std::string params_document_uri(const Json& params) {
  if (!params.is_object()) return "";
  auto td = params.find("textDocument");
  if (td == params.end() || !td->is_object()) return "";
  auto uri = td->find("uri");
  return uri != td->end() && uri->is_string() ? uri->get<std::string>() : "";
}

// Nullopt means that the method has no row. A known method with nothing to report still returns an
// answer, holding null or an empty value, so the caller can tell the two apart.
std::optional<RequestAnswer> dispatch_request(LoopContext& ctx, const std::string& method, const Json& params) {
  // Runs before the row lookup, so also for a method without a row, and before the handler, which
  // therefore sees the document as this step leaves it.
  prepare_requested_document(ctx, params);
  // The scan stops at the first match, so a second row for the same method would never run.
  const auto row = std::find_if(kRequestRows.begin(), kRequestRows.end(),
                                [&](const RequestRow& r) { return r.method == method; });
  if (row == kRequestRows.end()) return std::nullopt;
  // The context holds references into the loop and lives for this one call; a handler must not
  // keep it.
  RequestContext request = RequestContext::of(ctx);
  // Only RequestFailure is turned into an answer, such as invalid params from a decoder or the
  // refusal in rename_row. Any other exception passes through to the caller.
  try {
    return RequestAnswer(row->handler(request, params));
  } catch (RequestFailure& failure) {
    // Caught by non-const reference so that the failure can be moved into the answer instead of
    // copied.
    return RequestAnswer(std::move(failure));
  }
}

}  // namespace orvane::server::lsp
