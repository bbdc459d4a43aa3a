// The global symbols of the stub store: the pass order, and the function and value globals.
#include "engine/pre_globals/global_symbol_passes.hpp"

#include <string>
#include <utility>

#include "engine/pre_globals/declared_type.hpp"
#include "engine/pre_globals/framexml_paths.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/shared/global_symbols.hpp"
#include "engine/pre_globals/signature_helpers.hpp"
#include "engine/pre_globals/table_paths.hpp"

namespace orvane::engine::pre_globals {

using core::ValueType;
namespace kinds = annotations::global_kind;
namespace values = annotations::value_kind;

namespace {

void note_framexml_global(StubStoreBuilder& builder, const annotations::ExternalGlobal& global) {
  if (is_framexml_stub_path(global.source_path)) builder.framexml_names.insert(global.name);
}

}  // namespace

std::optional<SymbolIndex> bound_global_symbol(const model::PreResolvedGlobals& store, std::string_view name) {
  // A map with no entries is answered without a lookup; callers take an empty result to mean the
  // name is still free.
  if (store.scope0_symbols.empty()) return std::nullopt;
  auto it = store.scope0_symbols.find(model::SymbolNameRef::name(name));
  if (it == store.scope0_symbols.end()) return std::nullopt;
  return it->second;
}

std::optional<core::ExternalLocation> symbol_declaration_location(const annotations::ExternalGlobal& global) {
  std::optional<core::ExternalLocation> location = declaration_location(global);
  if (location) {
    location->name_start = global.name_start;
    location->name_end = global.name_end;
  }
  return location;
}

void register_function_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals) {
  model::PreResolvedGlobals& store = builder.store;
  model::StringSet seen;
  for (const annotations::ExternalGlobal& global : globals) {
    if (!global.kind.as<kinds::Function>()) continue;
    // The name is recorded even when may_redefine is set, so a later plain duplicate is still
    // skipped. The first definition always passes.
    if (!seen.insert(global.name).second && !global.may_redefine) continue;

    const DeclaredSignature signature = declared_signature_of_global(global, false, std::nullopt, {}, EMPTY_DEF_NODE);
    FunctionIndex function;
    {
      StoreBuildView view = StoreBuildView::of(store);
      function = function_from_signature(signature, view);
    }
    if (std::optional<core::ExternalLocation> location = symbol_declaration_location(global)) {
      // Copied for the function first, because the next line moves the same location into the
      // symbol's entry.
      store.function_locations.get_mut_copy(function) = *location;
      // The symbol does not exist yet; its id is foretold from the list length. With 40 symbols
      // stored the entry goes to position 40, so no symbol may be appended between here and
      // push_global_symbol, and function_from_signature has to run earlier.
      store.symbol_locations.get_mut_copy(SymbolIndex::global(store.symbols.len())) = std::move(*location);
      // These two marks are set only for functions with a known location.
      if (global.some_return_has_value) store.marked_functions.insert(function);
      if (has_untyped_param(global)) store.untyped_param_functions.insert(function);
    }
    push_expr(store.exprs, model::Expr(model::Expr::FunctionLiteral{function}));
    // The ids of these two functions are kept in the store; when a redefinition is let through,
    // the last one stands.
    if (global.name == "setmetatable") {
      store.setmetatable_func_idx = function;
    } else if (global.name == "getmetatable") {
      store.getmetatable_func_idx = function;
    }
    const SymbolIndex symbol =
        shared::push_global_symbol(store.symbols, store.scope0_symbols, global.name, ValueType::function(function));
    if (!global.flavors.empty()) store.symbols.get_mut(symbol.position()).flag_b = global.flavors.bits();
    note_framexml_global(builder, global);
  }
}

void register_value_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals) {
  model::PreResolvedGlobals& store = builder.store;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* value = global.kind.as<kinds::Value>();
    if (!value) continue;
    // The name may be bound by the function pass or by an earlier value global. That symbol keeps
    // its type and any literal it already has; only a missing number or string value is added.
    if (std::optional<SymbolIndex> existing = bound_global_symbol(store, global.name)) {
      if (global.rare().number_value && !store.number_values.contains(*existing))
        store.number_values.emplace(*existing, *global.rare().number_value);
      if (global.rare().string_value && !store.string_values.contains(*existing))
        store.string_values.emplace(*existing, *global.rare().string_value);
      continue;
    }
    // Checked after the bound-name case, so a class global that already has a symbol can still
    // take literal values, while an unbound one gets no symbol in this pass.
    if (builder.class_globals.contains(global.name)) continue;

    // Only the first declared type counts. When one is declared but does not resolve, the symbol
    // stays untyped: the literal's type is not used in its place.
    std::optional<ValueType> type = global.rare().types.empty() ? literal_value_type(value->value)
                                                         : resolve_declared_type(store, global.rare().types.front());
    const SymbolIndex symbol = shared::push_global_symbol(store.symbols, store.scope0_symbols, global.name, std::move(type));
    // The site is keyed by the symbol just made and needs a source path, so call results without
    // one leave no site.
    if (global.call_created && global.source_path) {
      model::ValueGlobalSite site;
      site.path = global.source_path->string();
      site.start = global.decl_start;
      site.name = global.name;
      store.value_global_sites.insert_or_assign(symbol, std::move(site));
    }
    // The symbol is fetched for writing only when there is something to set: the guard goes to
    // flag_a, the flavors to flag_b.
    if (!global.flavor_guard.empty() || !global.flavors.empty()) {
      model::Symbol& made = store.symbols.get_mut(symbol.position());
      if (!global.flavor_guard.empty()) made.flag_a = global.flavor_guard.bits();
      if (!global.flavors.empty()) made.flag_b = global.flavors.bits();
    }
    if (global.rare().string_value) store.string_values.insert_or_assign(symbol, *global.rare().string_value);
    if (global.rare().number_value) store.number_values.insert_or_assign(symbol, *global.rare().number_value);
    note_framexml_global(builder, global);
    if (std::optional<core::ExternalLocation> location = symbol_declaration_location(global))
      store.symbol_locations.get_mut_copy(symbol) = std::move(*location);
  }
}

// The order carries the precedence between kinds of globals: a pass that respects existing names
// yields to those before it. Moving one can change which symbol a shared name gets.
void register_global_symbols(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                             const BuildContext& context) {
  // Functions go first, so a value global sharing a function's name finds it bound and does not
  // replace it.
  register_function_globals(builder, globals);
  register_value_globals(builder, globals);
  // The returned list must be kept until the members are written; it names the table globals whose
  // type is computed again near the end.
  const DeferredTableTypes deferred = register_table_global_symbols(builder);
  register_class_symbols(builder);
  type_field_alias_globals(builder, globals);
  type_call_and_reference_globals(builder, globals);
  write_call_valued_members(builder, globals, context);
  write_field_reference_members(builder, globals, context);
  register_addon_namespace_roots(builder);
  write_value_members(builder, globals, context);
  model::PreResolvedGlobals& store = builder.store;
  type_class_field_tables(context, store.classes, store.tables, store.exprs);
  // Has to follow the member passes and the class field typing, since the joined types are rebuilt
  // from the finished tables.
  apply_deferred_table_types(builder, deferred);
  // Runs last, so a `_G` made by any earlier pass is found and kept.
  ensure_global_table_symbol(builder);
}

}  // namespace orvane::engine::pre_globals
