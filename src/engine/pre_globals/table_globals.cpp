// The symbols of table, class and alias globals, the types of globals assigned a call or a
// field reference, the deferred table types and `_G`.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/framexml_paths.hpp"
#include "engine/pre_globals/global_paths.hpp"
#include "engine/pre_globals/global_symbol_passes.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/shared/global_symbols.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals {

using core::TypeKind;
using core::ValueType;
namespace kinds = annotations::global_kind;
namespace values = annotations::value_kind;

namespace {

// The entries of a name-to-table map in the order they were made: table ids grow as names
// are entered, and a name added for an existing table follows by its bytes.
std::vector<std::pair<std::string_view, TableIndex>> table_globals_in_order(const NamedTables& map) {
  // The entries borrow the name text rather than copying it, so the map has to keep its entries in
  // place for as long as the caller uses the result.
  std::vector<std::pair<std::string_view, TableIndex>> entries;
  entries.reserve(map.size());
  for (const auto& [name, table] : map) entries.emplace_back(name, table);
  // Names in a map are unique, so this is a total order and the result does not depend on how the
  // map iterates: {b: 4, a: 4, c: 2} comes out as c, a, b. The callers push symbols in this order,
  // which keeps symbol positions repeatable.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  return entries;
}

// The result refers into the symbol itself, so it has to be read before symbols are pushed or
// retyped. It may be an empty optional, meaning the last version has no type yet; a symbol without
// versions stops the build here.
const std::optional<ValueType>& global_symbol_latest_type(const model::Symbol& symbol) {
  if (symbol.versions.empty()) platform::invariant_stop(model::NO_VERSION_MESSAGE);
  return symbol.versions.back().resolved;
}

// Replaces the type of the symbol's last version.
void retype_global_symbol(model::PreResolvedGlobals& store, SymbolIndex symbol, ValueType type) {
  // The last version is overwritten and none is appended, so the version count stays as it was.
  // Unlike the reader above, a symbol without versions is passed over silently.
  model::Symbol& target = store.symbols.get_mut(symbol.position());
  if (!target.versions.empty()) target.versions.back().resolved = std::move(type);
}

void locate_table_global(model::PreResolvedGlobals& store, const StubStoreBuilder& builder, std::string_view name,
                         SymbolIndex symbol) {
  // A name that was given no location leaves the symbol without an entry, so no empty location is
  // stored for it.
  if (builder.global_locations.empty()) return;
  if (auto it = builder.global_locations.find(name); it != builder.global_locations.end())
    store.symbol_locations.get_mut_copy(symbol) = it->second;
}

GlobalPathContext table_globals_path_context(const StubStoreBuilder& builder) {
  const model::PreResolvedGlobals& store = builder.store;
  return GlobalPathContext{store.tables,  store.exprs,          store.functions, builder.global_tables,
                           store.classes, store.scope0_symbols, store.symbols};
}

// The type a call's callee declares first, or the type a field reference names.
std::optional<ValueType> assigned_value_type(const StubStoreBuilder& builder, const annotations::FieldValueKind& value) {
  // Just calls and field references are resolved; another kind of value gives none, and the caller
  // then leaves the symbol's type alone.
  const GlobalPathContext context = table_globals_path_context(builder);
  if (const auto* call = value.as<values::FunctionCall>()) {
    std::optional<FunctionIndex> function = resolve_global_path_function(call->callee, context);
    if (!function) return std::nullopt;
    const model::Function& callee = builder.store.functions.get(function->position());
    if (callee.return_annotations.empty()) return std::nullopt;
    // One global takes one value, so the first return counts: a callee annotated to return string,
    // number gives string. A callee without return annotations was turned away above instead of
    // being read as returning nil.
    return callee.return_annotations.front();
  }
  if (const auto* ref = value.as<values::FieldRef>()) return resolve_global_path_type(ref->path, context);
  return std::nullopt;
}

}  // namespace

// Gives each table global its symbol and returns those whose type was joined with a declared type.
// That join reads the tables as they stand now, so `apply_deferred_table_types` repeats it from
// the returned list once the tables may have gained more.
DeferredTableTypes register_table_global_symbols(StubStoreBuilder& builder) {
  model::PreResolvedGlobals& store = builder.store;
  DeferredTableTypes deferred;
  for (const auto& [name, table] : table_globals_in_order(builder.global_tables)) {
    // A name the declarations give both a table and a function (`LibStub = {}` beside
    // `function LibStub(...)`) is a callable table: the function is its call.
    if (const std::optional<SymbolIndex> bound = bound_global_symbol(store, name)) {
      // The function bound to the name is read before the table's own symbol is pushed for the
      // same name further down, and the reference is not used past that push.
      const std::optional<ValueType>& held = global_symbol_latest_type(store.symbols.get(bound->position()));
      const std::optional<FunctionIndex> call = held ? held->function_index() : std::nullopt;
      // A call signature the table already has wins, and write access is requested just when there
      // is something to store.
      if (call && !table_at(store.tables, table).call_signature) table_mut(store.tables, table).call_signature = call;
    }
    ValueType type = ValueType::table(table);
    bool defer = false;
    if (auto declared = builder.global_declared_types.find(name); declared != builder.global_declared_types.end()) {
      // When the declared type cannot be joined with the table, the plain table type stays and
      // nothing is deferred, as a later step would have no joined type to refresh.
      if (std::optional<ValueType> joined = shared::combine_table_ref_types(declared->second, table, store.tables)) {
        type = std::move(*joined);
        defer = true;
      }
    }
    const SymbolIndex symbol = shared::push_global_symbol(store.symbols, store.scope0_symbols, name, std::move(type));
    // The deferred entry gets its own copy of the name, because the loop's view is borrowed from
    // the map. The symbol is kept by index so that the later step can retype it without a lookup.
    if (defer) deferred.push_back({std::string(name), table, symbol});
    locate_table_global(store, builder, name, symbol);
  }
  return deferred;
}

