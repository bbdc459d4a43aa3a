// Deferred method types: per writer file, the types it gives shared method values, and their union.
#include "engine/analysis/deferred/method_types.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"
#include "engine/analysis/deferred/method_type_requests.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/type_folding.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

namespace {

using MethodTypeMap = std::unordered_map<std::uint64_t, ValueType, core::IdHash>;

bool own_nil_constant(const AnalysisData& file, ExprId id) {
  const auto* constant = file.expr(id).as<Expr::Constant>();
  return constant && constant->type.is(TypeKind::Nil);
}

// The file's own definitions of the field exist and all store nil.
bool only_clears(const AnalysisData& file, const FieldInfo& field) {
  bool any = false;
  auto own_nil = [&](ExprId id) {
    if (id.is_global()) return true;
    any = true;
    return own_nil_constant(file, id);
  };
  if (!own_nil(field.value_expr)) return false;
  for (ExprId other : field.other_exprs)
    if (!own_nil(other)) return false;
  return any;
}

bool names_store_table(const PreResolvedGlobals& store, TableIndex table) {
  return table.is_global() && table.position() < store.tables.len();
}

// Ids of a hash map in increasing order, so requests come in an order that does not
// depend on the map.
template <class Map>
std::vector<typename Map::key_type> ids_in_order(const Map& map) {
  std::vector<typename Map::key_type> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  return keys;
}

MethodTypeMap method_types_of_writer(const OnDemandAnalysis& writer, const PreResolvedGlobals& index,
                                     std::string_view path) {
  const std::vector<TablePair> pairs = map_file_tables_to_store(writer.analysis, *writer.tree, index);
  const HarvestTableMap mirror = table_map_of(pairs);
  const std::vector<MethodTypeRequest> requests = method_type_requests_of(writer.analysis, pairs);
  return method_request_types(requests, writer.analysis, index, std::string(path), mirror);
}

}  // namespace

std::vector<MethodTypeRequest> method_type_requests_of(const FileAnalysis& writer, std::span<const TablePair> pairs) {
  const PreResolvedGlobals& index = writer.store();
  const IdSet<ExprId>& methods = index.indexed_value_exprs;
  std::vector<MethodTypeRequest> requests;
  if (methods.empty()) return requests;

  // Store method values the file's own definitions took over.
  const auto& detached = writer.ir.detached_fields;
  for (ExprId value : ids_in_order(detached)) {
    if (!methods.contains(value)) continue;
    const auto& [table, name] = detached.at(value);
    if (const FieldInfo* field = find_field(writer, table, name)) requests.push_back({value, field});
  }
  // Fields of the file's tables that the file only clears.
  for (std::size_t t = 0; t < writer.tables.size(); ++t) {
    for (const auto& [name, field] : writer.tables[t].fields) {
      if (methods.contains(field.value_expr) && only_clears(writer, field)) requests.push_back({field.value_expr, nullptr});
    }
  }
  // The file's copies of store tables' fields.
  for (TableIndex table : ids_in_order(writer.field_overlay)) {
    if (names_store_table(index, table)) collect_method_requests(requests, writer.field_overlay.at(table), table, writer);
  }
  // The file's tables that stand for store tables.
  for (const auto& [own, shared] : pairs) {
    if (names_store_table(index, shared)) collect_method_requests(requests, writer.table(own).fields, shared, writer);
  }
  return requests;
}

std::shared_ptr<const MethodTypes> compute_method_types(const model::StoreRef& index, std::string_view path) {
  const std::shared_ptr<DeferredState> state = deferred_state_of(*index);
  // Noted before the text is read: a record made from an older text must not be kept.
  const std::uint64_t epoch = state->invalidation_epoch();
  const std::string paths[] = {std::string(path)};
  const DeferredState::InvalidationSnapshot seen = state->invalidation_snapshot(paths);
  DependencySetGuard dependencies;
  std::optional<MethodTypeMap> types;
  {
    // Nested resolvers see a deferred context: this file's analysis asks nothing of the
    // method resolver and answers cycles through it.
    DeferredFrameGuard frame({std::string(path)}, nullptr, nullptr);
    const bool analysed = platform::grow_stack([&] {
      return analyze_file_for_deferred(index, path, [&](const OnDemandAnalysis& writer) {
               types = method_types_of_writer(writer, *index, path);
             }).has_value();
    });
    if (!analysed || !types) return nullptr;
  }
  auto record = std::make_shared<MethodTypes>();
  record->depends_on = dependencies.take();
  record->types = std::move(*types);
  // The first record stays; one made from a text that changed meanwhile is used only here.
  state->store_method_types(std::string(path), record, &seen, epoch);
  return record;
}

std::optional<ValueType> resolve_deferred_method(const model::StoreRef& index, model::ExprId value, PathSet& deps) {
  if (deferred_context_active()) return std::nullopt;
  const PreResolvedGlobals& store = *index;
  auto listed = store.expr_writer_files.find(value);
  if (listed == store.expr_writer_files.end()) return std::nullopt;
  const std::shared_ptr<DeferredState> state = deferred_state_of(store);
  std::vector<ValueType> collected;
  for (const std::string& writer : listed->second) {
    std::shared_ptr<const MethodTypes> types = state->method_types_of(writer);
    while (!types) {
      std::optional<FileClaim> claim = state->claim_file(state->pending_method_files(), writer);
      // Whoever held the claim, or released it between the first look and ours, has stored
      // the record, unless a file it read moved meanwhile: then claim again.
      types = state->method_types_of(writer);
      if (types || !claim) continue;
      types = compute_method_types(index, writer);
      if (!types) return std::nullopt;
    }
    for (const std::string& dependency : types->depends_on) deps.insert(dependency);
    auto it = types->types.find(value.value());
    if (it == types->types.end()) return std::nullopt;
    if (std::none_of(collected.begin(), collected.end(), [&](const ValueType& t) { return t.eq(it->second); })) {
      collected.push_back(it->second);
    }
  }
  return union_writer_types(std::move(collected), false);
}

}  // namespace orvane::engine::analysis::deferred
