// Collecting the built-name index from stub and workspace globals.
#include <utility>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/index_scan_steps.hpp"
#include "engine/annotations/scan_built_name.hpp"

namespace orvane::engine::annotations {

namespace {

// Every global: the stub index's annotated list, then the workspace's.
template <class Visit>
void for_each_listed_global(const StubScanIndex& stub_index, GlobalRefs globals, const Visit& visit) {
  // The order decides conflicts in the maps filled from this walk: where a visitor uses
  // insert_or_assign the workspace's entry replaces the stub's, and where it uses try_emplace the
  // stub's entry stays.
  for (const ExternalGlobal& global : stub_index.annotated) visit(global);
  for (const ExternalGlobal* global : globals) visit(*global);
}

// The builder table a declared return list names: its first type, when a builder table.
const std::string* named_builder_table(const std::vector<AnnotationType>& returns,
                                       const std::unordered_map<std::string, ArgPosition>& tables) {
  // Only the first return type is considered, so a builder table in second place is ignored. The
  // pointer handed back comes from the return list, not from tables.
  if (returns.empty()) return nullptr;
  const std::string* name = returns.front().simple_text();
  if (!name || !tables.contains(*name)) return nullptr;
  return name;
}

// The return records without a built name (stub ones, then the workspace's, as
// `workspace_returns_without_built_name` gives them) that name a builder table, with it. The
// table is tested first, so only those records build their paths.
template <class Visit>
void for_each_builder_return(const StubScanIndex& stub_index, GlobalRefs globals,
                             const std::unordered_map<std::string, ArgPosition>& tables, const Visit& visit) {
  for (const StubReturnsView& view : stub_index.function_returns()) {
    if (const std::string* table = named_builder_table(*view.returns, tables)) visit(view.path, *table);
  }
  for (const ExternalGlobal* global : globals) {
    // A global with a built name of its own is skipped, as its own position is recorded directly
    // and needs no builder table.
    if (global->rare().types.empty() || global->rare().built_name) continue;
    const std::string* table = named_builder_table(global->rare().types, tables);
    if (!table) continue;
    // The path is a local here, so the view passed to visit ends with the call; a visitor that
    // keeps it must copy it.
    if (std::optional<std::string> path = global->full_path()) visit(std::string_view(*path), *table);
  }
}

std::unordered_map<std::string, ArgPosition> name_param_by_path(
    const StubScanIndex& stub_index, GlobalRefs globals, const std::unordered_map<std::string, ArgPosition>& tables) {
  // Filled from two sources in order of precedence: globals that carry a built name themselves,
  // then functions that return a builder table. If Builder has position 1 and Lib.make returns
  // Builder, then Lib.make maps to 1, unless Lib.make already has a position of its own.
  std::unordered_map<std::string, ArgPosition> out;
  for_each_listed_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (!global.rare().built_name) return;
    if (auto path = global.full_path()) out.insert_or_assign(std::move(*path), *global.rare().built_name);
  });
  if (tables.empty()) return out;
  for_each_builder_return(stub_index, globals, tables, [&](std::string_view path, const std::string& table) {
    if (!out.contains(std::string(path))) out.emplace(std::string(path), tables.at(table));
  });
  return out;
}

}  // namespace

// Gives one record per call and nullopt once the list is used up. The position moves on before the
// tests, so a skipped global is not looked at again. Each record points at the global's own type
// list, so the global must outlive it.
std::optional<ReturnRecord> WorkspaceReturnsWithoutBuiltName::next() {
  while (position_ < globals_.size()) {
    const ExternalGlobal& global = *globals_[position_++];
    if (global.rare().types.empty() || global.rare().built_name) continue;
    std::optional<std::string> path = global.full_path();
    if (!path) continue;
    return ReturnRecord{std::move(*path), global_leaf_name(global), &global.rare().types.vector()};
  }
  return std::nullopt;
}

std::unordered_map<std::string, ArgPosition> built_name_param_by_table(const StubScanIndex& stub_index,
                                                                       GlobalRefs globals) {
  std::unordered_map<std::string, ArgPosition> out;
  for_each_listed_global(stub_index, globals, [&](const ExternalGlobal& global) {
    // Only methods count, and they are keyed by the global's name, not its path, because that name
    // is what return types are compared with. If several methods share a name, the last one
    // visited sets the position.
    if (global.rare().built_name && global.kind.kind() == GlobalKind::Kind::Method) {
      out.insert_or_assign(global.name, *global.rare().built_name);
    }
  });
  return out;
}

// For callers that need only the name positions, without the builders, fields and parents of the
// full index.
std::unordered_map<std::string, ArgPosition> collect_name_param_by_path(const StubScanIndex& stub_index,
                                                                        GlobalRefs globals) {
  return name_param_by_path(stub_index, globals, built_name_param_by_table(stub_index, globals));
}

BuiltNameIndex collect_built_names(const StubScanIndex& stub_index, GlobalRefs globals) {
  BuiltNameIndex index;
  for_each_listed_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (!global.rare().built_name) return;
    if (auto path = global.full_path()) index.builder_by_path.insert_or_assign(std::move(*path), global.name);
  });
  const auto tables = built_name_param_by_table(stub_index, globals);
  if (!tables.empty()) {
    for_each_builder_return(stub_index, globals, tables, [&](std::string_view path, const std::string& table) {
      // An entry made from a global's own built name is kept. name_param_by_path follows the same
      // rule, so both maps hold the same paths.
      if (!index.builder_by_path.contains(std::string(path))) index.builder_by_path.emplace(std::string(path), table);
    });
  }
  index.name_param_by_path = name_param_by_path(stub_index, globals, tables);
  for_each_listed_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (!global.rare().builds_field) return;
    auto path = global.full_path();
    if (!path) return;
    // Keyed by full path, which collect_built_fields_with has to reproduce from the builder's name
    // and the call's last segment. The pair's second part goes in before its first, to suit
    // FieldBuilder's member order.
    index.field_builders.insert_or_assign(
        std::move(*path), FieldBuilder{global.rare().generics, global.params, global.rare().builds_field->second,
                                       global.rare().builds_field->first});
  });
  for_each_listed_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (global.kind.kind() != GlobalKind::Kind::Method) return;
    for (const AnnotationType& type : global.rare().types) {
      const std::string* text = type.simple_text();
      // "built:" alone names no parent; the next type may.
      if (text && text->size() > kBuiltPrefix.size() && text->starts_with(kBuiltPrefix)) {
        // Cuts off the prefix, so "built:Base" gives the parent Base. Unlike the maps above, the
        // first method to name a parent wins, and later ones do not replace it.
        index.parent_by_builder.try_emplace(global.name, text->substr(kBuiltPrefix.size()));
        // Ends the visit for this global only, so its remaining types are not read.
        return;
      }
    }
  });
  return index;
}

}  // namespace orvane::engine::annotations
