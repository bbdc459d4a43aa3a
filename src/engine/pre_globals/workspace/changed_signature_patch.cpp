// Replacing one workspace global function's signature in a copy of a finished layer.
#include "engine/pre_globals/workspace/changed_signature_patch.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pre_globals/function_records.hpp"
#include "engine/pre_globals/global_symbol_passes.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/signature_helpers.hpp"
#include "engine/pre_globals/workspace/layer_copy.hpp"
#include "engine/pre_globals/workspace/layer_name_checks.hpp"
#include "engine/pre_globals/workspace/workspace_definition_sites.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

namespace resign_kinds = annotations::global_kind;

// Built-in type names: with no generic in scope, a name's conversion takes these before any
// class or alias, so they convert alike whatever the layer holds.
bool resign_builtin_type(std::string_view name) {
  static constexpr std::array<std::string_view, 11> builtins{"any",    "nil",   "boolean",  "number",
                                                             "integer", "string", "table",   "function",
                                                             "userdata", "thread", "unknown"};
  return std::find(builtins.begin(), builtins.end(), name) != builtins.end();
}

// A written type whose conversion appends nothing and reads no class or alias: untyped, a
// built-in name, or a union of them.
bool resign_plain_type(const annotations::AnnotationType& type) {
  if (const std::string* text = type.simple_text()) return text->empty() || resign_builtin_type(*text);
  if (const auto* members = type.as<annotations::ty::Union>()) {
    return std::all_of(members->members.begin(), members->members.end(),
                       [](const annotations::AnnotationType& member) { return resign_plain_type(member); });
  }
  return false;
}

// The written types of the record's parameters and results, and whether the function's build
// converts each: the variadic parameter's type and the `self` and `built` result forms are kept
// as written.
template <class Visit>
void resign_each_type(const annotations::ExternalGlobal& global, const Visit& visit) {
  for (const annotations::ParamInfo& param : global.params) visit(param.typ, param.name != "...");
  for (const annotations::AnnotationType& result : global.rare().types) {
    const std::string* text = result.simple_text();
    visit(result, !text || (*text != "self" && *text != "built" && !text->starts_with("built:")));
  }
}

// Every type of both records converts alike in the layer and in the build: a plain type, or a
// name the old record's build converts, written whole. The layer's records of the old function
// are checked to be its build against the layer, so each such name converts in the layer to
// what it converted to in the build, and the new record's conversion of it holds too.
bool resign_types_convert_alike(const annotations::ExternalGlobal& before, const annotations::ExternalGlobal& after) {
  std::vector<std::string_view> names;
  bool alike = true;
  resign_each_type(before, [&](const annotations::AnnotationType& type, bool converted) {
    if (resign_plain_type(type)) return;
    const std::string* text = type.simple_text();
    if (!text) alike = false;
    else if (converted) names.push_back(*text);
  });
  resign_each_type(after, [&](const annotations::AnnotationType& type, bool) {
    if (!alike || resign_plain_type(type)) return;
    const std::string* text = type.simple_text();
    alike = text && std::find(names.begin(), names.end(), *text) != names.end();
  });
  return alike;
}

// The records are plain global functions of one name that differ only in their parameters,
// their results and what follows from them (the guard inferred from the body among it);
// nothing they carry besides makes a class producer, an overload or a generic.
bool resign_records_differ_in_signature_only(const annotations::ExternalGlobal& before,
                                             const annotations::ExternalGlobal& after) {
  if (!before.kind.as<resign_kinds::Function>() || !after.kind.as<resign_kinds::Function>()) return false;
  if (before.name.empty() || before.name != after.name) return false;
  if (before.is_relevant_to_index() || after.is_relevant_to_index()) return false;
  const annotations::RareGlobalFacts& rare = before.rare();
  if (!rare.generics.empty() || !rare.overloads.empty() || rare.defclass || rare.builds_field) return false;
  annotations::RareGlobalFacts other = after.rare();
  other.types = rare.types;
  other.return_labels = rare.return_labels;
  other.return_descriptions = rare.return_descriptions;
  if (!(other == rare)) return false;
  annotations::ExternalGlobal aligned = after;
  aligned.rare_box = before.rare_box;
  aligned.params = before.params;
  // The guard a body infers names parameters; only the function record reads it.
  aligned.inferred_guard = before.inferred_guard;
  aligned.some_return_has_value = before.some_return_has_value;
  aligned.all_returns_empty = before.all_returns_empty;
  aligned.has_type_annotation = before.has_type_annotation;
  // A longer documentation block moves the declaration; its place only reaches the locations
  // and the site, which are taken from the new record.
  aligned.decl_start = before.decl_start;
  aligned.decl_end = before.decl_end;
  aligned.name_start = before.name_start;
  aligned.name_end = before.name_end;
  return aligned == before;
}

