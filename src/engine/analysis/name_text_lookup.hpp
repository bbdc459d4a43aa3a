// A name looked up by its text alone, the lookup the lowering makes for every name it reads.
#pragma once

#include <optional>
#include <string_view>

#include "core/ids.hpp"

namespace orvane::engine::analysis {

struct AnalysisContext;

// lookup_name(ctx, SymbolNameRef::name(text), scope), with the key built in the callee: a
// caller passes the text in two registers instead of a key through the stack.
std::optional<core::SymbolIndex> lookup_name_text(const AnalysisContext& ctx, std::string_view text,
                                                 core::ScopeIndex scope);

}  // namespace orvane::engine::analysis
