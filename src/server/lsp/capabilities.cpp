// Capability record of the server: fixed apart from the encoding and workspace diagnostics.
#include "server/lsp/capabilities.hpp"

namespace orvane::server::lsp {

using nlohmann::json;

// Builds the JSON answer to `initialize`: build_initialize_result wraps the capability record
// together with the server's name and version. Clients decide from this record which requests to
// send, so an entry announced here needs a handler behind it.
json build_server_capabilities(std::string_view position_encoding, bool workspace_diagnostics) {
  json caps = json::object();
  // Anything but exactly "utf-8" becomes "utf-16", the encoding that the protocol makes mandatory.
  caps["positionEncoding"] = position_encoding == "utf-8" ? "utf-8" : "utf-16";
  // 2 is incremental sync: once a document is open, clients may send range edits instead of the
  // full text.
  caps["textDocumentSync"] = 2;
  caps["selectionRangeProvider"] = true;
  caps["hoverProvider"] = true;
  caps["completionProvider"] = {{"resolveProvider", true},
                                {"triggerCharacters", json::array({".", ":", "@", "\""})}};
  caps["signatureHelpProvider"] = {{"triggerCharacters", json::array({"(", ","})},
                                   {"retriggerCharacters", json::array({","})}};
  caps["definitionProvider"] = true;
  caps["typeDefinitionProvider"] = true;
  caps["referencesProvider"] = true;
  caps["documentHighlightProvider"] = true;
  caps["documentSymbolProvider"] = true;
  caps["workspaceSymbolProvider"] = true;
  caps["codeActionProvider"] = {
      {"codeActionKinds", json::array({"quickfix", "source", "refactor.extract"})}};
  caps["codeLensProvider"] = {{"resolveProvider", true}};
  caps["documentOnTypeFormattingProvider"] = {{"firstTriggerCharacter", "\n"}};
  caps["renameProvider"] = {{"prepareProvider", true}};
  caps["foldingRangeProvider"] = true;
  caps["workspace"] = {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}};
  caps["callHierarchyProvider"] = true;
  // Tokens are sent as indexes into these arrays, so their order is part of the contract:
  // "function" is 0 and "builtinConstant" is 8. Modifiers are bits, so "defaultLibrary" is 1,
  // "deprecated" is 2 and both together are 3.
  caps["semanticTokensProvider"] = {
      {"legend",
       {{"tokenTypes", json::array({"function", "variable", "keyword", "number", "operator",
                                    "class", "property", "method", "builtinConstant"})},
        {"tokenModifiers", json::array({"defaultLibrary", "deprecated"})}}},
      {"range", true},
      {"full", true}};
  caps["linkedEditingRangeProvider"] = true;
  caps["inlayHintProvider"] = true;
  // Inter-file dependencies tell clients that an edit in one file can change the diagnostics of
  // another.
  caps["diagnosticProvider"] = {{"identifier", "orvane-ls"},
                                {"interFileDependencies", true},
                                {"workspaceDiagnostics", workspace_diagnostics}};
  caps["typeHierarchyProvider"] = true;
  return caps;
}

json build_initialize_result(std::string_view position_encoding, bool workspace_diagnostics) {
  return {{"capabilities", build_server_capabilities(position_encoding, workspace_diagnostics)},
          {"serverInfo", {{"name", SERVER_NAME}, {"version", SERVER_VERSION}}}};
}

}  // namespace orvane::server::lsp
