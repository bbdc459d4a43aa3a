// Definition and type-definition answers: navigation targets as locations, alone, as a list
// or as links from the token under the cursor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/queries/definition.hpp"
#include "server/lsp/handlers/locations.hpp"
#include "server/lsp/handlers/request_context.hpp"

namespace orvane::server::lsp {

using DefinitionTargets = std::vector<engine::analysis::queries::DefinitionTarget>;

// Targets in the requested document carry its URI and convert over `text`/`lines`; the
// others go through the resolver. A location equal to an earlier one is dropped.
std::vector<Location> targets_to_locations(const DefinitionTargets& targets, const std::string& uri,
                                           std::string_view text, const LineTable& lines,
                                           LocationResolver& resolver,
                                           const engine::pre_globals::blob::StubFileContents* pinned);

// Nothing when the document lacks an analysis or no target has a location; else one
// `Location` alone, an array of them, or (link support) always an array of `LocationLink`s
// from the token at `offset`.
std::optional<Json> definition_response_from_targets(const RequestContext& ctx, const DefinitionTargets& targets,
                                                     const std::string& uri, const OpenDocument& document,
                                                     bool link_support, std::uint32_t offset);

}  // namespace orvane::server::lsp
