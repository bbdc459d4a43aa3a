// The cross-file lookups of globals. Answers land in the file's overlay copies of shared
// symbols and functions; the store itself is never written. Copies are taken from the file's
// current view, so two writes to one record (a repeated parameter symbol) both survive.
#include "engine/analysis/deferred/global_lookups.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/export_types.hpp"
#include "engine/analysis/deferred/lookup_operations.hpp"
#include "engine/analysis/deferred/on_demand_analysis.hpp"
#include "engine/analysis/deferred/record_operations.hpp"
#include "engine/analysis/deferred/resolvers.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/type_folding.hpp"
#include "engine/analysis/deferred/writer_answers.hpp"
#include "engine/analysis/deferred/writer_type_combination.hpp"
#include "engine/analysis/resolve_call/own_parameters.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

namespace {

using model::FunctionIndex;
using model::SymbolIndex;

// Writer paths a resolver consulted, with the store's tag for a path it lists (else 0).
void note_lookup_dependencies(AnalysisContext& ctx, const core::PathSet& paths, const std::vector<model::WriterEntry>* listed) {
  for (const std::string& path : paths) {
    std::uint8_t tag = 0;
    if (listed) {
      // Paths are compared as path keys, not as plain strings, so the tag is found for any
      // spelling that path_key_equal accepts.
      auto it = std::find_if(listed->begin(), listed->end(),
                             [&](const model::WriterEntry& w) { return core::path_key_equal(w.path, path); });
      if (it != listed->end()) tag = it->tag;
    }
    ctx.resolve.dependency_files.insert(DependencyFile{path, tag});
  }
}

// The version of parameter symbol `args[position]` that this position fills: a symbol named
// earlier in the list owns one version per earlier occurrence.
std::size_t shared_parameter_version(const std::vector<SymbolIndex>& args, std::size_t position) {
  // For args a, b, a the positions 0, 1, 2 give versions 0, 0, 1: the second a must not overwrite
  // the type of the first.
  return static_cast<std::size_t>(std::count(args.begin(), args.begin() + position, args[position]));
}

// The annotation list may be shorter than the parameter list; positions past its end count as
// unannotated.
bool shared_parameter_unannotated(const model::Function& function, std::size_t position) {
  return position >= function.param_annotations.size() || function.param_annotations[position].is_simple("");
}

// A table type that names a concrete table record, as opposed to a bare table.
bool holds_record_table(const std::optional<core::ValueType>& type) {
  return type && type->kind() == core::TypeKind::Table && type->table_index().has_value();
}

// Changes the newest version and leaves earlier ones as they are. A symbol without versions has no
// slot for the type, so no copy is made.
void store_global_last_version(AnalysisContext& ctx, SymbolIndex symbol, core::ValueType type) {
  model::Symbol copy = ctx.symbol(symbol);
  if (copy.versions.empty()) return;
  copy.versions.back().resolved = std::move(type);
  ctx.shared_symbol_copies.insert_or_assign(symbol, std::move(copy));
}

// Version k of the shared parameter symbol at `position` gets `type`; nothing when the
// symbol has no such version.
void store_shared_parameter(AnalysisContext& ctx, const std::vector<SymbolIndex>& args, std::size_t position,
                     core::ValueType type) {
  const SymbolIndex symbol = args[position];
  // The file's own symbols are not shared and must not enter the overlay.
  if (!symbol.is_global()) return;
  const std::size_t k = shared_parameter_version(args, position);
  model::Symbol copy = ctx.symbol(symbol);
  if (copy.versions.size() <= k) return;
  copy.versions[k].resolved = std::move(type);
  ctx.shared_symbol_copies.insert_or_assign(symbol, std::move(copy));
}

}  // namespace

