// Workspace symbols: the globals, classes and class methods the workspace itself defines,
// filtered by a case-blind substring of the query, from the workspace globals alone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "server/lsp/handlers/locations.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

inline constexpr std::size_t kWorkspaceSymbolLimit = 200;

// `SymbolInformation` records sorted by name (bytes); the first 200 found are kept, globals
// before classes before methods. `pinned` may be null.
std::vector<Json> collect_workspace_symbols(const std::string& query, const workspace::PreResolvedGlobals& globals,
                                            LocationResolver& resolver,
                                            const engine::pre_globals::blob::StubFileContents* pinned);

// Always an array: no workspace globals list nothing.
Json workspace_symbols(const RequestContext& ctx, const std::string& query);

}  // namespace orvane::server::lsp
