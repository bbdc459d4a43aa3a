// Analyses of open documents on threads of their own: definition files from outside the
// workspace, and workspace documents too large to analyse on the main loop.
#pragma once

#include <cstddef>
#include <string>

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// From this size on a workspace document is analysed off the main loop: its analysis would
// hold up every answer the loop gives meanwhile (a million-line file takes many seconds).
inline constexpr std::size_t kOffLoopAnalysisBytes = std::size_t{1} << 20;

inline bool analysed_off_loop(const std::string& text) { return text.size() >= kOffLoopAnalysisBytes; }

// Analyses the document's newest text on a thread of its own; the result comes back on the
// loop's document channel under a new ticket. A workspace document is clean meanwhile (an edit
// makes it dirty again); its result goes to `adopt_workspace_analysis`.
void start_document_analysis(LoopContext& ctx, const std::string& key, OpenDocument& doc, bool workspace);

// Installs a workspace document's analysis made off the loop, when it is of the document's
// current text, folds the file's declarations into the workspace index, and publishes (or asks
// for a pull). A result of an older text is dropped: the document is dirty and analysed again.
void adopt_workspace_analysis(LoopContext& ctx, DocumentAnalysisResult result);

}  // namespace orvane::server::lsp
