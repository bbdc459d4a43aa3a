// Stand-in for the version operations until their own file lands: the type stays.
#include "engine/analysis/resolve/version_operations.hpp"

namespace orvane::engine::analysis::resolve {

core::ValueType nil_from_symbol_pair(const AnalysisContext&, SymbolIndex, std::uint64_t, core::ValueType type) {
  return type;
}

}  // namespace orvane::engine::analysis::resolve
