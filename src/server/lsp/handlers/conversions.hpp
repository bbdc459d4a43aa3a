// Answers built from one query each: rename over the workspace search, and inlay hints moved
// over the edits that wait for analysis.
#pragma once

#include <optional>
#include <string>

#include "engine/analysis/queries/inlay_hints.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/handlers/workspace_references.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

// The workspace search for the renameable name at the position (declarations included);
// nothing without such a name.
std::optional<WorkspaceReferences> rename_references(const RequestContext& ctx, const std::string& uri,
                                                     Position position);

// The edit of every location outside the stub files, which are generated and read-only.
Json answer_rename_edit(const WorkspaceReferences& found, const std::string& new_name);

// "Can't rename: ..." naming the files a rename could not search, as the error windows
// write them.
std::string rename_refusal_message(const WorkspaceReferences& found, const ServerState& state);

// The six hint families of the file, asked after `hint.enable`.
engine::analysis::queries::InlayHintSettings inlay_hint_settings_for(const engine::config::ConfigSet& config,
                                                                     const std::filesystem::path& path);

// One hint as an LSP `InlayHint` over the text the editor shows: hints inside edited text
// are dropped and later ones move by the change of length. `reporting` is that text; `edits`
// is null when it is the analysed text.
std::optional<Json> inlay_hint_to_lsp(const engine::analysis::queries::InlayHintItem& hint,
                                      const ChangedRegion* edits, std::string_view reporting,
                                      const LineTable& reporting_lines, bool utf8);

// Nothing when the document has no tree or analysis.
std::optional<Json> answer_inlay_hints(const RequestContext& ctx, const Range& range,
                                       const engine::analysis::queries::InlayHintSettings& settings,
                                       const OpenDocument& document);

}  // namespace orvane::server::lsp
