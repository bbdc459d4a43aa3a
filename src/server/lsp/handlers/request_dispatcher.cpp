// Requests: pulled document and workspace diagnostics, code actions, hover, definition and
// completion in TOC documents, references, and the document-structure requests are served;
// every other announced method answers empty.
#include <unordered_map>

#include "server/lsp/handlers/code_actions/code_action_request.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/handlers/structure_answers.hpp"
#include "server/lsp/handlers/toc_documents.hpp"
#include "server/lsp/handlers/workspace_diagnostic.hpp"
#include "server/lsp/handlers/workspace_references.hpp"

namespace orvane::server::lsp {
namespace {

enum class EmptyAnswer { Null, List, Echo, Tokens };

const std::unordered_map<std::string, EmptyAnswer>& empty_answers() {
  static const std::unordered_map<std::string, EmptyAnswer> table = {
      {"textDocument/hover", EmptyAnswer::Null},
      {"textDocument/completion", EmptyAnswer::List},
      {"completionItem/resolve", EmptyAnswer::Echo},
      {"textDocument/signatureHelp", EmptyAnswer::Null},
      {"textDocument/definition", EmptyAnswer::Null},
      {"textDocument/typeDefinition", EmptyAnswer::Null},
      {"textDocument/documentHighlight", EmptyAnswer::List},
      {"workspace/symbol", EmptyAnswer::List},
      {"textDocument/codeLens", EmptyAnswer::List},
      {"codeLens/resolve", EmptyAnswer::Echo},
      {"textDocument/prepareRename", EmptyAnswer::Null},
      {"textDocument/rename", EmptyAnswer::Null},
      {"textDocument/prepareCallHierarchy", EmptyAnswer::Null},
      {"callHierarchy/incomingCalls", EmptyAnswer::List},
      {"callHierarchy/outgoingCalls", EmptyAnswer::List},
      {"textDocument/linkedEditingRange", EmptyAnswer::Null},
      {"textDocument/inlayHint", EmptyAnswer::List},
      {"textDocument/prepareTypeHierarchy", EmptyAnswer::Null},
      {"typeHierarchy/supertypes", EmptyAnswer::List},
      {"typeHierarchy/subtypes", EmptyAnswer::List},
      {"orvane/typeHover", EmptyAnswer::Null},
      // Answered by the selection thread; reaches here only when it is gone.
      {"textDocument/selectionRange", EmptyAnswer::List},
  };
  return table;
}

Json completion_list(Json items) { return {{"isIncomplete", false}, {"items", std::move(items)}}; }

// The answer for a TOC document, or nothing when the request's document is no open manifest.
std::optional<Json> answer_toc_request(LoopContext& ctx, const std::string& method, const Json& params,
                                       const std::string& uri) {
  const bool hover = method == "textDocument/hover";
  const bool definition = method == "textDocument/definition";
  const bool completion = method == "textDocument/completion";
  if (!hover && !definition && !completion) return std::nullopt;
  const auto doc = ctx.open_documents.find(uri);
  if (doc == ctx.open_documents.end() || !doc->second.is_toc()) return std::nullopt;
  const auto position_json = params.find("position");
  const auto position = position_json != params.end() ? position_from_json(*position_json) : std::nullopt;
  if (hover) {
    if (!position) return Json();
    return hover_toc_document(ctx.open_documents, uri, position->line, position->character).value_or(Json());
  }
  if (definition) {
    const auto folder = parent_folder(uri);
    if (!position || !folder) return Json::array();
    return definition_in_toc_document(ctx.open_documents, uri, position->line, position->character, *folder)
        .value_or(Json::array());
  }
  if (!position) return completion_list(Json::array());
  return completion_list(
      complete_toc_document(ctx.open_documents, uri, position->line, position->character, parent_folder(uri))
          .value_or(Json::array()));
}

// Null unless the document is open and analysed and a target sits at the position.
Json answer_references_request(LoopContext& ctx, const Json& params) {
  if (!params.is_object()) return Json();
  const auto position_json = params.find("position");
  const auto position = position_json != params.end() ? position_from_json(*position_json) : std::nullopt;
  if (!position) return Json();
  bool include_declaration = false;
  if (const auto context = params.find("context"); context != params.end() && context->is_object()) {
    const auto flag = context->find("includeDeclaration");
    include_declaration = flag != context->end() && flag->is_boolean() && flag->get<bool>();
  }
  auto locations = answer_references(params_document_uri(params), position->line, position->character,
                                     include_declaration, false, ctx.open_documents, ctx.state);
  if (!locations) return Json();
  return Json(*locations);
}

}  // namespace

std::string params_document_uri(const Json& params) {
  if (!params.is_object()) return "";
  auto td = params.find("textDocument");
  if (td == params.end() || !td->is_object()) return "";
  auto uri = td->find("uri");
  return uri != td->end() && uri->is_string() ? uri->get<std::string>() : "";
}

std::optional<Json> dispatch_request(LoopContext& ctx, const std::string& method, const Json& params) {
  if (method == "textDocument/diagnostic") return document_diagnostic(params_document_uri(params), ctx);
  if (method == "workspace/diagnostic") return workspace_diagnostic(ctx);
  if (method == "textDocument/codeAction") return answer_code_actions(ctx, params);
  if (method == "textDocument/references") return answer_references_request(ctx, params);
  if (method == "textDocument/documentSymbol") return answer_document_symbols(ctx, params);
  if (method == "textDocument/foldingRange") return answer_folding_ranges(ctx, params);
  if (method == "textDocument/semanticTokens/full") return answer_semantic_tokens_full(ctx, params);
  if (method == "textDocument/semanticTokens/range") return answer_semantic_tokens_range(ctx, params);
  if (method == "textDocument/onTypeFormatting") return answer_on_type_formatting(ctx, params);
  if (params.is_object()) {
    if (auto toc = answer_toc_request(ctx, method, params, params_document_uri(params))) return toc;
  }
  auto it = empty_answers().find(method);
  if (it == empty_answers().end()) return std::nullopt;
  switch (it->second) {
    case EmptyAnswer::Null:
      return Json();
    case EmptyAnswer::List:
      return Json::array();
    case EmptyAnswer::Echo:
      return params;
    case EmptyAnswer::Tokens:
      return Json{{"data", Json::array()}};
  }
  return Json();
}

}  // namespace orvane::server::lsp
