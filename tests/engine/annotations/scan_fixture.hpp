// Test helper: a Lua text scanned through the global scan's file-level phases, its state kept.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_state.hpp"

namespace orvane::engine::annotations::testing {

// Runs the prepass, the local declaration pass, the alias pass and the file-level facts (and,
// with `bodies`, the function-body locals), so tests read the maps they leave.
struct Scanned {
  explicit Scanned(std::string_view text, GlobalCreators creators_ = {}, bool bodies = false)
      : lua(text), creators(std::move(creators_)), state(lua.tree, lua.root(), path, false, creators) {
    run_prepass(state);
    run_local_declaration_pass(state);
    run_alias_pass(state);
    run_file_level_facts(state);
    if (bodies) build_function_body_locals(state);
  }

  bool has(const NameSet& set, std::string_view name) const { return set.contains(name); }
  template <class V>
  const V* at(const NameMap<V>& map, std::string_view name) const {
    auto it = map.find(name);
    return it == map.end() ? nullptr : &it->second;
  }
  // Byte offset of the first occurrence of `needle`.
  syntax::TextSize offset(std::string_view needle) const { return lua.offset(needle); }

  Lua lua;
  GlobalCreators creators;
  std::optional<std::filesystem::path> path = std::filesystem::path("addon/file.lua");
  ScanState state;
};

}  // namespace orvane::engine::annotations::testing
