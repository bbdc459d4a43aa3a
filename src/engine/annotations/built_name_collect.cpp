// Collecting the built-name index from stub and workspace globals.
#include <utility>

#include "engine/annotations/index_scan_steps.hpp"
#include "engine/annotations/scan_built_name.hpp"

namespace orvane::engine::annotations {

namespace {

constexpr std::string_view kBuiltPrefix = "built:";

// Every global: the stub index's annotated list, then the workspace's.
template <class Visit>
void for_each_global(const StubScanIndex& stub_index, GlobalRefs globals, const Visit& visit) {
  for (const ExternalGlobal& global : stub_index.annotated) visit(global);
  for (const ExternalGlobal* global : globals) visit(*global);
}

// The stub return records without a built name, then the workspace's.
template <class Visit>
void for_each_return_record(const StubScanIndex& stub_index, GlobalRefs globals, const Visit& visit) {
  for (const StubReturnsView& view : stub_index.function_returns()) {
    visit(ReturnRecord{std::string(view.path), view.leaf, view.returns});
  }
  auto workspace = workspace_returns_without_built_name(globals);
  while (auto record = workspace.next()) visit(*record);
}

// The builder table a return record names: its first declared type, a builder table.
const std::string* named_builder_table(const ReturnRecord& record,
                                       const std::unordered_map<std::string, ArgPosition>& tables) {
  if (record.returns->empty()) return nullptr;
  const std::string* name = record.returns->front().simple_text();
  if (!name || !tables.contains(*name)) return nullptr;
  return name;
}

}  // namespace

std::optional<ReturnRecord> WorkspaceReturnsWithoutBuiltName::next() {
  while (position_ < globals_.size()) {
    const ExternalGlobal& global = *globals_[position_++];
    if (global.types.empty() || global.built_name) continue;
    std::optional<std::string> path = global.full_path();
    if (!path) continue;
    return ReturnRecord{std::move(*path), global_leaf_name(global), &global.types};
  }
  return std::nullopt;
}

std::unordered_map<std::string, ArgPosition> built_name_param_by_table(const StubScanIndex& stub_index,
                                                                       GlobalRefs globals) {
  std::unordered_map<std::string, ArgPosition> out;
  for_each_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (global.built_name && global.kind.kind() == GlobalKind::Kind::Method) {
      out.insert_or_assign(global.name, *global.built_name);
    }
  });
  return out;
}

std::unordered_map<std::string, ArgPosition> collect_name_param_by_path(const StubScanIndex& stub_index,
                                                                        GlobalRefs globals) {
  std::unordered_map<std::string, ArgPosition> out;
  for_each_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (!global.built_name) return;
    if (auto path = global.full_path()) out.insert_or_assign(std::move(*path), *global.built_name);
  });
  const auto tables = built_name_param_by_table(stub_index, globals);
  if (tables.empty()) return out;
  for_each_return_record(stub_index, globals, [&](const ReturnRecord& record) {
    if (const std::string* table = named_builder_table(record, tables)) out.try_emplace(record.path, tables.at(*table));
  });
  return out;
}

BuiltNameIndex collect_built_names(const StubScanIndex& stub_index, GlobalRefs globals) {
  BuiltNameIndex index;
  for_each_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (!global.built_name) return;
    if (auto path = global.full_path()) index.builder_by_path.insert_or_assign(std::move(*path), global.name);
  });
  const auto tables = built_name_param_by_table(stub_index, globals);
  if (!tables.empty()) {
    for_each_return_record(stub_index, globals, [&](const ReturnRecord& record) {
      if (const std::string* table = named_builder_table(record, tables)) {
        index.builder_by_path.try_emplace(record.path, *table);
      }
    });
  }
  index.name_param_by_path = collect_name_param_by_path(stub_index, globals);
  for_each_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (!global.builds_field) return;
    auto path = global.full_path();
    if (!path) return;
    index.field_builders.insert_or_assign(
        std::move(*path), FieldBuilder{global.generics, global.params, global.builds_field->second,
                                       global.builds_field->first});
  });
  for_each_global(stub_index, globals, [&](const ExternalGlobal& global) {
    if (global.kind.kind() != GlobalKind::Kind::Method) return;
    for (const AnnotationType& type : global.types) {
      const std::string* text = type.simple_text();
      // "built:" alone names no parent; the next type may.
      if (text && text->size() > kBuiltPrefix.size() && text->starts_with(kBuiltPrefix)) {
        index.parent_by_builder.try_emplace(global.name, text->substr(kBuiltPrefix.size()));
        return;
      }
    }
  });
  return index;
}

}  // namespace orvane::engine::annotations
