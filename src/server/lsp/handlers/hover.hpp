// Hover on Lua documents and the type hover: the fenced Markdown block with its "Go to" links.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/queries/hover_result.hpp"
#include "engine/analysis/queries/hover_type_links.hpp"
#include "server/lsp/handlers/locations.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

// Nothing when the document is not open, not analysed, or nothing is under the position.
std::optional<Json> hover_lua_document(const RequestContext& ctx, const std::string& uri, Position position);

// The `Hover` record, always `markdown`: the fenced text, the docs below a rule, then one
// link per type name of the text that has a declaration.
Json hover_markdown_block(const RequestContext& ctx, const engine::analysis::queries::HoverResult& result,
                          const OpenDocument& document, const std::string& uri, std::string_view text);

// "[`Name`](uri#Lline)" for one link entry, lines counted from 1; nothing when its target
// has no location.
std::optional<std::string> hover_link_text(const engine::analysis::queries::TypeLink& entry, const std::string& uri,
                                           std::string_view text, LocationResolver& resolver,
                                           const engine::pre_globals::blob::StubFileContents* pinned);

// The document the type hover answers against: the named one when it is open and analysed,
// else the analysed open document with the smallest URI key; none without one.
std::optional<std::string> type_hover_document(const RequestContext& ctx, const std::string& uri);

// The declaration header of the type name in that document, as a hover.
std::optional<Json> answer_type_hover(const RequestContext& ctx, const std::string& name, const std::string& uri);

}  // namespace orvane::server::lsp