// Fills in what the writer file knows about a shared function: parameter types for functions with
// untyped parameters, and also returns and overloads for marked ones.
void deferred_global_function_signature(AnalysisContext& ctx, std::uint64_t function) {
  const FunctionIndex id(function);
  if (!id.is_global()) return;
  // Marked as attempted before any answer is known, so a failed lookup is not repeated and a
  // nested request for the same function stops here.
  if (!ctx.deferred.attempted_functions.insert(id).second) return;
  if (!ctx.shared) return;
  const model::StoreRef held = ctx.shared;
  // Membership in marked_functions asks for the whole signature; the other set asks for parameters
  // and generics.
  const bool full = held->marked_functions.contains(id);
  if (!full && !held->untyped_param_functions.contains(id)) return;
  std::optional<HarvestedSignature> answer =
      platform::grow_stack([&] { return resolve_deferred_by_global_id(held, id); });
  if (!answer) return;
  if (const core::ExternalLocation* location = held->function_locations.get(id))
    ctx.resolve.dependency_files.insert(DependencyFile{location->path, 0});

  const std::vector<SymbolIndex> args = ctx.function(id).args;
  // The writer's list and the store's may differ in length, so the shorter one bounds the loop.
  // Positions without an answer keep their current type.
  for (std::size_t p = 0; p < answer->param_types.size() && p < args.size(); ++p) {
    if (answer->param_types[p]) store_shared_parameter(ctx, args, p, *answer->param_types[p]);
  }
  // What the writer only inferred stays a guess here too.
  for (const std::uint32_t p : answer->inferred_param_positions)
    if (p < args.size()) ctx.resolve.inferred_params.insert(args[p]);
  // With parameters alone to store, the function record is unchanged and needs no overlay copy.
  if (!full && answer->generic_names.empty()) return;

  model::Function copy = ctx.function(id);
  if (full) {
    copy.return_annotations = std::move(answer->return_annotations);
    copy.overloads = std::move(answer->overloads);
  }
  // Generics are appended to those already there, while returns and overloads are replaced. Both
  // lists grow in step, and the name is copied into the first before it is moved into the second;
  // the other way round the first would get a moved-from string.
  for (std::string& name : answer->generic_names) {
    copy.generics.push_back(model::GenericParam{name, std::nullopt});
    copy.generic_constraints_raw.push_back(model::GenericConstraintText{std::move(name), std::nullopt});
  }
  ctx.shared_function_copies.insert_or_assign(id, std::move(copy));
}

// A symbol with an overlay copy already has this file's view and is left alone, which also stops a
// second lookup after a stored answer.
void seed_deferred_global_type(AnalysisContext& ctx, SymbolIndex symbol) {
  if (!symbol.is_global() || ctx.shared_symbol_copies.contains(symbol) || !ctx.shared) return;
  const model::StoreRef held = ctx.shared;

  // Symbols with a deferred key are resolved by name and end here, with or without an answer; they
  // do not go on to the writer files below.
  if (held->deferred_global_keys.contains(symbol)) {
    std::optional<core::ValueType> answer =
        platform::grow_stack([&] { return resolve_deferred_by_global_name(held, symbol); });
    if (!answer) return;
    auto site = held->value_global_sites.find(symbol);
    if (site != held->value_global_sites.end())
      ctx.resolve.dependency_files.insert(DependencyFile{site->second.path, 0});
    auto table = held->symbol_name_ids.find(symbol);
    if (table != held->symbol_name_ids.end()) answer = intersect_with_global_table(*answer, table->second);
    store_global_last_version(ctx, symbol, std::move(*answer));
    return;
  }

  const std::optional<WriterEntry> entry = symbol_writer_entry(*held, symbol);
  if (!entry) return;
  // Inside a running deferred analysis a symbol that has a store table keeps it, and no writers
  // are asked.
  if (deferred_context_active() && symbol_store_table(*held, symbol)) return;
  const model::Symbol& shared = ctx.symbol(symbol);
  // Read before the resolver runs and used after it, to decide whether the answer may replace the
  // current type.
  const bool had_record = !shared.versions.empty() && holds_record_table(shared.versions.back().resolved);
  std::optional<std::string_view> root;
  if (ctx.current_path) root = *ctx.current_path;
  core::PathSet consulted;
  auto answer = platform::grow_stack(
      [&] { return resolve_deferred_by_key(held, *entry, 1, symbol.value(), root, std::nullopt, consulted); });
  // Noted before the answer is checked: the files were consulted even if they gave no type. The
  // at() call requires that symbol_writer_entry returns entries for listed symbols alone, as it
  // throws for others.
  note_lookup_dependencies(ctx, consulted, &held->deferred_global_writers.at(symbol));
  if (!answer) return;
  // Writer types are combined first, then bare tables give way to structured ones, and what
  // remains becomes one union.
  std::optional<core::ValueType> type = union_writer_types(
      drop_bare_tables_if_structured(combine_writer_types(std::move(*answer)), *held), false);
  if (!type) return;
  // A bare table says less than the table record already known, so such an answer does not replace
  // it.
  if (had_record && contains_bare_table(*type)) return;
  store_global_last_version(ctx, symbol, std::move(*type));
}

