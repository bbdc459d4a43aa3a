// Symbols of the workspace globals and the pending-value fix-point.
#include "engine/pre_globals/workspace/workspace_globals.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/pre_globals/global_paths.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/shared/global_symbols.hpp"
#include "engine/pre_globals/signature_helpers.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"

namespace orvane::engine::pre_globals::workspace {

using core::ValueType;

namespace {

namespace globals_kinds = annotations::global_kind;
namespace globals_values = annotations::value_kind;

// The empty test comes first, so a map without entries answers before a lookup key is made from
// the name.
bool globals_name_bound(const model::SymbolMap& map, std::string_view name) {
  return !map.empty() && map.contains(model::SymbolNameRef::name(name));
}

// A name either global-scope map of the layer already binds.
bool globals_name_taken(const WorkspaceBuilder& builder, std::string_view name) {
  return globals_name_bound(builder.scope0_symbols, name) || globals_name_bound(builder.framexml_scope0_symbols, name);
}

// Gives a copy of the bound index, so the result does not depend on the map staying unchanged
// while symbols are pushed later.
std::optional<SymbolIndex> globals_bound_symbol(const model::SymbolMap& map, std::string_view name) {
  if (map.empty()) return std::nullopt;
  auto it = map.find(model::SymbolNameRef::name(name));
  if (it == map.end()) return std::nullopt;
  return it->second;
}

// Symbol ids of globals start at GLOBAL_ID_BASE while the store counts from 0: id GLOBAL_ID_BASE +
// 3 reads position 3. Only a global's id may be passed.
const model::Symbol& globals_symbol_at(const WorkspaceBuilder& builder, SymbolIndex id) {
  return builder.symbols.get(id.value() - GLOBAL_ID_BASE);
}

using GlobalsTableEntries = std::vector<std::pair<std::string_view, TableIndex>>;

// Map entries in the order their tables were made (ties by name), as the stub build walks
// them: equal inputs give equal symbol ids whatever the hash map's order.
void globals_sort_by_table(GlobalsTableEntries& entries) {
  // For example ("Zed", 4), ("Foo", 9), ("Bar", 9) becomes Zed, Bar, Foo: table 4 comes first,
  // then the names break the tie on table 9.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
}

// A parameter other than "..." written without a type.
void globals_locate_from_class_global(WorkspaceBuilder& builder, std::string_view name, SymbolIndex symbol) {
  if (builder.class_global_locations.empty()) return;
  // A name without a recorded class global location leaves `symbol_locations` untouched.
  if (auto it = builder.class_global_locations.find(name); it != builder.class_global_locations.end())
    builder.symbol_locations.get_mut_copy(symbol) = it->second;
}

// Phase 1: the first function declaration of a name makes a function and its symbol, unless
// the name is a global already. The symbol binds the name, so a later declaration of it finds
// the name taken: no set of the names seen is needed.
void globals_register_functions(WorkspaceBuilder& builder, const annotations::GlobalLists& globals) {
  for (const annotations::ExternalGlobal& global : globals) {
    if (!global.kind.as<globals_kinds::Function>()) continue;
    // Tested before the signature is built, so a repeated declaration leaves no unused function
    // behind.
    if (globals_name_taken(builder, global.name)) continue;

    // A global function has no owner table: it is no method and brings neither an owner name nor
    // generic parameters.
    const DeclaredSignature signature = declared_signature_of_global(global, false, std::nullopt, {}, EMPTY_DEF_NODE);
    FunctionIndex function;
    {
      StoreBuildView view = builder.build_view();
      function = function_from_signature(signature, view);
    }
    // Without a location the function still gets its symbol below, but no location entries and
    // neither of the two marks.
    if (std::optional<core::ExternalLocation> location = declaration_location(global)) {
      location->name_start = global.name_start;
      location->name_end = global.name_end;
      builder.function_locations.get_mut_copy(function) = *location;
      // Files the location under a symbol that does not exist yet: with 40 symbols in the store it
      // goes to global index 40, which the push at the end of this loop step takes. Another symbol
      // pushed in between would receive the location instead. The function's entry is copied first
      // because this line moves the location away.
      builder.symbol_locations.get_mut_copy(SymbolIndex::global(builder.symbols.len())) = std::move(*location);
      if (global.some_return_has_value) builder.marked_functions.insert(function);
      if (has_untyped_param(global)) builder.untyped_param_functions.insert(function);
    }
    push_expr(builder.exprs, model::Expr(model::Expr::FunctionLiteral{function}));
    shared::push_global_symbol(builder.symbols, builder.scope0_symbols, global.name, ValueType::function(function));
  }
}

// Phase 2: globals assigned a value, typed by their annotation or their literal.
void globals_register_values(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                             WorkspaceGlobalsRun& run) {
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* value = global.kind.as<globals_kinds::Value>();
    if (!value) continue;
    // The first value declaration of a name wins, and a name that a function took in phase 1 stays
    // a function. Class globals are left to the table and class phases, which can bind the name to
    // its table.
    if (globals_name_taken(builder, global.name) || builder.class_globals.contains(global.name)) continue;

    // Only the first annotated type counts, and with one present the literal is not asked. A
    // symbol left without a type here stays open to the fix-point, which skips resolved ones.
    std::optional<ValueType> type =
        global.rare().types.empty() ? literal_value_type(value->value) : resolve_in_layer(builder, global.rare().types.front());
    const SymbolIndex symbol =
        shared::push_global_symbol(builder.symbols, builder.scope0_symbols, global.name, std::move(type));
    // Phase 5 reads this set to tell value symbols of this run from functions, tables and classes
    // bound under the same kind of name.
    run.new_value_symbols.insert(symbol);

    std::optional<std::uint32_t> offset;
    if (global.call_created) {
      // Set even when no source path exists, so the fix-point never feeds a call-created value,
      // whether or not a source is recorded for it below.
      run.sourced_value_symbols.insert(symbol);
      // A call-created value uses its declaration's start, others the offset of their initial
      // call. With a declaration at 120 and a call at 134, the first gives 120 and kind 1, the
      // second 134 and kind 0; a value with neither records no source.
      offset = global.decl_start;
    } else if (global.working().init_call_offset) {
      offset = *global.working().init_call_offset;
    }
    if (offset && global.source_path) {
      GlobalSource source;
      source.path = global.source_path->string();
      source.name = global.name;
      source.source_kind = global.call_created ? 1 : 0;
      source.offset = *offset;
      source.definition_text = global.working().value_source_label;
      builder.global_sources.insert_or_assign(symbol, std::move(source));
    }
    // An empty guard writes nothing, so the record keeps the `flag_a` it was pushed with.
    if (!global.flavor_guard.empty())
      builder.symbols.get_mut(symbol.value() - GLOBAL_ID_BASE).flag_a = global.flavor_guard.bits();
    if (global.rare().string_value) builder.string_values.insert_or_assign(symbol, *global.rare().string_value);
    if (global.rare().number_value) builder.number_values.insert_or_assign(symbol, *global.rare().number_value);
    if (std::optional<core::ExternalLocation> location = declaration_location(global))
      builder.symbol_locations.get_mut_copy(symbol) = std::move(*location);
  }
}

// Phase 3: a global table takes over its name unless the global already is that table.
void globals_register_tables(WorkspaceBuilder& builder, WorkspaceGlobalsRun& run) {
  // The entries view the map's own keys, so `global_tables` must keep those keys while the loop
  // runs.
  GlobalsTableEntries entries(builder.global_tables.begin(), builder.global_tables.end());
  globals_sort_by_table(entries);
  for (const auto& [name, table] : entries) {
    const ValueType own = ValueType::table(table);
    // Only a name whose latest type is this very table is skipped. A name bound to anything else
    // still gets a new symbol, unlike in the other phases, which leave bound names alone.
    if (declared_global_type(builder, name) == own) continue;
    ValueType type = own;
    bool combined = false;
    // The declared type is kept by joining it with the table; with no declared type, or when the
    // two do not join, the table alone types the symbol.
    if (auto declared = builder.declared_global_types.find(name); declared != builder.declared_global_types.end()) {
      if (std::optional<ValueType> joined = shared::combine_table_ref_types(declared->second, table, builder.tables)) {
        type = std::move(*joined);
        combined = true;
      }
    }
    const SymbolIndex symbol = shared::push_global_symbol(builder.symbols, builder.scope0_symbols, name, std::move(type));
    if (combined) run.combined_class_globals.push_back({std::string(name), table, symbol});
    globals_locate_from_class_global(builder, name, symbol);
  }
}

// Phase 4: a class with a call function or a class global gets a symbol when none exists.
void globals_register_classes(WorkspaceBuilder& builder) {
  // Filtered before sorting: the layer's class map holds every stub class.
  GlobalsTableEntries candidates;
  // The workspace's few class globals and the table's mark are asked before the two large
  // global-scope maps: most stub classes pass neither, and the maps' probes missed the cache.
  for (const auto& [name, table] : builder.classes) {
    if (!builder.class_globals.contains(name) && !table_at(builder.tables, table).call_signature) continue;
    if (globals_name_taken(builder, name)) continue;
    candidates.emplace_back(name, table);
  }
  globals_sort_by_table(candidates);
  // Each name was tested before this loop pushed anything. That is enough because the class map
  // holds a name once, so no push here can bind another candidate's name.
  for (const auto& [name, table] : candidates) {
    const SymbolIndex symbol =
        shared::push_global_symbol(builder.symbols, builder.scope0_symbols, name, ValueType::table(table));
    globals_locate_from_class_global(builder, name, symbol);
  }
}

// A symbol phase 2 or 5 made whose value no call source decided.
bool globals_feeds_pending(const WorkspaceGlobalsRun& run, SymbolIndex symbol) {
  // Functions, tables and classes fail the first test, so a reference of the same name cannot
  // retype them.
  return run.new_value_symbols.contains(symbol) && !run.sourced_value_symbols.contains(symbol);
}

// Phase 5: the values whose types wait for other globals.
void globals_collect_pending(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                             WorkspaceGlobalsRun& run) {
  for (const annotations::ExternalGlobal& global : globals) {
    if (const auto* member = global.kind.as<globals_kinds::Alias>()) {
      // An alias waits as a two-segment path: owner "Foo" and name "bar" become {"Foo", "bar"},
      // which `reference_path_type` walks from Foo's table.
      annotations::FieldValueKind reference = globals_values::FieldRef{{member->owner, member->name}};
      if (std::optional<SymbolIndex> bound = globals_bound_symbol(builder.scope0_symbols, global.name)) {
        if (globals_feeds_pending(run, *bound)) run.pending.push_back({std::move(reference), *bound});
        continue;
      }
      if (globals_name_bound(builder.framexml_scope0_symbols, global.name)) continue;
      // Pushed without a type for the fix-point to fill. A second alias of the same name finds
      // this symbol bound and queues another entry for it; whichever entry types the symbol first
      // wins.
      const SymbolIndex symbol =
          shared::push_global_symbol(builder.symbols, builder.scope0_symbols, global.name, std::nullopt);
      run.new_value_symbols.insert(symbol);
      if (std::optional<core::ExternalLocation> location = declaration_location(global))
        builder.symbol_locations.get_mut_copy(symbol) = std::move(*location);
      run.pending.push_back({std::move(reference), symbol});
      continue;
    }
    const auto* value = global.kind.as<globals_kinds::Value>();
    if (!value || (!value->value.as<globals_values::FunctionCall>() && !value->value.as<globals_values::FieldRef>()))
      continue;
    // Looked up again rather than remembered from phase 2, since a table may have taken over the
    // name in phase 3; its symbol then fails the test and nothing is queued.
    std::optional<SymbolIndex> bound = globals_bound_symbol(builder.scope0_symbols, global.name);
    if (bound && globals_feeds_pending(run, *bound)) run.pending.push_back({value->value, *bound});
  }
}

}  // namespace

