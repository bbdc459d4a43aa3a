// Moving an open document's analysis onto a refreshed workspace layer of the same shape.
#pragma once

#include <memory>

#include "server/lsp/seams/document_analyzer.hpp"

namespace orvane::server::lsp {

// A new analysis record whose file analysis is a copy re-based on `store`; the given record is
// left as it is, since a warm-up or a pool job may still read it.
std::shared_ptr<const DocumentAnalysis> rebase_analysis(const DocumentAnalysis& analysis, workspace::StoreRef store);

}  // namespace orvane::server::lsp
