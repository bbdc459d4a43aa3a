// Protocol diagnostics of one analysed text, with the file's configuration and directives applied.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "server/lsp/jsonrpc.hpp"
#include "workspace/config/config_source.hpp"
#include "server/lsp/seams/document_analyzer.hpp"

namespace orvane::server::lsp {

// The most diagnostics one file shows the editor: an editor's problem list and the text's
// markers become unusable long before a generated file's million findings are drawn.
inline constexpr std::size_t kMaxFileDiagnostics = 1000;

// `config` may be null (no configuration loaded yet): only the codes that are off by default
// are disabled, and nothing is overridden.
// A file the configuration claims as library code gets the empty list. At most
// `kMaxFileDiagnostics` records, the first ones; a longer list is noted in the log.
Json analysis_protocol_diagnostics(const workspace::ConfigView* config, const std::filesystem::path& path,
                                   const std::string& uri, const std::string& text,
                                   const DocumentAnalysis& analysis);

}  // namespace orvane::server::lsp