// The order settles who owns a name: declared both as a function and as a value, it stays the
// function. Pending values are collected after the tables and classes, when the scope map shows
// the final holder of each name.
void resolve_workspace_globals(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                               const BuildContext& context) {
  WorkspaceGlobalsRun run;
  globals_register_functions(builder, globals);
  globals_register_values(builder, globals, run);
  globals_register_tables(builder, run);
  globals_register_classes(builder);
  globals_collect_pending(builder, globals, run);
  run_pending_fixpoint(builder, run);
  resolve_assigned_fields(builder, globals, context, run);
}

void run_pending_fixpoint(WorkspaceBuilder& builder, WorkspaceGlobalsRun& run) {
  bool changed = true;
  while (changed) {
    changed = false;
    // Each change also drops its entry, so n entries need at most n + 1 passes. With A = B queued
    // before B = T.x, the first pass types B and the second types A; queued the other way round,
    // one pass types both.
    std::erase_if(run.pending, [&](const PendingValue& entry) { return !resolve_pending_value(builder, run, entry, changed); });
  }
}

// The workspace scope map hides the other one: a symbol found there without a type gives none,
// with no second look. An unknown name and an untyped one therefore look the same to callers.
std::optional<ValueType> declared_global_type(const WorkspaceBuilder& builder, std::string_view name) {
  std::optional<SymbolIndex> symbol = globals_bound_symbol(builder.scope0_symbols, name);
  if (!symbol) symbol = globals_bound_symbol(builder.framexml_scope0_symbols, name);
  if (!symbol) return std::nullopt;
  const model::Symbol& record = globals_symbol_at(builder, *symbol);
  if (record.versions.empty()) return std::nullopt;
  return record.versions.back().resolved;
}

