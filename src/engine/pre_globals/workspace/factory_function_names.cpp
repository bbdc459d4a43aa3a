// The factory-function names of a store.
#include "engine/pre_globals/workspace/factory_function_names.hpp"

#include <string>
#include <vector>

#include "engine/pre_globals/store_parts.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

// An id that is not global, or lies past the end of this store's function list, answers false, so
// callers can pass ids from symbol types, call signatures and literals without checking them
// first.
bool factory_function_at(const model::PreResolvedGlobals& store, core::FunctionIndex id) {
  if (!id.is_global() || id.position() >= store.functions.len()) return false;
  return is_factory_function(store.functions.get(id.position()));
}

// The type a global's symbol holds last names a factory function, directly or as the call
// function of a table.
bool factory_symbol_type(const model::PreResolvedGlobals& store, const core::ValueType& type) {
  // A function type settles the answer here; the table path below runs only for a type with no
  // function index.
  if (std::optional<core::FunctionIndex> function = type.function_index()) return factory_function_at(store, *function);
  std::optional<core::TableIndex> table = type.table_index();
  if (!table || !table->is_global() || table->position() >= store.tables.len()) return false;
  const std::optional<core::FunctionIndex>& call = store.tables.get(table->position()).call_signature;
  return call && factory_function_at(store, *call);
}

}  // namespace

bool is_factory_function(const model::Function& function) {
  if (function.defclass) return true;
  if (function.generics.empty()) return false;
  std::vector<std::string> generic_names;
  generic_names.reserve(function.generics.size());
  for (const model::GenericParam& generic : function.generics) generic_names.push_back(generic.name);
  for (const annotations::AnnotationType& param : function.param_annotations) {
    // The parameter must match one of the function's own generic names. With generic T, a
    // parameter matching T and a result mentioning T give true; a result mentioning T while no
    // parameter matches it gives false.
    const std::optional<std::string> name = param.is_one_of_names(generic_names);
    if (!name) continue;
    for (const annotations::AnnotationType& result : function.return_annotations_raw)
      if (result.mentions_name(*name)) return true;
  }
  return false;
}

model::StringSet collect_factory_function_names(const model::PreResolvedGlobals& store) {
  model::StringSet names;
  for (const auto& [name, id] : store.scope0_symbols) {
    const std::string* text = name.text();
    if (!text || !id.is_global() || id.position() >= store.symbols.len()) continue;
    const model::Symbol& symbol = store.symbols.get(id.position());
    // Only the last version counts: a name that held a factory function earlier but ends
    // unresolved or with another type is left out, with no fall back to older versions.
    if (symbol.versions.empty() || !symbol.versions.back().resolved) continue;
    if (factory_symbol_type(store, *symbol.versions.back().resolved)) names.insert(*text);
  }
  const std::uint64_t expr_count = store.exprs.len();
  for (const model::TableInfo& table : store.tables) {
    for (const auto& [field_name, field] : table.fields) {
      if (!field.value_expr.is_global() || field.value_expr.position() >= expr_count) continue;
      const auto* literal = store.exprs.get(field.value_expr.position()).as<model::Expr::FunctionLiteral>();
      // The bare field name goes in, without its table, so equal field names in two tables share
      // one entry.
      if (literal && factory_function_at(store, literal->function)) names.insert(field_name);
    }
  }
  return names;
}

const model::StringSet& factory_function_names(const model::PreResolvedGlobals& store) {
  // Functions or symbols added to the store after the first call do not show in this set.
  return store.factory_function_names.get_or_init([&] { return collect_factory_function_names(store); });
}

}  // namespace orvane::engine::pre_globals::workspace
