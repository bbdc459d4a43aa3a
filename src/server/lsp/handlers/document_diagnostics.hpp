// Diagnostics of open documents: building, pushing, pulling and shifting after edits.
#pragma once

#include <string>
#include <vector>

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// The file's own records with the configuration and the directives applied; empty on failure.
Json build_file_diagnostics(ServerState& state, const std::string& uri, const std::string& text,
                            const DocumentAnalysis& analysis);

// The analysis applies only the annotation rules (a definition file): cross-file records are
// never added to its list.
bool annotation_rules_only(const DocumentAnalysis& analysis);

// The document's own list; a game-API stub file has none.
Json collect_document_diagnostics(ServerState& state, const std::string& uri, const std::string& text,
                                  const DocumentAnalysis& analysis);

// Analyses a text that is not an open document's (a closed file's disk text): the plug-ins'
// codes are accepted but no plug-in runs. None when the analysis failed.
std::shared_ptr<const DocumentAnalysis> analyze_closed_text(ServerState& state, const std::string& uri,
                                                            const std::string& text,
                                                            std::shared_ptr<const syntax::SyntaxTree> tree);
// `collect_document_diagnostics` of such an analysis; none when it failed.
std::optional<Json> text_diagnostics_guarded(ServerState& state, const std::string& uri, const std::string& text);

// Appends the file's unused-function hints; with directives, those the directives silence at
// their start line are left out (the hints were filtered against the indexed text, which may
// be older than the document's).
void merge_cross_file_diagnostics(Json& list, const std::string& uri, const ServerState& state,
                                  const std::vector<engine::annotations::DiagnosticDirective>* directives);

void publish_diagnostic_list(const Connection& connection, const std::string& uri, Json list);
// Sends at most one notification; may fill `cached_diagnostics`.
void publish_diagnostics(LoopContext& ctx, const std::string& uri, OpenDocument& document);
// Diagnostics of the file as it is on disk; none when it cannot be read.
std::optional<Json> disk_file_diagnostics(const std::string& uri, LoopContext& ctx);
// The answer to `textDocument/diagnostic`.
Json document_diagnostic(const std::string& uri, LoopContext& ctx);
// Keeps a list usable while edits wait for analysis.
void shift_diagnostics_for_edit(Json& list, const ChangedLines& lines);

}  // namespace orvane::server::lsp