// Returns the type to the caller and does not store it, but the consulted files still become
// dependencies of this file.
std::optional<core::ValueType> deferred_expression_type(AnalysisContext& ctx, model::ExprId expr) {
  if (!ctx.shared || !ctx.current_path) return std::nullopt;
  const model::StoreRef held = ctx.shared;
  const std::optional<WriterEntry> entry = expr_writer_entry(*held, expr);
  if (!entry) return std::nullopt;
  core::PathSet consulted;
  std::optional<core::ValueType> type = deferred_writer_union(held, *entry, 0, expr.value(), *ctx.current_path, consulted);
  // An expression that is not in the writer records has no tags to look up, so its dependencies
  // get tag 0.
  auto listed = held->expr_writer_records.find(expr);
  note_lookup_dependencies(ctx, consulted, listed == held->expr_writer_records.end() ? nullptr : &listed->second);
  return type;
}

std::optional<core::ValueType> deferred_type_for_path_access(const AnalysisData& analysis, SymbolIndex symbol) {
  if (!analysis.shared || !analysis.current_path) return std::nullopt;
  const model::StoreRef held = analysis.shared;
  const std::optional<WriterEntry> entry = symbol_writer_entry(*held, symbol);
  if (!entry) return std::nullopt;
  // A query reads a finished analysis: what it consults is no dependency of that file.
  core::PathSet discarded;
  return deferred_writer_union(held, *entry, 1, symbol.value(), *analysis.current_path, discarded);
}

// Pairs a shared function with the file's own function whose definition starts at the same offset:
// a shared one located at 120 matches an own definition at 120. This holds as long as the store's
// offsets describe the text being analyzed; functions without a partner are left out.
model::IdMap<FunctionIndex, FunctionIndex> own_definitions_of_shared_functions(const AnalysisContext& ctx) {
  model::IdMap<FunctionIndex, FunctionIndex> out;
  if (!ctx.shared || !ctx.current_path) return out;
  auto listed = ctx.shared->file_function_ids.find(*ctx.current_path);
  if (listed == ctx.shared->file_function_ids.end()) return out;
  std::unordered_map<syntax::TextSize, FunctionIndex> by_offset;
  for (std::uint64_t i = 0; i < ctx.functions.size(); ++i) {
    const model::Function& function = ctx.functions[i];
    // Functions without a definition node have no usable offset. If two share an offset, the first
    // by id is kept.
    if (function.def_node.node_id) by_offset.try_emplace(function.def_node.start, FunctionIndex(i));
  }
  for (FunctionIndex shared : listed->second) {
    const core::ExternalLocation* location = ctx.shared->function_locations.get(shared);
    if (!location) continue;
    auto own = by_offset.find(location->start);
    if (own != by_offset.end()) out.insert_or_assign(shared, own->second);
  }
  return out;
}

