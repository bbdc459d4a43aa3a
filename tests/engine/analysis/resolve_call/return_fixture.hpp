// Test helper: hand-built callees for the return rules: return slots with their
// stored types and sources, and the debug text of an answer ("None" for no type).
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/value_type.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::testing {

inline std::string text_of(const std::optional<core::ValueType>& type) { return core::to_debug_string(type); }
inline std::string text_of(const core::ValueType& type) { return text_of(std::optional<core::ValueType>(type)); }

// A return slot of `function` at `index`, its first version typed `type` and reading
// `source`; `def` places its return statement. Appended to the function's rets.
inline SymbolIndex return_slot(ContextBuilder& b, FunctionIndex function, std::uint64_t index,
                               std::optional<core::ValueType> type, std::optional<ExprId> source = std::nullopt,
                               DefNode def = {}) {
  Symbol s;
  s.name = SymbolName::function_ret(function, index);
  s.scope = b.root();
  SymbolVersion v;
  v.def = def;
  v.source = source;
  v.resolved = std::move(type);
  s.versions.push_back(std::move(v));
  const SymbolIndex id(b.ctx().symbols.size());
  b.ctx().symbols.push_back(std::move(s));
  b.ctx().function_mut(function).rets.push_back(id);
  return id;
}

// A function whose declared returns are `returns`.
inline Function declaring(std::vector<core::ValueType> returns) {
  Function f;
  f.return_annotations = std::move(returns);
  return f;
}

}  // namespace orvane::engine::analysis::testing
