// The records the server keeps beside its reference index: where an open document's record
// came from, and what a file's last unused-function check was computed from.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/diagnostics/unused_workspace_functions.hpp"
#include "server/lsp/seams/document_analyzer.hpp"

namespace orvane::server::lsp {

// The indexed text and the analysis an open document's record was collected from. The
// analysis stands for the document's version: every edit, and every re-analysis after a
// dependency changed, makes a new one. Held weakly so a closed document's analysis is freed.
struct OpenDocumentReferenceSource {
  std::shared_ptr<const std::string> text;
  std::weak_ptr<const DocumentAnalysis> analysis;

  bool collected_from(const std::shared_ptr<const std::string>& indexed,
                      const std::shared_ptr<const DocumentAnalysis>& current) const {
    return text == indexed && !analysis.owner_before(current) && !current.owner_before(analysis);
  }
};

// A file's unused candidates and the shared text they were converted against; the same
// shared string means the same text.
struct UnusedCheckInputs {
  std::vector<engine::diagnostics::UnusedFunctionCandidate> candidates;
  std::shared_ptr<const std::string> text;
  friend bool operator==(const UnusedCheckInputs&, const UnusedCheckInputs&) = default;
};

}  // namespace orvane::server::lsp
