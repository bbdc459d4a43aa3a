// Test helper: a workspace builder cloned from a hand-made stub store, and the check that the
// stub store still reads as built.
#pragma once

#include <gtest/gtest.h>

#include "../store_pair.hpp"
#include "engine/pre_globals/workspace/workspace_builder.hpp"

namespace orvane::engine::pre_globals::testing {

// Holds the stub store in place: the builder keeps a pointer to it.
struct GlobalsLayer {
  explicit GlobalsLayer(const TestStoreBuilder& stub_builder)
      : stub(stub_builder.build_value()), builder(workspace::clone_stub_store(stub, false)) {}
  GlobalsLayer(const GlobalsLayer&) = delete;
  GlobalsLayer& operator=(const GlobalsLayer&) = delete;

  // The stub store reads exactly as a fresh build of the same lists.
  void expect_stub_unchanged(const TestStoreBuilder& stub_builder) const {
    expect_same_store(stub, stub_builder.build_value());
    EXPECT_EQ(stub.symbol_locations.to_map(), stub_builder.build_value().symbol_locations.to_map());
    EXPECT_EQ(stub.function_locations.to_map(), stub_builder.build_value().function_locations.to_map());
  }

  PreResolvedGlobals stub;
  workspace::WorkspaceBuilder builder;
};

inline std::optional<SymbolIndex> layer_symbol(const workspace::WorkspaceBuilder& b, std::string_view name) {
  auto it = b.scope0_symbols.find(model::SymbolNameRef::name(name));
  if (it == b.scope0_symbols.end()) return std::nullopt;
  return it->second;
}
inline const model::Symbol& layer_symbol_at(const workspace::WorkspaceBuilder& b, SymbolIndex id) {
  return b.symbols.get(id.position());
}
// The last version's type of the layer global `name`; none without the global.
inline std::optional<core::ValueType> layer_global_type(const workspace::WorkspaceBuilder& b, std::string_view name) {
  std::optional<SymbolIndex> id = layer_symbol(b, name);
  if (!id) return std::nullopt;
  return layer_symbol_at(b, *id).versions.back().resolved;
}

}  // namespace orvane::engine::pre_globals::testing
