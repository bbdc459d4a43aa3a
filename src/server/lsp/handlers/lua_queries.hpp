// The position requests on Lua documents: the shared document lookup and offset step, and
// signature help, definitions, highlights, linked editing and prepare-rename as LSP records.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/queries/rename.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

// An open, analysed document and the byte offset of a position in its analysed text.
struct LuaQueryPoint {
  const OpenDocument* document = nullptr;
  const DocumentAnalysis* analysis = nullptr;
  std::uint32_t offset = 0;
};

// The document key of a request's URI: as the URI parser writes it back.
std::string document_key(const std::string& uri);

// None when the document is not open or has no tree or analysis; a character past its line
// clamps to the line's end.
std::optional<LuaQueryPoint> lua_query_point(const RequestContext& ctx, const std::string& uri, Position position);

std::optional<Json> signature_help(const RequestContext& ctx, const std::string& uri, Position position);
std::optional<Json> definition_in_lua_document(const RequestContext& ctx, const std::string& uri, Position position);
std::optional<Json> type_definition(const RequestContext& ctx, const std::string& uri, Position position);
std::optional<Json> document_highlight(const RequestContext& ctx, const std::string& uri, Position position);
std::optional<Json> linked_editing_range(const RequestContext& ctx, const std::string& uri, Position position);
std::optional<Json> prepare_rename(const RequestContext& ctx, const std::string& uri, Position position);
// The query's own result, for the rename request.
std::optional<engine::analysis::queries::RenameRange> prepare_rename_target(const RequestContext& ctx,
                                                                            const std::string& uri,
                                                                            Position position);

}  // namespace orvane::server::lsp
