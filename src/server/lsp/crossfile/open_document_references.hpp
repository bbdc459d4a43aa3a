// Keeping the reference records of the open documents current from their own analyses.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "engine/annotations/external_global.hpp"
#include "engine/diagnostics/function_references.hpp"
#include "server/lsp/seams/document_analyzer.hpp"

namespace orvane::server::lsp {

struct ServerState;
struct OpenDocument;
using OpenDocuments = std::unordered_map<std::string, OpenDocument>;

inline constexpr const char* COLLECTING_REFERENCES_PHASE = "collecting cross-file references";

// The file's references under the failure guard; none when the collection failed (the
// failure is logged and reported).
std::optional<engine::diagnostics::FunctionReferences> guard_collect_references(
    const std::filesystem::path& path, const DocumentAnalysis& analysis,
    const engine::diagnostics::FunctionDefinitions& definitions);

// For every clean, analysed open document whose text equals the indexed text and whose record
// was not collected from this very analysis: collects and stores its record and makes a check
// due. A failed collection is remembered too, so it is not retried until the document changes.
void collect_open_document_references(const OpenDocuments& documents, ServerState& state);

}  // namespace orvane::server::lsp