// The records a function built from the record gets at given ids: its scope, its parameter and
// return-slot symbols (from `first_symbol` on, in order) and the function itself.
struct ResignedRecords {
  model::Function function;
  model::Scope scope;
  std::vector<model::Symbol> symbols;
};

// The function `global` makes, built aside and moved to the ids the layer gave the old one;
// none when the build appends anything but one scope, its symbols and the function, or reads
// an id these records do not carry.
std::optional<ResignedRecords> resign_records_at(const model::PreResolvedGlobals& layer,
                                                 const annotations::ExternalGlobal& global, FunctionIndex function,
                                                 ScopeIndex scope, std::uint64_t first_symbol) {
  Scopes scopes;
  Symbols symbols;
  Functions functions;
  Tables tables;
  Exprs exprs;
  StoreBuildView view(scopes, symbols, functions, tables, exprs, layer.classes, layer.aliases,
                      layer.parameterized_aliases);
  const DeclaredSignature signature = declared_signature_of_global(global, false, std::nullopt, {}, EMPTY_DEF_NODE);
  (void)function_from_signature(signature, view);
  if (scopes.len() != 1 || functions.len() != 1 || tables.len() != 0 || exprs.len() != 0) return std::nullopt;
  const ScopeIndex built_scope = ScopeIndex::global(0);
  const FunctionIndex built_function = FunctionIndex::global(0);

  ResignedRecords out;
  out.function = functions.get(0);
  model::Function& f = out.function;
  // Parameters first, then return slots, each the next symbol.
  if (f.scope != built_scope || f.args.size() + f.rets.size() != symbols.len()) return std::nullopt;
  std::uint64_t next = 0;
  for (std::vector<SymbolIndex>* list : {&f.args, &f.rets}) {
    for (SymbolIndex& id : *list) {
      if (id != SymbolIndex::global(next)) return std::nullopt;
      id = SymbolIndex::global(first_symbol + next++);
    }
  }
  f.scope = scope;

  // The scope as the build makes it: sized first, then each symbol bound in push order.
  Scopes placed;
  (void)push_function_scope(placed, signature.params.size() + signature.returns.size());
  out.scope = placed.get(0);
  out.symbols.reserve(symbols.len());
  for (std::uint64_t i = 0; i < symbols.len(); ++i) {
    model::Symbol symbol = symbols.get(i);
    if (symbol.scope != built_scope) return std::nullopt;
    symbol.scope = scope;
    if (const auto* ret = symbol.name.function_ret()) {
      if (ret->function != built_function) return std::nullopt;
      symbol.name = model::SymbolName::function_ret(function, ret->index);
    }
    for (model::SymbolVersion& version : symbol.versions) {
      if (version.scope != built_scope || version.source || version.link) return std::nullopt;
      version.scope = scope;
    }
    out.scope.symbols.insert_or_assign(symbol.name, SymbolIndex::global(first_symbol + i));
    out.symbols.push_back(std::move(symbol));
  }
  return out;
}

bool resign_records_held(const model::PreResolvedGlobals& layer, const ResignedRecords& records,
                         FunctionIndex function, ScopeIndex scope, std::uint64_t first_symbol) {
  if (!(layer.functions.get(function.position()) == records.function)) return false;
  if (!(layer.scopes.get(scope.position()) == records.scope)) return false;
  for (std::size_t i = 0; i < records.symbols.size(); ++i) {
    if (!(layer.symbols.get(first_symbol + i) == records.symbols[i])) return false;
  }
  return true;
}

// The file's list of marked functions (ascending ids) with `function` in or out of it; a list
// left empty goes with its file.
void resign_mark_in_file(core::PathMap<std::vector<FunctionIndex>>& by_file, const std::string& path,
                         FunctionIndex function, bool marked) {
  auto found = by_file.find(path);
  if (marked) {
    std::vector<FunctionIndex>& list = found == by_file.end() ? by_file[path] : found->second;
    list.insert(std::lower_bound(list.begin(), list.end(), function), function);
    return;
  }
  std::vector<FunctionIndex>& list = found->second;
  list.erase(std::lower_bound(list.begin(), list.end(), function));
  if (list.empty()) by_file.erase(found);
}

bool resign_file_marks(const core::PathMap<std::vector<FunctionIndex>>& by_file, const std::string& path,
                       FunctionIndex function) {
  auto found = by_file.find(path);
  return found != by_file.end() && std::binary_search(found->second.begin(), found->second.end(), function);
}

}  // namespace

