// The post-walk reconciliation of the file's tables.
#include "engine/analysis/ir/post_walk.hpp"

#include <algorithm>
#include <map>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/method_self.hpp"
#include "engine/analysis/ir/shared_field_checks.hpp"
#include "engine/analysis/item_types.hpp"
#include "engine/analysis/secret_range_index.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"
#include "syntax/local_declaration.hpp"

namespace orvane::engine::analysis::ir {
namespace {

using core::TypeKind;
using core::ValueType;

// Names of the root scope sorted, so the passes never follow hash order.
// The file scope's names that `keep` accepts, sorted. The passes that read them skip a
// name the store does not know, so such names are dropped before the copy and the sort:
// a file of many globals no longer sorts them all twice.
template <class Keep>
std::vector<std::string> root_names_where(const AnalysisContext& ctx, Keep&& keep) {
  std::vector<std::string> names;
  for (const auto& [name, _] : ctx.scopes[0].symbols) {
    if (const std::string* text = name.text(); text && keep(*text)) names.push_back(*text);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool has_local_id(const std::vector<ExprId>& ids) {
  return std::any_of(ids.begin(), ids.end(), [](ExprId e) { return !e.is_global(); });
}

// ---- P1: store fields other files write

// Asks the cross-file resolver for the fields other files write; its answer replaces the value.
void settle_fields_written_elsewhere(AnalysisContext& ctx, TableIndex table) {
  struct Entry {
    std::string name;
    ExprId value;
    std::vector<WriterEntry> writers;
  };
  std::vector<Entry> entries;
  for (const auto& [name, field] : ctx.tables[table.value()].fields) {
    if (!field.weak || field.signature_text || !field.value_expr.is_global() || field.ty) continue;
    if (!has_local_id(field.other_exprs) || !field_is_unknown(ctx, field)) continue;
    if (auto writers = field_writers_elsewhere(ctx, field)) entries.push_back({name, field.value_expr, std::move(*writers)});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  for (auto& [name, value, writers] : entries) {
    for (const auto& w : writers) ctx.resolve.dependency_files.insert({w.path, w.tag});
    std::optional<ValueType> type;
    if (ctx.ir_state.resolve_deferred) {
      // May build another file on this thread: fresh stack, nothing of ours held across it.
      StoreRef store = ctx.shared;
      type = platform::grow_stack(
          [&, value = value, &writers = writers] { return ctx.ir_state.resolve_deferred(store, value, writers); });
    }
    if (!type) continue;
    const ExprId constant = ctx.push_expr(Expr::Constant{std::move(*type)});
    if (FieldInfo* field = ctx.table_mut(table).fields.find(name)) {
      field->value_expr = constant;
      field->ty = ValueType::any();
    }
  }
}

bool table_type_open_to_methods(const AnalysisContext& ctx, const ValueType& type) {
  if (!type.is(TypeKind::Table)) return false;
  const auto id = type.table_index();
  // A store table counts whatever its flag: the type names a table the store knows.
  if (!id || id->is_global()) return true;
  return ctx.table(*id).method_owner;
}

// The file's own method assignments take a placeholder store field over.
void take_over_method_fields(AnalysisContext& ctx, TableIndex table) {
  std::vector<std::string> names;
  for (const auto& [name, field] : ctx.tables[table.value()].fields) {
    if (!field.weak || field.signature_text || !field.value_expr.is_global()) continue;
    if (!field_is_unknown(ctx, field) && !(field.ty && table_type_open_to_methods(ctx, *field.ty))) continue;
    const bool method = std::any_of(field.other_exprs.begin(), field.other_exprs.end(),
                                    [&, &name = name](ExprId e) { return resolve_method_self(ctx, e, table, name); });
    if (method) names.push_back(name);
  }
  for (const auto& name : names) {
    FieldInfo* field = ctx.table_mut(table).fields.find(name);
    if (!field) continue;
    std::vector<ExprId> taken = std::exchange(field->other_exprs, {});
    if (taken.empty()) continue;
    ctx.ir.detached_fields.try_emplace(field->value_expr, table, name);
    field->value_expr = taken.front();
    field->other_exprs.assign(taken.begin() + 1, taken.end());
    field->ty.reset();
    field->annotation.reset();
    field->weak = false;
    forget_mixed_item_types(ctx, std::move(taken));
  }
}

// Both passes below only touch a carried-over field still holding its store value and no
// declared text, and neither makes another field one. A single read of the records tells
// whether any is left, so a big table's fields are not pulled through the cache twice.
bool holds_carried_over_field(const AnalysisContext& ctx, TableIndex table) {
  const auto& fields = ctx.tables[table.value()].fields;
  return std::any_of(fields.begin(), fields.end(), [](const auto& entry) {
    const FieldInfo& field = entry.second;
    return field.weak && !field.signature_text && field.value_expr.is_global();
  });
}

void settle_shared_fields(AnalysisContext& ctx) {
  const std::size_t count = ctx.tables.size();
  for (std::size_t t = 0; t < count; ++t) {
    if (!holds_carried_over_field(ctx, TableIndex(t))) continue;
    settle_fields_written_elsewhere(ctx, TableIndex(t));
    take_over_method_fields(ctx, TableIndex(t));
  }
}

// ---- P2: global tables that extend store tables

struct FieldPair {
  bool local_typed = false;
  std::vector<ExprId> local_values;
  ExprId shared_value;
};

FieldPair pair_of(const FieldInfo& local, const FieldInfo& shared) {
  FieldPair p{local.ty.has_value(), {local.value_expr}, shared.value_expr};
  p.local_values.insert(p.local_values.end(), local.other_exprs.begin(), local.other_exprs.end());
  return p;
}

bool shared_table_in_store(const PreResolvedGlobals& store, TableIndex id) {
  return id.is_global() && id.position() < store.tables.len();
}

std::optional<TableIndex> local_table_of(const AnalysisContext& ctx, ExprId expr) {
  auto id = expr_table_id(ctx, expr, false);
  return id && !id->is_global() ? id : std::nullopt;
}

// The store table a store field holds: its type's, else its constant value's.
std::optional<TableIndex> shared_field_table(const PreResolvedGlobals& store, const FieldInfo& field) {
  if (field.ty && field.ty->is(TypeKind::Table)) {
    if (auto id = field.ty->table_index()) return id;
  }
  if (!field.value_expr.is_global()) return std::nullopt;
  const Expr* value = store.exprs.find(field.value_expr.position());
  const auto* constant = value ? value->as<Expr::Constant>() : nullptr;
  if (constant && constant->type.is(TypeKind::Table)) return constant->type.table_index();
  return std::nullopt;
}

constexpr std::uint32_t NESTED_TABLE_DEPTH = 4;

void pair_global_tables(AnalysisContext& ctx) {
  const PreResolvedGlobals& store = ctx.store();
  if (store.indexed_value_exprs.empty()) return;
  struct Item {
    TableIndex local;
    TableIndex shared;
    std::uint32_t depth;
  };
  std::vector<Item> work;
  const auto in_store = [&](const std::string& name) {
    return store.scope0_symbols.find(SymbolNameRef::name(name)) != store.scope0_symbols.end();
  };
  for (const auto& name : root_names_where(ctx, in_store)) {
    auto stub = store.scope0_symbols.find(SymbolNameRef::name(name));
    if (stub == store.scope0_symbols.end()) continue;
    if (!stub->second.is_global() || stub->second.position() >= store.symbols.len()) continue;
    const Symbol& stub_symbol = store.symbols.get(stub->second.position());
    if (stub_symbol.versions.empty()) continue;
    const auto& resolved = stub_symbol.versions.back().resolved;
    if (!resolved || !resolved->is(TypeKind::Table) || !resolved->table_index()) continue;
    const TableIndex shared = *resolved->table_index();
    const SymbolIndex own = ctx.scopes[0].symbols.find(SymbolNameRef::name(name))->second;
    const Symbol& symbol = ctx.symbol(own);
    if (symbol.versions.empty()) continue;
    if (ctx.tree && syntax::is_local_declaration_at(*ctx.tree, symbol.versions.front().def.start)) continue;
    for (const auto& version : symbol.versions) {
      if (!version.source) continue;
      if (auto local = local_table_of(ctx, *version.source)) work.push_back({*local, shared, 0});
    }
  }

  std::vector<FieldPair> pairs;
  IdSet<TableIndex> visited;
  while (!work.empty()) {
    const Item item = work.back();
    work.pop_back();
    if (!shared_table_in_store(store, item.shared) || !visited.insert(item.local).second) continue;
    const TableInfo& shared = ctx.table(item.shared);
    for (const auto& [name, field] : ctx.tables[item.local.value()].fields) {
      const FieldInfo* shared_field = shared.fields.find(name);
      if (!shared_field) continue;
      pairs.push_back(pair_of(field, *shared_field));
      if (item.depth >= NESTED_TABLE_DEPTH) continue;
      auto nested = shared_field_table(store, *shared_field);
      if (!nested || !nested->is_global()) continue;
      if (auto inner = local_table_of(ctx, field.value_expr)) work.push_back({*inner, *nested, item.depth + 1});
    }
  }

  std::vector<TableIndex> overlaid;
  for (const auto& [table, _] : ctx.field_overlay) overlaid.push_back(table);
  std::sort(overlaid.begin(), overlaid.end());
  for (TableIndex table : overlaid) {
    if (!shared_table_in_store(store, table)) continue;
    const TableInfo& shared = ctx.table(table);
    for (const auto& [name, field] : ctx.field_overlay.at(table)) {
      if (const FieldInfo* shared_field = shared.fields.find(name)) pairs.push_back(pair_of(field, *shared_field));
    }
  }

  std::vector<ExprId> declared;
  for (const auto& p : pairs) {
    if (p.local_typed || !store.indexed_value_exprs.contains(p.shared_value)) continue;
    for (ExprId e : p.local_values) {
      auto local = local_table_of(ctx, e);
      if (local && ctx.tables[local->value()].item_count != 0) declared.push_back(e);
    }
  }
  forget_mixed_item_types(ctx, std::move(declared));
}

// ---- P3: tables of the same class share their untyped fields

void merge_class_group(AnalysisContext& ctx, std::vector<TableIndex> group) {
  std::sort(group.begin(), group.end());
  group.erase(std::unique(group.begin(), group.end()), group.end());
  if (group.size() < 2) return;
  std::vector<std::pair<std::string, FieldInfo>> merged;
  StringSet merged_names;
  // Per field name, the file's value ids every table of the group assigns it.
  std::vector<std::pair<std::string, std::vector<ExprId>>> values;
  StringMap<std::size_t> value_slot;
  for (TableIndex t : group) {
    std::vector<std::pair<std::string_view, const FieldInfo*>> fields;
    for (const auto& [name, field] : ctx.tables[t.value()].fields) fields.emplace_back(name, &field);
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, field] : fields) {
      if (!field->ty && merged_names.emplace(name).second) merged.emplace_back(std::string(name), *field);
      auto [slot, added] = value_slot.try_emplace(std::string(name), values.size());
      if (added) values.emplace_back(std::string(name), std::vector<ExprId>{});
      auto& ids = platform::checked_at(values, slot->second, "just pushed").second;
      auto add = [&](ExprId e) {
        if (!e.is_global() && std::find(ids.begin(), ids.end(), e) == ids.end()) ids.push_back(e);
      };
      add(field->value_expr);
      for (ExprId e : field->other_exprs) add(e);
    }
  }
  for (TableIndex t : group) {
    FieldMap& fields = ctx.table_mut(t).fields;
    for (const auto& [name, field] : merged) fields.try_emplace(name, field);
    for (const auto& [name, ids] : values) {
      FieldInfo* field = fields.find(name);
      if (!field || !field->value_expr.is_global() || !field->ty || !field->ty->is(TypeKind::Any)) continue;
      for (ExprId e : ids) {
        if (e == field->value_expr) continue;
        if (std::find(field->other_exprs.begin(), field->other_exprs.end(), e) != field->other_exprs.end()) continue;
        field->other_exprs.push_back(e);
      }
    }
  }
}

void merge_same_class_tables(AnalysisContext& ctx) {
  std::map<std::string, std::vector<TableIndex>> groups;
  for (const auto& [_, table] : ctx.class_declaration_offsets) {
    if (table.is_global()) continue;
    if (const auto& name = ctx.tables[table.value()].name) groups[*name].push_back(table);
  }
  for (auto& [_, group] : groups) merge_class_group(ctx, std::move(group));
}

// ---- P4: function scopes

void refresh_function_scopes(AnalysisContext& ctx) {
  if (ctx.narrowing.secret_ranges.empty()) return;
  ctx.narrowing.function_scopes.clear();
  for (const auto& f : ctx.functions) ctx.narrowing.function_scopes.insert(f.scope);
  // The secret ranges are complete here; the queries by offset read this index.
  build_secret_range_index(ctx);
}

// ---- P5 and P6: links to store classes

void link_class(AnalysisContext& ctx, TableIndex local, TableIndex shared) {
  ctx.ir.class_links.insert_or_assign(local, shared);
}

void link_workspace_classes(AnalysisContext& ctx) {
  const PreResolvedGlobals& store = ctx.store();
  if (store.workspace_class_sites.empty() || store.classes.empty()) return;
  const std::size_t count = ctx.tables.size();
  for (std::size_t t = 0; t < count; ++t) {
    const auto& name = ctx.tables[t].name;
    if (!name) continue;
    auto stub = store.classes.find(*name);
    if (stub == store.classes.end() || ctx.table(stub->second).name != *name) continue;
    if (!store.workspace_class_sites.contains(*name)) continue;
    if (!store.cross_file_excluded_classes.empty() && store.cross_file_excluded_classes.contains(*name)) continue;
    link_class(ctx, TableIndex(t), stub->second);
    ctx.ir.linked_tables[stub->second].push_back(TableIndex(t));
  }
}

void link_global_classes(AnalysisContext& ctx) {
  const PreResolvedGlobals& store = ctx.store();
  const auto store_class = [&](const std::string& name) { return store.classes.find(name) != store.classes.end(); };
  for (const auto& name : root_names_where(ctx, store_class)) {
    // The store's class first: the table behind a name may be a long chain of copies away.
    auto stub = store.classes.find(name);
    if (stub == store.classes.end()) continue;
    const auto local = name_table_id(ctx, name, ScopeIndex(0));
    if (!local || local->is_global() || ctx.tables[local->value()].name) continue;
    const TableInfo& shared = ctx.table(stub->second);
    if (shared.name == name) link_class(ctx, *local, stub->second);
    if (!shared.parents.empty()) ctx.table_mut(*local).holds_stub_class_with_parents = true;
  }
}

}  // namespace

void run_post_walk_passes(AnalysisContext& ctx) {
  if (!ctx.shared) return;
  settle_shared_fields(ctx);
  pair_global_tables(ctx);
  merge_same_class_tables(ctx);
  refresh_function_scopes(ctx);
  link_workspace_classes(ctx);
  link_global_classes(ctx);
}

}  // namespace orvane::engine::analysis::ir
