// Answers of the document-structure requests on open Lua documents: document symbols,
// folding ranges, semantic tokens (full and range) and on-type formatting.
#pragma once

#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// Each answers `null` when the document is not open or not usable for it; none changes a
// document.
Json answer_document_symbols(LoopContext& ctx, const Json& params);
Json answer_folding_ranges(LoopContext& ctx, const Json& params);
Json answer_semantic_tokens_full(LoopContext& ctx, const Json& params);
Json answer_semantic_tokens_range(LoopContext& ctx, const Json& params);
Json answer_on_type_formatting(LoopContext& ctx, const Json& params);

}  // namespace orvane::server::lsp
