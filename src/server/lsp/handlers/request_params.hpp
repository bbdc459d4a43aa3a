// The params records of the requests: one decoder per record, with the members and JSON types
// the protocol requires. A decoder that fails throws `RequestFailure` (invalid params).
#pragma once

#include <optional>
#include <string>

#include "server/lsp/jsonrpc.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

// A request answered with an error instead of a result.
struct RequestFailure {
  int code = 0;
  std::string message;
};

// `textDocument` and `position`: hover, signature help, (type) definition, highlights,
// linked editing, prepare-rename and the hierarchy preparations.
struct PositionParams {
  std::string uri;
  Position position;
};
struct ReferenceParams {
  std::string uri;
  Position position;
  bool include_declaration = false;
};
struct RenameParams {
  std::string uri;
  Position position;
  std::string new_name;
};
struct DocumentParams {
  std::string uri;
};
struct RangeParams {
  std::string uri;
  Range range;
};
struct OnTypeFormattingParams {
  std::string uri;
  Position position;
  std::string ch;
};
struct TypeHoverParams {
  std::string uri;
  std::string name;
};

PositionParams decode_position_params(const Json& params);
// Completion: the context is optional and unused.
PositionParams decode_completion_params(const Json& params);
ReferenceParams decode_reference_params(const Json& params);
RenameParams decode_rename_params(const Json& params);
// documentSymbol, foldingRange, semanticTokens/full, codeLens, diagnostic.
DocumentParams decode_document_params(const Json& params);
// inlayHint and semanticTokens/range.
RangeParams decode_range_params(const Json& params);
// codeAction: also checks `context.diagnostics`.
RangeParams decode_code_action_params(const Json& params);
OnTypeFormattingParams decode_on_type_formatting_params(const Json& params);
// workspace/symbol: the query.
std::string decode_workspace_symbol_params(const Json& params);
// workspace/diagnostic: `previousResultIds` must be a list.
void decode_workspace_diagnostic_params(const Json& params);
// completionItem/resolve: an item with a string `label`.
void decode_completion_item(const Json& params);
// codeLens/resolve: a lens with a `range`.
void decode_code_lens(const Json& params);
// The hierarchy follow-ups: an `item` with name, kind, uri, range and selectionRange.
void decode_hierarchy_item_params(const Json& params);
// An object with `textDocument` and `name`, or an array of exactly those two.
TypeHoverParams decode_type_hover_params(const Json& params);

}  // namespace orvane::server::lsp