namespace {

// The file's own definition of a shared function gives the shared function's untyped
// parameters their types and, for a function other files ask the signature of, its returns.
void publish_own_definition(AnalysisContext& ctx, FunctionIndex shared, FunctionIndex own) {
  const model::Function& record = ctx.function(shared);
  // The list is copied because the loop writes to ctx between reads, and the function record is
  // fetched afresh for the same reason.
  const std::vector<SymbolIndex> args = record.args;
  for (std::size_t p = 0; p < args.size(); ++p) {
    // An annotation wins over inference, and a non-global argument has no shared symbol to fill.
    if (!shared_parameter_unannotated(ctx.function(shared), p) || !args[p].is_global()) continue;
    const std::size_t k = shared_parameter_version(args, p);
    const model::Symbol& symbol = ctx.symbol(args[p]);
    // Fills gaps only: a version that already has a type keeps it.
    if (symbol.versions.size() <= k || symbol.versions[k].resolved) continue;
    std::optional<core::ValueType> type = resolve_call::own_param_type(ctx, own, p);
    if (type) store_shared_parameter(ctx, args, p, std::move(*type));
  }
  // Other functions get their parameter types and no overlay copy of the function itself.
  if (!ctx.store().marked_functions.contains(shared)) return;
  model::Function copy = ctx.function(shared);
  const model::Function& mine = ctx.function(own);
  copy.return_annotations = function_returns_for_export(ctx, mine);
  copy.overloads = mine.overloads;
  ctx.shared_function_copies.insert_or_assign(shared, std::move(copy));
}

}  // namespace

// Runs once the file's types are settled: first the file's own definitions answer for shared
// functions, then the shared functions that its calls and types mention are looked up.
void finish_deferred_globals(AnalysisContext& ctx) {
  if (!ctx.shared) return;
  // Skipped when this analysis runs on behalf of another one; the referenced functions below are
  // still looked up.
  if (!deferred_context_active()) {
    const auto own = own_definitions_of_shared_functions(ctx);
    std::vector<std::pair<FunctionIndex, FunctionIndex>> pairs(own.begin(), own.end());
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
      return a.first.value() != b.first.value() ? a.first.value() < b.first.value()
                                                : a.second.value() < b.second.value();
    });
    for (const auto& [shared, mine] : pairs) {
      // The mark works both ways: a function already looked up is not overwritten by the own
      // definition, and a published one is not asked of the resolver in the last loop.
      if (ctx.deferred.attempted_functions.insert(shared).second) publish_own_definition(ctx, shared, mine);
    }
  }

  // References come from three places: resolved calls, the types of the file's symbol versions and
  // the remembered expression types. A function passed around as a value but not called is found
  // through the last two.
  model::IdSet<FunctionIndex> referenced;
  for (const auto& [call, record] : ctx.calls.resolved_calls) {
    if (record.function && record.function->is_global()) referenced.insert(*record.function);
  }
  for (std::uint64_t i = 0; i < ctx.symbols.size(); ++i) {
    for (const model::SymbolVersion& version : ctx.symbols[i].versions)
      if (version.resolved) collect_shared_function_ids(*version.resolved, referenced);
  }
  for (const std::optional<core::ValueType>& type : ctx.expr_type_memo)
    if (type) collect_shared_function_ids(*type, referenced);
  std::vector<std::uint64_t> ids;
  ids.reserve(referenced.size());
  for (FunctionIndex id : referenced)
    if (id.is_global()) ids.push_back(id.value());
  // Sorted so that the lookups, and the overlay writes they cause, happen in the same order
  // whatever order the set yields.
  std::sort(ids.begin(), ids.end());
  for (std::uint64_t id : ids) deferred_global_function_signature(ctx, id);
}

}  // namespace orvane::engine::analysis::deferred
