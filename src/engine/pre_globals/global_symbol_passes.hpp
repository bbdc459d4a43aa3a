// The passes that give the stub globals their symbols, one function per pass, and the table
// globals whose type waits until their tables are complete. `register_global_symbols` runs
// them in this order; each walks the globals first to last.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/external_location.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/build_context.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"

namespace orvane::engine::pre_globals {

// A table global typed by its declared type joined with its table; retyped once the members
// are written.
struct DeferredTableType {
  std::string name;
  TableIndex table;
  SymbolIndex symbol;
};
using DeferredTableTypes = std::vector<DeferredTableType>;

// Function globals: one function and symbol per name; a redefinition only with `may_redefine`.
void register_function_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals);
// Value globals: a symbol typed by the declared type or the value; an existing name only
// takes missing literal texts.
void register_value_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals);
// One symbol per table global; those whose declared type joins their table are returned.
DeferredTableTypes register_table_global_symbols(StubStoreBuilder& builder);
// One symbol per class with a call function or a global naming it, unless the name exists.
void register_class_symbols(StubStoreBuilder& builder);
// Globals assigned a table field that holds a function literal take that function.
void type_field_alias_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals);
// Untyped globals (and class globals) assigned a call or a field reference take its type.
void type_call_and_reference_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals);
// Members of global tables assigned a call result.
void write_call_valued_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                               const BuildContext& context);
// Members of global tables assigned a field of another global.
void write_field_reference_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                                   const BuildContext& context);
// The add-on namespace's table fields become roots of their own (an existing root wins).
void register_addon_namespace_roots(StubStoreBuilder& builder);
// Every member whose field is still open, typed by its declaration or its value.
void write_value_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                         const BuildContext& context);
// Retypes the deferred table globals from their now complete tables.
void apply_deferred_table_types(StubStoreBuilder& builder, const DeferredTableTypes& deferred);
// Makes `_G` (an empty table) unless a global of that name exists.
void ensure_global_table_symbol(StubStoreBuilder& builder);

// The symbol the global scope binds a name to.
std::optional<SymbolIndex> bound_global_symbol(const model::PreResolvedGlobals& store, std::string_view name);
// Where a global's symbol is declared: its range and name offsets; none without a source path.
std::optional<core::ExternalLocation> symbol_declaration_location(const annotations::ExternalGlobal& global);

}  // namespace orvane::engine::pre_globals