std::optional<model::PreResolvedGlobals> resign_workspace_function(const model::PreResolvedGlobals& stub_store,
                                                                   const model::PreResolvedGlobals& previous,
                                                                   const annotations::ExternalGlobal& before,
                                                                   const annotations::ExternalGlobal& after,
                                                                   const std::function<bool()>& others_mention) {
  if (!resign_records_differ_in_signature_only(before, after)) return std::nullopt;
  if (!resign_types_convert_alike(before, after)) return std::nullopt;
  const std::string& name = before.name;
  if (stub_store_knows_name(stub_store, name) || layer_keys_name(previous, name)) return std::nullopt;

  // The name is a workspace symbol holding one function, declared at this record only.
  const std::optional<BoundFunction> bound = layer_bound_function(stub_store, previous, name);
  if (!bound) return std::nullopt;
  const SymbolIndex symbol = bound->symbol;
  const std::optional<FunctionIndex> function = bound->function;
  const model::Function& held = previous.functions.get(function->position());
  const ScopeIndex scope = held.scope;
  if (!scope.is_global() || scope.position() < stub_store.scopes.len() || scope.position() >= previous.scopes.len())
    return std::nullopt;
  // The function's symbols run from its first parameter (or return slot) on, up to its global.
  const std::uint64_t first_symbol = !held.args.empty()   ? held.args.front().position()
                                     : !held.rets.empty() ? held.rets.front().position()
                                                          : symbol.position();
  if (first_symbol < stub_store.symbols.len() || first_symbol + held.args.size() + held.rets.size() != symbol.position())
    return std::nullopt;

  // The layer holds exactly what the old record makes, so the new record's records replace
  // them at the same ids when it needs as many symbols.
  const std::optional<ResignedRecords> old_records = resign_records_at(previous, before, *function, scope, first_symbol);
  if (!old_records || !resign_records_held(previous, *old_records, *function, scope, first_symbol))
    return std::nullopt;
  std::optional<ResignedRecords> new_records = resign_records_at(previous, after, *function, scope, first_symbol);
  if (!new_records || new_records->symbols.size() != old_records->symbols.size()) return std::nullopt;

  // The locations, site and marks the layer holds are the old record's.
  const std::optional<core::ExternalLocation> old_location = symbol_declaration_location(before);
  const std::optional<core::ExternalLocation> new_location = symbol_declaration_location(after);
  if (!old_location || !new_location || old_location->path != new_location->path) return std::nullopt;
  const core::ExternalLocation* function_at = previous.function_locations.get(*function);
  const core::ExternalLocation* symbol_at = previous.symbol_locations.get(symbol);
  if (!function_at || *function_at != *old_location || !symbol_at || *symbol_at != *old_location) return std::nullopt;
  const std::optional<core::ExternalLocation> old_site = global_definition_site(before);
  const std::optional<core::ExternalLocation> new_site = global_definition_site(after);
  if (!old_site || !new_site || !layer_single_global_site_is(previous, name, *old_site)) return std::nullopt;
  const bool old_marked = before.some_return_has_value;
  const bool old_untyped = has_untyped_param(before);
  const bool new_marked = after.some_return_has_value;
  const bool new_untyped = has_untyped_param(after);
  if (previous.marked_functions.contains(*function) != old_marked ||
      previous.untyped_param_functions.contains(*function) != old_untyped ||
      resign_file_marks(previous.marked_functions_by_file, old_location->path, *function) !=
          (old_marked || old_untyped) ||
      previous.arity_mismatch_functions.contains(*function) || previous.matched_functions.contains(*function))
    return std::nullopt;

  // The caller's test runs beside the copy, which is dropped when the test finds a mention.
  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(previous, others_mention);
  if (!copied) return std::nullopt;
  model::PreResolvedGlobals& layer = *copied;
  layer.functions.get_mut(function->position()) = std::move(new_records->function);
  layer.scopes.get_mut(scope.position()) = std::move(new_records->scope);
  for (std::size_t i = 0; i < new_records->symbols.size(); ++i)
    layer.symbols.get_mut(first_symbol + i) = std::move(new_records->symbols[i]);
  if (*new_location != *old_location) {
    layer.function_locations.get_mut_copy(*function) = *new_location;
    layer.symbol_locations.get_mut_copy(symbol) = *new_location;
  }
  layer.workspace_global_sites.replace(name)->front() = *new_site;
  if (new_marked != old_marked) {
    if (new_marked) layer.marked_functions.insert(*function);
    else layer.marked_functions.erase(*function);
  }
  if (new_untyped != old_untyped) {
    if (new_untyped) layer.untyped_param_functions.insert(*function);
    else layer.untyped_param_functions.erase(*function);
  }
  if ((new_marked || new_untyped) != (old_marked || old_untyped))
    resign_mark_in_file(layer.marked_functions_by_file, old_location->path, *function, new_marked || new_untyped);
  return copied;
}

}  // namespace orvane::engine::pre_globals::workspace
