// The type a function's own return statements give one return position.
#include <optional>
#include <utility>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/resolve_call/return_helpers.hpp"

namespace orvane::engine::analysis::resolve_call {

std::optional<ValueType> inferred_return_type(const AnalysisData& data, std::span<const SymbolIndex> rets,
                                              std::uint64_t slot) {
  std::vector<ValueType> types;
  bool some_untyped = false;
  for (const SymbolIndex id : rets) {
    const Symbol& symbol = data.symbol(id);
    const auto* ret = symbol.name.function_ret();
    if (!ret || ret->index != slot || symbol.versions.empty()) continue;
    const std::optional<ValueType>& stored = symbol.versions.front().resolved;
    if (stored) {
      types.push_back(*stored);
    } else {
      some_untyped = true;
    }
  }
  if (types.empty()) return std::nullopt;
  // A slot still untyped may hold anything until it is typed.
  if (some_untyped) types.push_back(ValueType::any());
  return simplify_union(data, ValueType::union_of(std::move(types)));
}

}  // namespace orvane::engine::analysis::resolve_call