// Binds class tables as globals. A class that is merely declared gets no symbol: its table has to
// be callable, or its name has to be listed in `class_globals`.
void register_class_symbols(StubStoreBuilder& builder) {
  model::PreResolvedGlobals& store = builder.store;
  // The names are filtered in full before the first symbol is pushed, so the bound-name test sees
  // the scope as it was on entry.
  std::vector<std::pair<std::string_view, TableIndex>> passing;
  for (const auto& [name, table] : table_globals_in_order(store.classes)) {
    // A name that is already bound keeps its symbol, so a class does not displace a function or
    // table global of the same name.
    if (bound_global_symbol(store, name)) continue;
    if (table_at(store.tables, table).call_signature || builder.class_globals.contains(name))
      passing.emplace_back(name, table);
  }
  for (const auto& [name, table] : passing) {
    const SymbolIndex symbol =
        shared::push_global_symbol(store.symbols, store.scope0_symbols, name, ValueType::table(table));
    locate_table_global(store, builder, name, symbol);
  }
}

// Types a global that is an alias of a table's field, as in `Foo = Owner.bar`. When `Owner.bar`
// holds a function literal, `Foo` gets a function type with that same function index, so both
// names lead to one function.
void type_field_alias_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals) {
  model::PreResolvedGlobals& store = builder.store;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* alias = global.kind.as<kinds::Alias>();
    if (!alias) continue;
    const std::optional<SymbolIndex> existing = bound_global_symbol(store, global.name);
    if (existing) {
      const std::optional<ValueType>& type = global_symbol_latest_type(store.symbols.get(existing->position()));
      // A settled type is kept. An empty type or Any says nothing useful, so such a symbol is
      // retyped in place below rather than getting a second one.
      if (type && type->kind() != TypeKind::Any) continue;
    }
    // A global table is preferred to a class of the same name; the class map is asked just when no
    // global table matches.
    std::optional<TableIndex> table = table_named(builder.global_tables, alias->owner);
    if (!table) table = table_named(store.classes, alias->owner);
    if (!table) continue;
    const model::FieldInfo* field = table_at(store.tables, *table).fields.find(alias->name);
    if (!field) continue;
    const model::Expr* expr = store_expr(store.exprs, field->value_expr);
    const auto* literal = expr ? expr->as<model::Expr::FunctionLiteral>() : nullptr;
    // An alias of a field that holds something other than a function literal is left as it was,
    // without a symbol or a location from this step.
    if (!literal) continue;
    const ValueType type = ValueType::function(literal->function);

    SymbolIndex symbol;
    if (existing) {
      symbol = *existing;
      retype_global_symbol(store, symbol, type);
    } else {
      symbol = shared::push_global_symbol(store.symbols, store.scope0_symbols, global.name, type);
    }
    if (is_framexml_stub_path(global.source_path)) builder.framexml_names.insert(global.name);
    // The location is written after the symbol is settled, for a reused symbol as well, so it then
    // points at the alias declaration.
    if (std::optional<core::ExternalLocation> location = declaration_location(global))
      store.symbol_locations.get_mut_copy(symbol) = std::move(*location);
  }
}

// Fills in types for globals that already have a symbol; it creates none. The globals are taken in
// list order and the store is consulted afresh for each, so a type written for one is in place
// when a later one is resolved.
void type_call_and_reference_globals(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals) {
  model::PreResolvedGlobals& store = builder.store;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* value = global.kind.as<kinds::Value>();
    if (!value || (!value->value.as<values::FunctionCall>() && !value->value.as<values::FieldRef>())) continue;
    const std::optional<SymbolIndex> symbol = bound_global_symbol(store, global.name);
    if (!symbol || store.value_global_sites.contains(*symbol)) continue;
    // A symbol that has a type is left alone unless its name is in `class_globals`, where the
    // assigned call or reference may replace it.
    if (global_symbol_latest_type(store.symbols.get(symbol->position())) && !builder.class_globals.contains(global.name))
      continue;
    std::optional<ValueType> candidate = assigned_value_type(builder, value->value);
    // A return type such as a generic T has no binding at this point, and storing it would leak an
    // unbound variable into the global's type. The symbol keeps what it had.
    if (!candidate || candidate->contains_type_variable()) continue;
    retype_global_symbol(store, *symbol, std::move(*candidate));
  }
}

// Needs the list from `register_table_global_symbols`, whose symbol indices must still be valid.
// The join is made again against the current tables and replaces the last version's type; if it
// now fails, the type given at registration stays.
void apply_deferred_table_types(StubStoreBuilder& builder, const DeferredTableTypes& deferred) {
  model::PreResolvedGlobals& store = builder.store;
  for (const DeferredTableType& entry : deferred) {
    auto declared = builder.global_declared_types.find(entry.name);
    if (declared == builder.global_declared_types.end()) continue;
    if (std::optional<ValueType> joined = shared::combine_table_ref_types(declared->second, entry.table, store.tables))
      retype_global_symbol(store, entry.symbol, std::move(*joined));
  }
}

void ensure_global_table_symbol(StubStoreBuilder& builder) {
  model::PreResolvedGlobals& store = builder.store;
  // A `_G` that is already bound is kept. Otherwise it gets a fresh empty table, which is not
  // entered in `global_tables` and has no location.
  if (bound_global_symbol(store, "_G")) return;
  const TableIndex table = push_empty_table(store.tables);
  shared::push_global_symbol(store.symbols, store.scope0_symbols, "_G", ValueType::table(table));
}

}  // namespace orvane::engine::pre_globals
