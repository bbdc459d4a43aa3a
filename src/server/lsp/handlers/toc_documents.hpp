// TOC documents in the editor: hover, definition, completion and their diagnostics as LSP records.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/lsp/main_loop/loop_context.hpp"
#include "server/toc/toc_diagnostics.hpp"

namespace orvane::server::lsp {

using OpenDocuments = std::unordered_map<std::string, OpenDocument>;

// The folder holding the file a URI names; nothing for a non-file URI or a path without parent.
std::optional<std::filesystem::path> parent_folder(std::string_view uri);

// Parses and installs a TOC document's pending text (clearing `dirty`); the document after
// that, or null when it is not open or holds no manifest.
OpenDocument* current_toc_document(OpenDocuments& documents, const std::string& uri);

std::optional<Json> hover_toc_document(OpenDocuments& documents, const std::string& uri, std::uint32_t line,
                                       std::uint32_t character);
std::optional<Json> definition_in_toc_document(OpenDocuments& documents, const std::string& uri, std::uint32_t line,
                                               std::uint32_t character, const std::filesystem::path& folder);
std::optional<Json> complete_toc_document(OpenDocuments& documents, const std::string& uri, std::uint32_t line,
                                          std::uint32_t character, const std::optional<std::filesystem::path>& folder);

// Severities 1, 2 and 4; the code as text; source "orvane_ls".
Json toc_diagnostics_to_lsp(const std::vector<toc::TocDiagnostic>& diagnostics, std::string_view text);

// The checks of a TOC text against the folder, as LSP diagnostics.
Json toc_text_diagnostics(const engine::config::TocFile& toc, std::string_view text,
                          const std::filesystem::path& folder);

// "toc" in any case as the extension (a name that is only ".toc" has none).
bool has_toc_extension(const std::filesystem::path& path);

}  // namespace orvane::server::lsp
