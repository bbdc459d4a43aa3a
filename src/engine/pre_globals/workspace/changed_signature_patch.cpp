// Replacing one workspace global function's signature in a copy of a finished layer.
#include "engine/pre_globals/workspace/changed_signature_patch.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pre_globals/annotation_predicates.hpp"
#include "engine/pre_globals/function_records.hpp"
#include "engine/pre_globals/global_symbol_passes.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/signature_helpers.hpp"
#include "engine/pre_globals/workspace/dropped_function_ids.hpp"
#include "engine/pre_globals/workspace/function_id_index.hpp"
#include "engine/pre_globals/workspace/layer_copy.hpp"
#include "engine/pre_globals/workspace/layer_name_checks.hpp"
#include "engine/pre_globals/workspace/moved_records_patch.hpp"
#include "engine/pre_globals/workspace/shifted_symbol_ids.hpp"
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

// The records are global functions, or members of one table path, of one name that differ
// only in their parameters, their results and what follows from them (the guard inferred from
// the body among it); nothing they carry besides makes a class producer, an overload or a
// generic.
bool resign_records_differ_in_signature_only(const annotations::ExternalGlobal& before,
                                             const annotations::ExternalGlobal& after) {
  const bool functions = before.kind.as<resign_kinds::Function>() && after.kind.as<resign_kinds::Function>();
  const bool members = before.kind.as<resign_kinds::Method>() && after.kind.as<resign_kinds::Method>();
  if (!functions && !members) return false;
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

// How the build declares the function: a global one, or a member of the owner table (with an
// implicit `self` first when written with `:`).
struct ResignOwner {
  bool is_method = false;
  std::optional<std::string_view> owner_class;
};

// The function `global` makes, built aside and moved to the ids the layer gave the old one;
// none when the build appends anything but one scope, its symbols and the function, or reads
// an id these records do not carry.
std::optional<ResignedRecords> resign_records_at(const model::PreResolvedGlobals& layer,
                                                 const annotations::ExternalGlobal& global, FunctionIndex function,
                                                 ScopeIndex scope, std::uint64_t first_symbol,
                                                 const ResignOwner& owner = {}) {
  Scopes scopes;
  Symbols symbols;
  Functions functions;
  Tables tables;
  Exprs exprs;
  StoreBuildView view(scopes, symbols, functions, tables, exprs, layer.classes, layer.aliases,
                      layer.parameterized_aliases);
  const DeclaredSignature signature =
      declared_signature_of_global(global, owner.is_method, owner.owner_class, {}, EMPTY_DEF_NODE);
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
  (void)push_function_scope(placed, signature.params.size() + (owner.is_method ? 1 : 0) + signature.returns.size());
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

// The layer's marks of the function as the build sets them for `global`: marked when some
// return gives a value, untyped-parameter when a parameter has no type (always, for a method
// of a call result's field), and in its file's list with either.
struct ResignMarks {
  bool marked = false;
  bool untyped = false;
};

ResignMarks resign_marks_of(const annotations::ExternalGlobal& global, bool always_untyped) {
  return ResignMarks{global.some_return_has_value, always_untyped || has_untyped_param(global)};
}

// The layer holds the old record's marks, and none a re-sign cannot redo (arity, matched).
bool resign_marks_held(const model::PreResolvedGlobals& layer, FunctionIndex function, const std::string& path,
                       const ResignMarks& marks) {
  return layer.marked_functions.contains(function) == marks.marked &&
         layer.untyped_param_functions.contains(function) == marks.untyped &&
         resign_file_marks(layer.marked_functions_by_file, path, function) == (marks.marked || marks.untyped) &&
         !layer.arity_mismatch_functions.contains(function) && !layer.matched_functions.contains(function);
}

// The new record's function, scope and symbols in place of the old ones, at the same ids. With
// another number of symbols than the old record's `old_symbols`, every later symbol id of the
// layer moves by the difference first (passing over the records `index` still reads as
// reaching none); false when that shift is refused.
bool resign_install_records(const model::PreResolvedGlobals& stub_store, model::PreResolvedGlobals& layer,
                            ResignedRecords&& records, FunctionIndex function, ScopeIndex scope,
                            std::uint64_t first_symbol, std::size_t old_symbols, RecordMoves* moves,
                            const FunctionIdIndex* index) {
  if (records.symbols.size() != old_symbols) {
    SymbolIdShift shift{first_symbol, first_symbol + old_symbols, std::move(records.symbols)};
    records.symbols.clear();
    if (!shift_layer_symbol_ids(stub_store, layer, std::move(shift), function, scope, moves, index)) return false;
  }
  layer.functions.get_mut(function.position()) = std::move(records.function);
  layer.scopes.get_mut(scope.position()) = std::move(records.scope);
  for (std::size_t i = 0; i < records.symbols.size(); ++i)
    layer.symbols.get_mut(first_symbol + i) = std::move(records.symbols[i]);
  return true;
}

void resign_set_marks(model::PreResolvedGlobals& layer, FunctionIndex function, const std::string& path,
                      const ResignMarks& old_marks, const ResignMarks& new_marks) {
  if (new_marks.marked != old_marks.marked) {
    if (new_marks.marked) layer.marked_functions.insert(function);
    else layer.marked_functions.erase(function);
  }
  if (new_marks.untyped != old_marks.untyped) {
    if (new_marks.untyped) layer.untyped_param_functions.insert(function);
    else layer.untyped_param_functions.erase(function);
  }
  if ((new_marks.marked || new_marks.untyped) != (old_marks.marked || old_marks.untyped))
    resign_mark_in_file(layer.marked_functions_by_file, path, function, new_marks.marked || new_marks.untyped);
}

// A global function's records in the layer: the name's workspace symbol holding one function,
// its scope, and its parameter and return-slot symbols from `first_symbol` up to the global.
struct WorkspaceFunctionSpan {
  SymbolIndex symbol;
  FunctionIndex function;
  ScopeIndex scope;
  std::uint64_t first_symbol = 0;
};

std::optional<WorkspaceFunctionSpan> workspace_function_span(const model::PreResolvedGlobals& stub_store,
                                                             const model::PreResolvedGlobals& layer,
                                                             std::string_view name) {
  const std::optional<BoundFunction> bound = layer_bound_function(stub_store, layer, name);
  if (!bound) return std::nullopt;
  const model::Function& held = layer.functions.get(bound->function.position());
  const ScopeIndex scope = held.scope;
  if (!scope.is_global() || scope.position() < stub_store.scopes.len() || scope.position() >= layer.scopes.len())
    return std::nullopt;
  const std::uint64_t first_symbol = !held.args.empty()   ? held.args.front().position()
                                     : !held.rets.empty() ? held.rets.front().position()
                                                          : bound->symbol.position();
  if (first_symbol < stub_store.symbols.len() ||
      first_symbol + held.args.size() + held.rets.size() != bound->symbol.position())
    return std::nullopt;
  return WorkspaceFunctionSpan{bound->symbol, bound->function, scope, first_symbol};
}

// The one workspace function of the file located at `location`; none when no function or more
// than one is (a declaration published under several owners may share one, or make several).
std::optional<FunctionIndex> resign_function_located_at(const model::PreResolvedGlobals& stub_store,
                                                        const model::PreResolvedGlobals& layer,
                                                        const core::ExternalLocation& location) {
  const auto file = layer.file_function_ids->find(location.path);
  if (file == layer.file_function_ids->end()) return std::nullopt;
  std::optional<FunctionIndex> found;
  for (FunctionIndex id : file->second) {
    const core::ExternalLocation* at = layer.function_locations.get(id);
    if (!at || *at != location) continue;
    if (found) return std::nullopt;
    found = id;
  }
  if (!found || !found->is_global() || found->position() < stub_store.functions.len() ||
      found->position() >= layer.functions.len())
    return std::nullopt;
  return found;
}

// The field `member` of the table holds the function itself, as the member's declaration put
// it there.
bool resign_field_holds(const model::PreResolvedGlobals& layer, TableIndex table, std::string_view member,
                        FunctionIndex function) {
  const model::FieldInfo* field = layer.tables.get(table.position()).fields.find(member);
  if (!field || !field->value_expr.is_global() || field->value_expr.position() >= layer.exprs.len()) return false;
  const auto* literal = layer.exprs.get(field->value_expr.position()).as<model::Expr::FunctionLiteral>();
  return literal && literal->function == function;
}

// The layer keeps the old declaration's place as the function's location and the owner field's
// alone: no other field or symbol was given it (a copy of the field into another table would
// keep it unmoved).
bool resign_member_place_single(const model::PreResolvedGlobals& layer, TableIndex table, std::string_view member,
                                const core::ExternalLocation& field_at) {
  bool single = true;
  std::size_t held = 0;
  layer.field_locations.for_each([&](TableIndex id, const model::StringMap<core::ExternalLocation>& fields) {
    for (const auto& [name, location] : fields) {
      if (location.start != field_at.start || location.end != field_at.end || location != field_at) continue;
      if (id != table || name != member) single = false;
      ++held;
    }
  });
  if (!single || held != 1) return false;
  layer.symbol_locations.for_each([&](SymbolIndex, const core::ExternalLocation& location) {
    if (location.start == field_at.start && location.end == field_at.end && location.path == field_at.path)
      single = false;
  });
  return single;
}

}  // namespace

std::optional<model::PreResolvedGlobals> resign_workspace_method(const model::PreResolvedGlobals& stub_store,
                                                                 const model::PreResolvedGlobals& previous,
                                                                 const annotations::ExternalGlobal& before,
                                                                 const annotations::ExternalGlobal& after,
                                                                 const std::function<bool()>& others_declare,
                                                                 RecordMoves* moves, const FunctionIdIndex* index) {
  const auto* method = before.kind.as<resign_kinds::Method>();
  if (!method || !resign_records_differ_in_signature_only(before, after)) return std::nullopt;
  // An unannotated member is placed after every other, a meta-file one before: either order
  // gives other ids. An explicit `self` or a redefinition is left to a full build.
  if (!has_meaningful_annotations(before) || !has_meaningful_annotations(after) || before.meta_file ||
      before.may_redefine || before.working().self_param)
    return std::nullopt;
  if (!resign_types_convert_alike(before, after)) return std::nullopt;
  const std::optional<core::ExternalLocation> old_location = symbol_declaration_location(before);
  const std::optional<core::ExternalLocation> new_location = symbol_declaration_location(after);
  const std::optional<core::ExternalLocation> old_field_at = declaration_location(before);
  const std::optional<core::ExternalLocation> new_field_at = declaration_location(after);
  if (!old_location || !new_location || !old_field_at || !new_field_at || old_location->path != new_location->path ||
      (before.decl_start == 0 && before.decl_end == 0) || (after.decl_start == 0 && after.decl_end == 0))
    return std::nullopt;

  // The member's function: the one at the declaration's place, owned by the member's field.
  const std::optional<FunctionIndex> function = resign_function_located_at(stub_store, previous, *old_location);
  if (!function) return std::nullopt;
  const auto owner = previous.function_owners->find(*function);
  if (owner == previous.function_owners->end() || owner->second.member != method->name) return std::nullopt;
  const TableIndex table = owner->second.table;
  if (!table.is_global() || table.position() >= previous.tables.len()) return std::nullopt;
  const model::TableInfo& owner_table = previous.tables.get(table.position());
  if (!owner_table.generic_params.empty() || !resign_field_holds(previous, table, method->name, *function))
    return std::nullopt;
  const model::StringMap<core::ExternalLocation>* fields = previous.field_locations.get(table);
  if (!fields) return std::nullopt;
  const auto field_at = fields->find(method->name);
  if (field_at == fields->end() || field_at->second != *old_field_at) return std::nullopt;
  if (previous.workspace_function_sites.contains(*function)) return std::nullopt;

  const model::Function& held = previous.functions.get(function->position());
  const ScopeIndex scope = held.scope;
  if (!scope.is_global() || scope.position() < stub_store.scopes.len() || scope.position() >= previous.scopes.len())
    return std::nullopt;
  const std::uint64_t first_symbol = !held.args.empty()   ? held.args.front().position()
                                     : !held.rets.empty() ? held.rets.front().position()
                                                          : stub_store.symbols.len();
  if (first_symbol < stub_store.symbols.len() ||
      first_symbol + held.args.size() + held.rets.size() > previous.symbols.len())
    return std::nullopt;

  const ResignOwner declared{method->is_method, owner_table.name};
  std::optional<ResignedRecords> old_records =
      resign_records_at(previous, before, *function, scope, first_symbol, declared);
  std::optional<ResignedRecords> new_records =
      resign_records_at(previous, after, *function, scope, first_symbol, declared);
  // Another number of symbols moves every later one: only from a known first symbol.
  if (!old_records || !new_records ||
      (new_records->symbols.size() != old_records->symbols.size() && old_records->symbols.empty()))
    return std::nullopt;
  // What the build sets after making the function, from the member's name and owner alone: the
  // constructor mark and the type of an implicit `self` (the owner table, or none for a method
  // of a call result's field, which is always marked untyped).
  bool always_untyped = false;
  for (ResignedRecords* records : {&*old_records, &*new_records}) records->function.constructor = held.constructor;
  if (method->is_method) {
    const model::Symbol& self = previous.symbols.get(first_symbol);
    if (self.versions.empty() || old_records->symbols.front().versions.empty()) return std::nullopt;
    always_untyped = !self.versions.front().resolved;
    for (ResignedRecords* records : {&*old_records, &*new_records})
      records->symbols.front().versions.front().resolved = self.versions.front().resolved;
  }
  if (!resign_records_held(previous, *old_records, *function, scope, first_symbol)) return std::nullopt;
  if (!resign_member_place_single(previous, table, method->name, *old_field_at)) return std::nullopt;

  const ResignMarks old_marks = resign_marks_of(before, always_untyped);
  const ResignMarks new_marks = resign_marks_of(after, always_untyped);
  if (!resign_marks_held(previous, *function, old_location->path, old_marks)) return std::nullopt;

  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(previous, others_declare);
  if (!copied) return std::nullopt;
  model::PreResolvedGlobals& layer = *copied;
  if (!resign_install_records(stub_store, layer, std::move(*new_records), *function, scope, first_symbol,
                              old_records->symbols.size(), moves, index))
    return std::nullopt;
  if (*new_location != *old_location) layer.function_locations.get_mut_copy(*function) = *new_location;
  if (*new_field_at != *old_field_at)
    layer.field_locations.get_mut_copy(table).find(method->name)->second = *new_field_at;
  resign_set_marks(layer, *function, old_location->path, old_marks, new_marks);
  return copied;
}

namespace {

// What a global function's re-sign writes, found by reading the layer alone.
struct ResignFunctionPlan {
  ResignedRecords records;
  FunctionIndex function;
  ScopeIndex scope;
  std::uint64_t first_symbol = 0;
  std::size_t old_symbols = 0;
  // The global's symbol once the later ids moved by the difference of symbols.
  SymbolIndex moved_symbol;
  core::ExternalLocation old_location;
  core::ExternalLocation new_location;
  core::ExternalLocation new_site;
  ResignMarks old_marks;
  ResignMarks new_marks;
};

std::optional<ResignFunctionPlan> resign_function_plan(const model::PreResolvedGlobals& stub_store,
                                                       const model::PreResolvedGlobals& previous,
                                                       const annotations::ExternalGlobal& before,
                                                       const annotations::ExternalGlobal& after) {
  if (!before.kind.as<resign_kinds::Function>() || !resign_records_differ_in_signature_only(before, after))
    return std::nullopt;
  if (!resign_types_convert_alike(before, after)) return std::nullopt;
  const std::string& name = before.name;
  if (stub_store_knows_name(stub_store, name) || layer_keys_name(previous, name)) return std::nullopt;

  // The name is a workspace symbol holding one function, declared at this record only.
  const std::optional<WorkspaceFunctionSpan> span = workspace_function_span(stub_store, previous, name);
  if (!span) return std::nullopt;
  const SymbolIndex symbol = span->symbol;
  const FunctionIndex function = span->function;
  const ScopeIndex scope = span->scope;
  const std::uint64_t first_symbol = span->first_symbol;

  // The layer holds exactly what the old record makes, so the new record's records replace
  // them from the same first symbol on.
  const std::optional<ResignedRecords> old_records = resign_records_at(previous, before, function, scope, first_symbol);
  if (!old_records || !resign_records_held(previous, *old_records, function, scope, first_symbol))
    return std::nullopt;
  std::optional<ResignedRecords> new_records = resign_records_at(previous, after, function, scope, first_symbol);
  if (!new_records) return std::nullopt;
  // Another number of symbols moves the global's and every later one by the difference.
  const std::int64_t symbol_delta = static_cast<std::int64_t>(new_records->symbols.size()) -
                                    static_cast<std::int64_t>(old_records->symbols.size());

  // The locations, site and marks the layer holds are the old record's.
  const std::optional<core::ExternalLocation> old_location = symbol_declaration_location(before);
  const std::optional<core::ExternalLocation> new_location = symbol_declaration_location(after);
  if (!old_location || !new_location || old_location->path != new_location->path) return std::nullopt;
  const core::ExternalLocation* function_at = previous.function_locations.get(function);
  const core::ExternalLocation* symbol_at = previous.symbol_locations.get(symbol);
  if (!function_at || *function_at != *old_location || !symbol_at || *symbol_at != *old_location) return std::nullopt;
  const std::optional<core::ExternalLocation> old_site = global_definition_site(before);
  const std::optional<core::ExternalLocation> new_site = global_definition_site(after);
  if (!old_site || !new_site || !layer_single_global_site_is(previous, name, *old_site)) return std::nullopt;
  const ResignMarks old_marks = resign_marks_of(before, false);
  const ResignMarks new_marks = resign_marks_of(after, false);
  if (!resign_marks_held(previous, function, old_location->path, old_marks)) return std::nullopt;
  return ResignFunctionPlan{
      std::move(*new_records),
      function,
      scope,
      first_symbol,
      old_records->symbols.size(),
      SymbolIndex::global(static_cast<std::uint64_t>(static_cast<std::int64_t>(symbol.position()) + symbol_delta)),
      *old_location,
      *new_location,
      *new_site,
      old_marks,
      new_marks};
}

bool resign_function_install(const model::PreResolvedGlobals& stub_store, model::PreResolvedGlobals& layer,
                             const std::string& name, ResignFunctionPlan&& plan, RecordMoves* moves,
                             const FunctionIdIndex* index) {
  if (!resign_install_records(stub_store, layer, std::move(plan.records), plan.function, plan.scope, plan.first_symbol,
                              plan.old_symbols, moves, index))
    return false;
  if (plan.new_location != plan.old_location) {
    layer.function_locations.get_mut_copy(plan.function) = plan.new_location;
    layer.symbol_locations.get_mut_copy(plan.moved_symbol) = plan.new_location;
  }
  layer.workspace_global_sites.replace(name)->front() = plan.new_site;
  resign_set_marks(layer, plan.function, plan.old_location.path, plan.old_marks, plan.new_marks);
  return true;
}

// A global function whose record makes no class producer, overload or generic.
bool resign_plain_function_record(const annotations::ExternalGlobal& record) {
  if (!record.kind.as<resign_kinds::Function>() || record.name.empty() || record.is_relevant_to_index()) return false;
  const annotations::RareGlobalFacts& rare = record.rare();
  return rare.generics.empty() && rare.overloads.empty() && !rare.defclass && !rare.builds_field;
}

// What a global function's removal takes out, found by reading the layer alone.
struct ResignRemovalPlan {
  SymbolIndex symbol;
  FunctionIndex function;
  ScopeIndex scope;
  std::uint64_t first_symbol = 0;
  ExprId literal;
};

// The one literal of `function` among the layer's own expressions: none when there is none or
// more than one. With `index` (of some layer before), the walk passes over the expressions it
// read as holding no function id that high, instead of reading each one.
std::optional<ExprId> own_function_literal(const model::PreResolvedGlobals& stub_store,
                                           const model::PreResolvedGlobals& layer, FunctionIndex function,
                                           const FunctionIdIndex* index) {
  std::optional<ExprId> literal;
  auto holds = [&](std::uint64_t i) {
    const auto* held = layer.exprs.get(i).as<model::Expr::FunctionLiteral>();
    if (!held || held->function != function) return true;
    if (literal) return false;
    literal = ExprId::global(i);
    return true;
  };
  const std::uint64_t end = layer.exprs.len();
  if (index && index->exprs.applies(stub_store.exprs.len(), end)) {
    const std::uint64_t position = function.position();
    const auto passes = [&](const FunctionIdReach& reach) { return reach.function <= position; };
    if (!for_each_reaching(layer.exprs, end, index->exprs, passes, holds, holds)) return std::nullopt;
    return literal;
  }
  for (std::uint64_t i = stub_store.exprs.len(); i < end; ++i) {
    if (!holds(i)) return std::nullopt;
  }
  return literal;
}

std::optional<ResignRemovalPlan> resign_removal_plan(const model::PreResolvedGlobals& stub_store,
                                        const model::PreResolvedGlobals& previous,
                                        const annotations::ExternalGlobal& removed,
                                        const FunctionIdIndex* index) {
  if (!resign_plain_function_record(removed) || !resign_types_convert_alike(removed, removed)) return std::nullopt;
  const std::string& name = removed.name;
  if (stub_store_knows_name(stub_store, name) || layer_keys_name(previous, name)) return std::nullopt;

  // The name is a workspace symbol holding one function, declared at this record only.
  const std::optional<WorkspaceFunctionSpan> span = workspace_function_span(stub_store, previous, name);
  if (!span) return std::nullopt;
  const std::optional<ResignedRecords> records =
      resign_records_at(previous, removed, span->function, span->scope, span->first_symbol);
  if (!records || !resign_records_held(previous, *records, span->function, span->scope, span->first_symbol))
    return std::nullopt;

  const std::optional<core::ExternalLocation> location = symbol_declaration_location(removed);
  if (!location) return std::nullopt;
  const core::ExternalLocation* function_at = previous.function_locations.get(span->function);
  const core::ExternalLocation* symbol_at = previous.symbol_locations.get(span->symbol);
  if (!function_at || *function_at != *location || !symbol_at || *symbol_at != *location) return std::nullopt;
  const std::optional<core::ExternalLocation> site = global_definition_site(removed);
  if (!site || !layer_single_global_site_is(previous, name, *site)) return std::nullopt;
  if (!resign_marks_held(previous, span->function, location->path, resign_marks_of(removed, false)))
    return std::nullopt;

  // The literal the build pushes beside the function, held by no other record.
  const std::optional<ExprId> literal = own_function_literal(stub_store, previous, span->function, index);
  if (!literal) return std::nullopt;
  return ResignRemovalPlan{span->symbol, span->function, span->scope, span->first_symbol, *literal};
}

bool resign_removal_apply(const model::PreResolvedGlobals& stub_store, model::PreResolvedGlobals& layer,
                          const std::string& name, const ResignRemovalPlan& plan, RecordMoves* moves,
                          const FunctionIdIndex* index) {
  // The global and its keys go first, so that no record holds a dropped symbol id.
  layer.scope0_symbols.erase(layer.scope0_symbols.find(model::SymbolNameRef::name(name)));
  layer.workspace_global_sites.write().erase(name);
  // The shift writes every symbol from the removed ones' place on, within the drop.
  return drop_layer_function(stub_store, layer, plan.function, plan.scope, plan.literal, moves, index,
                             plan.first_symbol, [&] {
                               SymbolIdShift shift{plan.first_symbol, plan.symbol.position() + 1, {}, plan.symbol};
                               return shift_layer_symbol_ids(stub_store, layer, std::move(shift), plan.function,
                                                             plan.scope, moves, index);
                             });
}

// The global symbol the build pushes for a function's name, holding the function.
model::Symbol resign_global_symbol(const std::string& name, FunctionIndex function) {
  model::Symbol symbol;
  symbol.name = model::SymbolName::name(name);
  model::SymbolVersion& version = symbol.versions.emplace_back();
  version.def = EMPTY_DEF_NODE;
  version.resolved = core::ValueType::function(function);
  return symbol;
}

// What a global function's addition puts in, found by reading the layer alone.
struct ResignAdditionPlan {
  ResignedRecords records;
  FunctionIndex function;
  ScopeIndex scope;
  std::uint64_t first_symbol = 0;
  ExprId literal;
  core::ExternalLocation location;
  core::ExternalLocation site;
  ResignMarks marks;
};

// The build makes one function after another for the workspace's global functions, each one's
// scope, symbols, function, literal and global symbol next to the one before: the added one's
// take the places just past its neighbour's (`neighbour_first`) or those the neighbour held,
// the neighbour's and every later id moving up.
std::optional<ResignAdditionPlan> resign_addition_plan(const model::PreResolvedGlobals& stub_store,
                                                       const model::PreResolvedGlobals& previous,
                                                       const annotations::ExternalGlobal& added,
                                                       const annotations::ExternalGlobal& neighbour,
                                                       bool neighbour_first, const FunctionIdIndex* index) {
  if (!resign_plain_function_record(added) || added.name == neighbour.name) return std::nullopt;
  // Built-in types alone: a class or alias name converts as the layer has it only when some
  // record of the layer is known to have converted it so.
  bool plain = true;
  resign_each_type(added, [&](const annotations::AnnotationType& type, bool) { plain = plain && resign_plain_type(type); });
  const annotations::WorkingGlobalFacts& facts = added.working();
  if (!plain || facts.init_call_offset || !facts.further_call_offsets.empty() || !facts.table_fields.empty() ||
      facts.owner_label || facts.value_source_label || facts.constructor_name)
    return std::nullopt;
  const std::string& name = added.name;
  if (stub_store_knows_name(stub_store, name) || layer_keys_name(previous, name) ||
      !layer_global_name_free(previous, name))
    return std::nullopt;

  // The neighbour's records are exactly what it makes, its global symbol as the build pushes it.
  const std::optional<ResignRemovalPlan> next_to = resign_removal_plan(stub_store, previous, neighbour, index);
  if (!next_to || !(previous.symbols.get(next_to->symbol.position()) ==
                    resign_global_symbol(neighbour.name, next_to->function)))
    return std::nullopt;
  const std::uint64_t step = neighbour_first ? 1 : 0;
  const FunctionIndex function = FunctionIndex::global(next_to->function.position() + step);
  const ScopeIndex scope = ScopeIndex::global(next_to->scope.position() + step);
  const ExprId literal = ExprId::global(next_to->literal.position() + step);
  const std::uint64_t first_symbol = neighbour_first ? next_to->symbol.position() + 1 : next_to->first_symbol;
  std::optional<ResignedRecords> records = resign_records_at(previous, added, function, scope, first_symbol);
  if (!records) return std::nullopt;
  const std::optional<core::ExternalLocation> location = symbol_declaration_location(added);
  const std::optional<core::ExternalLocation> site = global_definition_site(added);
  if (!location || !site) return std::nullopt;
  return ResignAdditionPlan{std::move(*records), function,  scope, first_symbol, literal,
                            *location,           *site,     resign_marks_of(added, false)};
}

bool resign_addition_apply(const model::PreResolvedGlobals& stub_store, model::PreResolvedGlobals& layer,
                           const std::string& name, ResignAdditionPlan&& plan, RecordMoves* moves,
                           const FunctionIdIndex* index) {
  // The function, scope and literal first: the symbols put in after them hold the new function
  // id, which the function walk would move.
  InsertedFunction inserted{std::move(plan.records.function), std::move(plan.records.scope),
                            model::Expr(model::Expr::FunctionLiteral{plan.function})};
  std::vector<model::Symbol> symbols = std::move(plan.records.symbols);
  const SymbolIndex global = SymbolIndex::global(plan.first_symbol + symbols.size());
  symbols.push_back(resign_global_symbol(name, plan.function));
  if (!insert_layer_function(stub_store, layer, plan.function, plan.scope, plan.literal, std::move(inserted), moves,
                             index, [&] {
                               SymbolIdShift shift{plan.first_symbol, plan.first_symbol, std::move(symbols),
                                                   std::nullopt};
                               return shift_layer_symbol_ids(stub_store, layer, std::move(shift), plan.function,
                                                             plan.scope, moves, index);
                             }))
    return false;
  layer.scope0_symbols.emplace(model::SymbolName::name(name), global);
  layer.function_locations.get_mut_copy(plan.function) = plan.location;
  layer.symbol_locations.get_mut_copy(global) = plan.location;
  layer.workspace_global_sites.write()[name].push_back(plan.site);
  const std::string& path = plan.location.path;
  std::vector<FunctionIndex>& listed = layer.file_function_ids.write()[path];
  listed.insert(std::lower_bound(listed.begin(), listed.end(), plan.function), plan.function);
  resign_set_marks(layer, plan.function, path, ResignMarks{}, plan.marks);
  return true;
}

// The record as it reads once the file's positions at or after `from` moved by `delta`: a
// plain function carries its declaration and name ranges alone.
std::optional<annotations::ExternalGlobal> resign_record_moved(const annotations::ExternalGlobal& record,
                                                               syntax::TextSize from, std::int64_t delta) {
  const annotations::WorkingGlobalFacts& facts = record.working();
  if (facts.init_call_offset || !facts.further_call_offsets.empty() || !facts.table_fields.empty())
    return std::nullopt;
  annotations::ExternalGlobal moved = record;
  for (syntax::TextSize* offset : {&moved.decl_start, &moved.decl_end, &moved.name_start, &moved.name_end}) {
    if (*offset < from) return std::nullopt;
    const std::int64_t at = static_cast<std::int64_t>(*offset) + delta;
    if (at < 0 || at > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
    *offset = static_cast<syntax::TextSize>(at);
  }
  return moved;
}

}  // namespace

std::optional<model::PreResolvedGlobals> resign_workspace_function(const model::PreResolvedGlobals& stub_store,
                                                                   const model::PreResolvedGlobals& previous,
                                                                   const annotations::ExternalGlobal& before,
                                                                   const annotations::ExternalGlobal& after,
                                                                   const std::function<bool()>& others_mention,
                                                                   RecordMoves* moves, const FunctionIdIndex* index) {
  std::optional<ResignFunctionPlan> plan = resign_function_plan(stub_store, previous, before, after);
  if (!plan) return std::nullopt;
  // The caller's test runs beside the copy, which is dropped when the test finds a mention.
  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(previous, others_mention);
  if (!copied || !resign_function_install(stub_store, *copied, before.name, std::move(*plan), moves, index))
    return std::nullopt;
  return copied;
}

std::optional<model::PreResolvedGlobals> remove_workspace_function(const model::PreResolvedGlobals& stub_store,
                                                                   const model::PreResolvedGlobals& previous,
                                                                   const annotations::ExternalGlobal& removed,
                                                                   const std::function<bool()>& others_mention,
                                                                   RecordMoves* moves, const FunctionIdIndex* index) {
  const std::optional<ResignRemovalPlan> plan = resign_removal_plan(stub_store, previous, removed, index);
  if (!plan) return std::nullopt;
  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(previous, others_mention);
  if (!copied || !resign_removal_apply(stub_store, *copied, removed.name, *plan, moves, index)) return std::nullopt;
  return copied;
}

std::optional<model::PreResolvedGlobals> remove_and_resign_workspace_functions(
    const model::PreResolvedGlobals& stub_store, const model::PreResolvedGlobals& previous,
    const annotations::ExternalGlobal& removed, const annotations::ExternalGlobal& before,
    const annotations::ExternalGlobal& after, const std::function<bool()>& others_mention, RecordMoves* moves,
    const FunctionIdIndex* index) {
  if (removed.name == before.name) return std::nullopt;
  std::optional<annotations::ExternalGlobal> moved_before;
  if (moves) {
    moved_before = resign_record_moved(before, moves->from, moves->delta);
    if (!moved_before) return std::nullopt;
  }
  const std::optional<ResignRemovalPlan> removal = resign_removal_plan(stub_store, previous, removed, index);
  if (!removal) return std::nullopt;
  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(previous, others_mention);
  if (!copied || !resign_removal_apply(stub_store, *copied, removed.name, *removal, moves, index)) return std::nullopt;
  model::PreResolvedGlobals& layer = *copied;
  // The moved layer is the old function's build at its new place: the re-sign reads it as the
  // layer before, and writes it in place.
  if (moves && !apply_record_moves(layer, *moves)) return std::nullopt;
  std::optional<ResignFunctionPlan> resign =
      resign_function_plan(stub_store, layer, moved_before ? *moved_before : before, after);
  // The removal copied the blocks it renumbered: the index still passes over those before it.
  if (!resign || !resign_function_install(stub_store, layer, before.name, std::move(*resign), nullptr, index))
    return std::nullopt;
  return copied;
}

std::optional<model::PreResolvedGlobals> add_workspace_function(const model::PreResolvedGlobals& stub_store,
                                                                const model::PreResolvedGlobals& previous,
                                                                const annotations::ExternalGlobal& added,
                                                                const annotations::ExternalGlobal& neighbour,
                                                                bool neighbour_first,
                                                                const std::function<bool()>& others_mention,
                                                                RecordMoves* moves, const FunctionIdIndex* index) {
  std::optional<ResignAdditionPlan> plan = resign_addition_plan(stub_store, previous, added, neighbour, neighbour_first, index);
  if (!plan) return std::nullopt;
  std::optional<model::PreResolvedGlobals> copied = copy_layer_unless(previous, others_mention);
  if (!copied || !resign_addition_apply(stub_store, *copied, added.name, std::move(*plan), moves, index)) return std::nullopt;
  return copied;
}

}  // namespace orvane::engine::pre_globals::workspace