bool is_stub_global(const model::PreResolvedGlobals& stub_store, std::string_view name) {
  return globals_name_bound(stub_store.scope0_symbols, name) ||
         globals_name_bound(stub_store.framexml_scope0_symbols, name);
}

std::optional<ValueType> reference_path_type(WorkspaceBuilder& builder, std::span<const std::string> segments) {
  if (segments.empty()) return std::nullopt;
  // A lone name may give a type of any kind; the longer paths below need a table to start from.
  if (segments.size() == 1) return declared_global_type(builder, segments.front());
  std::optional<TableIndex> root = table_named(builder.global_tables, segments.front());
  if (!root) root = table_named(builder.classes, segments.front());
  if (!root) {
    // Lets a global typed earlier in the fix-point act as a root: once X = Foo.bar holds a table,
    // Y = X.baz can be walked.
    const std::optional<ValueType> declared = declared_global_type(builder, segments.front());
    if (declared && declared->kind() == core::TypeKind::Table) root = declared->table_index();
  }
  if (!root) return std::nullopt;
  const GlobalPathContext context{builder.tables,  builder.exprs,          builder.functions, builder.global_tables,
                                  builder.classes, builder.scope0_symbols, builder.symbols};
  return resolve_table_path_type(*root, segments, context);
}

bool resolve_pending_value(WorkspaceBuilder& builder, WorkspaceGlobalsRun&, const PendingValue& entry,
                           bool& changed) {
  const model::Symbol& symbol = globals_symbol_at(builder, entry.symbol);
  // A symbol without versions has nothing to type.
  if (symbol.versions.empty() || symbol.versions.back().resolved) return false;
  const auto* reference = entry.value.as<globals_values::FieldRef>();
  // A function call has no path to follow, so its entry stays in `run.pending` after the
  // fix-point.
  if (!reference) return true;

  std::optional<ValueType> type = reference_path_type(builder, reference->path);
  // Only a type with a known table is accepted; a reference to a global typed as a string stays
  // pending.
  if (type && type->kind() == core::TypeKind::Table && type->table_index()) {
    builder.symbols.get_mut(entry.symbol.value() - GLOBAL_ID_BASE).versions.back().resolved = std::move(*type);
    changed = true;
    return false;
  }
  if (reference->path.size() != 1) return true;
  // A symbol with its own source keeps it.
  if (builder.global_sources.contains(entry.symbol)) return true;
  const std::optional<SymbolIndex> other = globals_bound_symbol(builder.scope0_symbols, reference->path.front());
  if (!other) return true;
  auto source = builder.global_sources.find(*other);
  if (source == builder.global_sources.end()) return true;
  // Copied out first, because the insertion may move the map's entries while `source` still points
  // into it.
  GlobalSource copy = source->second;
  builder.global_sources.insert_or_assign(entry.symbol, std::move(copy));
  // The symbol is still untyped, but its new source can feed others. With C = B, B = A and a
  // source on A, the first pass gives it to B and the next to C.
  changed = true;
  return false;
}

}  // namespace orvane::engine::pre_globals::workspace
