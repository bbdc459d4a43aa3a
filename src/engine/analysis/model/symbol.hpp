// Symbol: one named variable with its versions; SymbolVersion: one assignment,
// declaration or refinement of it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/boxed_vector.hpp"
#include "core/value_type.hpp"
#include "engine/analysis/model/def_node.hpp"
#include "engine/analysis/model/maps.hpp"
#include "engine/analysis/model/symbol_name.hpp"

namespace orvane::engine::analysis::model {

struct SymbolVersion {
  DefNode def;
  // The assigned expression; absent for a declaration without value, a parameter,
  // or a return slot typed by an annotation.
  std::optional<ExprId> source;
  // Computed by type resolution.
  std::optional<core::ValueType> resolved;
  // The declared types of the version; boxed, as few versions have any.
  core::BoxedVector<core::ValueType> alt_types;
  ScopeIndex scope;
  std::uint32_t order = 0;
  // The source a later step replaced, kept only while this slot was empty.
  std::optional<ExprId> link;
  friend bool operator==(const SymbolVersion&, const SymbolVersion&) = default;
};

struct Symbol {
  SymbolName name;
  ScopeIndex scope;
  // Creation order; never empty ("symbol must have at least one version").
  std::vector<SymbolVersion> versions;
  // Flavor-guard byte of a global's scan record (0 for what a file creates unless a guard sets it).
  std::uint8_t flag_a = 0;
  // API flavor bits of a stub global (0 for what a file creates).
  std::uint8_t flag_b = 0;
  friend bool operator==(const Symbol&, const Symbol&) = default;
};

inline constexpr const char* NO_VERSION_MESSAGE = "symbol must have at least one version";

}  // namespace orvane::engine::analysis::model
