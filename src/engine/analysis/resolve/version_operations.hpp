// Symbol-version operations of the fixpoint.
#pragma once

#include <cstdint>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// A Nil result of (symbol, version) replaced by the type of the symbol the file's forward
// declarations name for it, when that symbol's last version has one; otherwise `type`.
core::ValueType nil_from_symbol_pair(const AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version,
                                     core::ValueType type);

}  // namespace orvane::engine::analysis::resolve
