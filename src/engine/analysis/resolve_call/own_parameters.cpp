// A function's own parameter types by position, and the function a callee type names.
#include "engine/analysis/resolve_call/own_parameters.hpp"

namespace orvane::engine::analysis::resolve_call {

// Counts how often the symbol occurs before the position and uses that count as the version index.
std::optional<core::ValueType> own_param_type(const AnalysisData& data, FunctionIndex function,
                                              std::uint64_t position) {
  const Function& f = data.function(function);
  if (position >= f.args.size()) return std::nullopt;
  const SymbolIndex symbol = f.args[position];
  std::uint64_t version = 0;
  // For args (a, b, a), position 2 finds one earlier a and reads version 1, while position 0 reads
  // version 0.
  for (std::uint64_t i = 0; i < position; ++i) version += f.args[i] == symbol ? 1 : 0;
  const Symbol& s = data.symbol(symbol);
  // The repeat count is checked before it indexes the stored versions.
  if (version >= s.versions.size()) return std::nullopt;
  return s.versions[version].resolved;
}

std::optional<FunctionIndex> function_of_type(const core::ValueType& type) {
  // Unwrapping comes first, since the kind test would otherwise see a wrapper and miss the
  // function under it.
  const core::ValueType& inner = type.unwrapped();
  if (!inner.is(core::TypeKind::Function)) return std::nullopt;
  return inner.function_index();
}

}  // namespace orvane::engine::analysis::resolve_call
