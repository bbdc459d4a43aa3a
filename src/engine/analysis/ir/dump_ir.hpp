// The IR of one file as line-oriented text for developers: symbols with their
// versions, functions, tables, and the visible classes and aliases.
#pragma once

#include "engine/analysis/analysis_context.hpp"
#include "platform/text_sink.hpp"

namespace orvane::engine::analysis::ir {

// Writes line by line; false once the sink refused a write.
bool dump_ir(const AnalysisContext& ctx, platform::TextSink& out);

}  // namespace orvane::engine::analysis::ir
