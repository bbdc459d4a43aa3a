// Diagnostics of open documents: building, pushing, pulling and shifting after edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/annotations/diagnostic_directives.hpp"
#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

bool diagnostic_code_list_matches(std::string_view code, const std::vector<std::string>& codes);
bool is_diagnostic_suppressed(std::string_view code, std::uint32_t line,
                              const std::vector<engine::annotations::DiagnosticDirective>& directives);

// The file's own records: syntax problems (code-less, severity 1) filtered by the directives.
Json build_file_diagnostics(const std::string& uri, const std::string& text,
                            const DocumentAnalysis& analysis);

void publish_diagnostic_list(const Connection& connection, const std::string& uri, Json list);
// Sends at most one notification; may fill `cached_diagnostics`.
void publish_diagnostics(const Connection& connection, const std::string& uri, OpenDocument& document);
// The answer to `textDocument/diagnostic`.
Json document_diagnostic(const std::string& uri, LoopContext& ctx);
// Keeps a list usable while edits wait for analysis.
void shift_diagnostics_for_edit(Json& list, const EditLines& lines);

}  // namespace orvane::server::lsp
