// Test helper: a stub-store builder filled by hand, the global-symbol step run over a list of
// scanned globals, and reads of what it made.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"
#include "records.hpp"

namespace orvane::engine::pre_globals::testing {

// A class table registered under its name.
inline TableIndex add_class(StubStoreBuilder& b, std::string name, model::TableInfo table = {}) {
  table.name = name;
  const TableIndex id = push_table(b.store.tables, std::move(table));
  b.store.classes.emplace(std::move(name), id);
  return id;
}
// A table global's table.
inline TableIndex add_global_table(StubStoreBuilder& b, std::string name, model::TableInfo table = {}) {
  const TableIndex id = push_table(b.store.tables, std::move(table));
  b.global_tables.emplace(std::move(name), id);
  return id;
}
// A field of `table` holding a constant of `type`, declared as `declared` when given.
inline void add_constant_field(StubStoreBuilder& b, TableIndex table, std::string name, core::ValueType type,
                               std::optional<core::ValueType> declared = {}) {
  model::FieldInfo field;
  field.value_expr = push_constant(b.store.exprs, std::move(type));
  field.ty = std::move(declared);
  table_mut(b.store.tables, table).fields.insert_or_assign(name, std::move(field));
}

// Runs every pass of the step with a context made from the same globals.
inline void run_global_symbols(StubStoreBuilder& b, const std::vector<annotations::ExternalGlobal>& globals) {
  const BuildContext context = build_context(globals, {});
  register_global_symbols(b, globals, context);
}

inline std::optional<SymbolIndex> symbol_named(const model::PreResolvedGlobals& store, std::string_view name) {
  auto it = store.scope0_symbols.find(model::SymbolNameRef::name(name));
  if (it == store.scope0_symbols.end()) return std::nullopt;
  return it->second;
}
inline const model::Symbol& symbol_at(const model::PreResolvedGlobals& store, SymbolIndex id) {
  return store.symbols.get(id.position());
}
// The last version's type of the symbol a name is bound to; the test fails without one.
inline std::optional<core::ValueType> global_type(const model::PreResolvedGlobals& store, std::string_view name) {
  std::optional<SymbolIndex> id = symbol_named(store, name);
  if (!id) {
    ADD_FAILURE() << "no global " << name;
    return std::nullopt;
  }
  return symbol_at(store, *id).versions.back().resolved;
}
inline const model::FieldInfo* field_of(const model::PreResolvedGlobals& store, TableIndex table,
                                        std::string_view name) {
  return store.tables.get(table.position()).fields.find(name);
}
// The type of the constant a field's value expression holds.
inline std::optional<core::ValueType> field_constant(const model::PreResolvedGlobals& store, TableIndex table,
                                                     std::string_view name) {
  const model::FieldInfo* field = field_of(store, table, name);
  if (!field) return std::nullopt;
  const core::ValueType* type = constant_type(store.exprs, field->value_expr);
  return type ? std::optional<core::ValueType>(*type) : std::nullopt;
}

inline annotations::ExternalGlobal function_global(std::string name) {
  return global_of(std::move(name), annotations::global_kind::Function{});
}
inline annotations::ExternalGlobal typed(annotations::ExternalGlobal g, std::string_view text) {
  g.edit_rare().types.push_back(type(text));
  return g;
}
inline annotations::FieldValueKind call_of(std::vector<std::string> callee,
                                           std::optional<std::string> name_text = std::nullopt) {
  return annotations::value_kind::FunctionCall{std::move(callee), std::move(name_text), {}, {}};
}
inline annotations::FieldValueKind reference_to(std::vector<std::string> path) {
  return annotations::value_kind::FieldRef{std::move(path)};
}

}  // namespace orvane::engine::pre_globals::testing
