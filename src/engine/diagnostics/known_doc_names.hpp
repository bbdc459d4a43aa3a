// The runner's last filter: undefined-type and undefined-class diagnostics whose
// name the file or the stub store knows after all are dropped.
#pragma once

#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/code_table.hpp"

namespace orvane::engine::diagnostics {

// False only for an `undefined-doc-name`/`undefined-doc-class` diagnostic of the
// recognised message form whose name one of the class and alias tables holds.
bool keeps_doc_name_diagnostic(const analysis::FileAnalysis& file, const Diagnostic& diagnostic);

// Removes in place what keeps_doc_name_diagnostic refuses; the rest keep their order.
void drop_known_doc_name_diagnostics(std::vector<Diagnostic>& diagnostics, const analysis::FileAnalysis& file);

}  // namespace orvane::engine::diagnostics
