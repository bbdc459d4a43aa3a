// The type of `x.name` for a receiver type: the tables the type names, each table's
// field (declared, loosely declared or typed by its values), structural fields, the
// globals behind `_G`, base classes and a table's declared value type.
#include <algorithm>
#include <utility>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/ir/shared_field_checks.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/member_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/small_predicates.hpp"
#include "engine/analysis/resolve/type_tests.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/analysis/table_shape_merge.hpp"
#include "engine/analysis/type_accumulator.hpp"
#include "engine/analysis/union_shaping.hpp"

namespace orvane::engine::analysis::resolve {

using core::TypeKind;
using core::ValueType;

namespace {

// Whether a queued root-field definition carries the name: a set read once per list,
// since every member read asks.
bool has_pending_definition(AnalysisContext& ctx, std::string_view name) {
  const auto& pending = ctx.ir_state.pending_root_fields;
  ResolveState& state = ctx.resolve_state;
  // The list's length is the only staleness test: a list that grows or shrinks rebuilds the set,
  // while an entry replaced at equal length leaves the old names in use.
  if (state.pending_field_names_from != pending.size()) {
    state.pending_field_names.clear();
    for (const PendingRootField& p : pending) state.pending_field_names.insert(p.field);
    state.pending_field_names_from = pending.size();
  }
  return state.pending_field_names.contains(name);
}

// Looks through secrecy, so a secret string still reaches the string library. Unions are not
// opened here; member_table_ids_of_type tests their members one by one.
bool string_like(const ValueType& type) {
  if (type.is(TypeKind::String) || type.is(TypeKind::CaseInsensitive)) return true;
  return type.is(TypeKind::Secret) && string_like(type.inner());
}

// The table of the global `string`, when its last version is typed as one.
std::optional<TableIndex> string_library_table(const AnalysisData& data) {
  const std::optional<SymbolIndex> symbol = global_symbol_by_name(data, "string");
  // A global can be known by name and still have no version, so this guard must come before
  // last_version.
  if (!symbol || data.symbol(*symbol).versions.empty()) return std::nullopt;
  const std::optional<ValueType>& type = data.last_version(*symbol).resolved;
  if (!type || !type->is(TypeKind::Table)) return std::nullopt;
  return type->table_index();
}

void push_table_members(const ValueType& intersection, std::vector<TableIndex>& out) {
  for (const ValueType& m : intersection.members()) {
    if (const std::optional<TableIndex> id = m.table_index()) out.push_back(*id);
  }
}

bool contains_type(const std::vector<ValueType>& types, const ValueType& type) {
  return std::any_of(types.begin(), types.end(), [&](const ValueType& t) { return t.eq(type); });
}

// Keeps the first of equal types and the order of arrival, at the cost of scanning the list on
// each call.
void push_distinct(std::vector<ValueType>& types, ValueType type) {
  if (!contains_type(types, type)) types.push_back(std::move(type));
}

// Ids inside the flag vector are answered by it, and ids past its end by a separate set.
// add_table_part asks this before resolving a value, so that a field whose value reads the same
// field does not recurse into itself.
bool in_progress(const AnalysisContext& ctx, ExprId expr) {
  const std::vector<bool>& flags = ctx.resolve_state.expr_in_progress;
  if (expr.value() < flags.size()) return flags[expr.value()];
  return ctx.resolve_state.unmemoised_in_progress.contains(expr);
}

bool has_cross_file_facts(const AnalysisData& data, TableIndex table) {
  return data.shared && data.shared->has_symbol_name_id(table);
}

// A typed field that can no longer be refined by its values.
bool settled_field(const FieldInfo& field) { return field.ty && !(field.weak && !field.annotation); }

// Looks at the table's own map and its direct bases, no further up. A weak field without an
// annotation does not count, because its values may still refine it.
bool settled_in_own_or_bases(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (const FieldInfo* f = own_map_field(data, table, name); f && settled_field(*f)) return true;
  for (const TableIndex parent : data.table(table).parents) {
    if (const FieldInfo* f = own_map_field(data, parent, name); f && settled_field(*f)) return true;
  }
  return false;
}

// Tables with cross-file field facts give way to a table of the list that settles the
// field here, or to a pending definition of the name in this file.
std::vector<TableIndex> drop_deferred_tables(const AnalysisContext& ctx, std::vector<TableIndex> tables,
                                             std::string_view name, bool pending_definition) {
  const auto deferred = [&](TableIndex t) { return has_cross_file_facts(ctx, t); };
  if (std::none_of(tables.begin(), tables.end(), deferred)) return tables;
  // A pending definition settles the name by itself, even when no other table of the list has the
  // field.
  bool settled = pending_definition;
  bool found = false;
  for (const TableIndex t : tables) {
    if (deferred(t)) continue;
    settled = settled || settled_in_own_or_bases(ctx, t, name);
    found = found || find_field(ctx, t, name) != nullptr;
  }
  if (settled) {
    // This can empty the list, when every table is deferred and a definition is pending;
    // member_type_of_type then turns to structural fields.
    std::erase_if(tables, deferred);
  } else if (found) {
    // A field that exists but is not settled is weaker evidence, so a deferred table stays if this
    // file's overlay has the name on it. With neither a settled nor a found field, the whole list
    // is kept.
    std::erase_if(tables, [&](TableIndex t) { return deferred(t) && !overlay_field(ctx, t, name); });
  }
  return tables;
}

// The field's declared type, else the type of its value.
std::optional<ValueType> field_type_or_value(AnalysisContext& ctx, const FieldInfo& field) {
  if (field.ty) return field.ty;
  return resolve_expr(ctx, field.value_expr);
}

// The field on the table's base tables: each one's declared type, else its resolved
// value; `informative` drops nil and the types that say nothing.
std::optional<ValueType> base_field_union(AnalysisContext& ctx, TableIndex table, std::string_view name,
                                          bool informative) {
  // The parent list, and each field below, is copied because resolving a value may append records
  // and move the storage that a reference would point into.
  const std::vector<TableIndex> parents = ctx.table(table).parents;
  std::vector<ValueType> found;
  for (const TableIndex parent : parents) {
    const FieldInfo* field = find_field(ctx, parent, name);
    if (!field) continue;
    const FieldInfo copy = *field;
    std::optional<ValueType> type = field_type_or_value(ctx, copy);
    if (!type) continue;
    if (informative) {
      // Nil goes first, so that `number | nil` contributes number while a type that was nil or Any
      // apart from it is skipped.
      type = type->without_nil();
      if (type->is(TypeKind::Any) || type->is(TypeKind::Nil) || type->is_empty_union() || type->is_plain_table()) {
        continue;
      }
    }
    push_distinct(found, std::move(*type));
  }
  if (found.empty()) return std::nullopt;
  return ValueType::union_of(std::move(found));
}

// An unnamed table gives no answer here. For a named one the search is the informative kind, so a
// caller can prefer its result to a plain table type.
std::optional<ValueType> base_search(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  if (!ctx.table(table).name) return std::nullopt;
  return base_field_union(ctx, table, name, true);
}

// A placeholder field of a shared table reads as the field of the file's local table
// standing for it, when that table has one of the name.
const FieldInfo* local_copy_field(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const auto& copies = ctx.resolve_state.shared_table_local_copies;
  const auto copy = copies.find(table);
  if (copy == copies.end()) return nullptr;
  // Only the local table's own fields are read, without its overlay or bases. Null leaves the
  // caller with the placeholder view it already has.
  return ctx.table(copy->second).fields.find(name);
}

// A field the store types with a shared unnamed table, assigned a local unnamed table
// here: that local table stands for the shared one in this file (first one wins).
void record_local_copy(AnalysisContext& ctx, const FieldView& view, const ValueType& declared) {
  const std::optional<TableIndex> shared = declared.is(TypeKind::Table) ? declared.table_index() : std::nullopt;
  if (view.explicit_declaration || !shared || !shared->is_global() || ctx.table(*shared).name) return;
  auto& copies = ctx.resolve_state.shared_table_local_copies;
  if (copies.contains(*shared)) return;
  std::optional<TableIndex> local;
  // The field's main value is tried before the further ones, and among those the shared
  // expressions are passed over.
  if (const UnnamedLocalTable d = expr_is_unnamed_local_table(ctx, view.value_expr); d.unnamed) {
    local = d.table;
  } else {
    for (const ExprId e : view.other_exprs) {
      if (e.is_global()) continue;
      if (const UnnamedLocalTable v = expr_is_unnamed_local_table(ctx, e); v.unnamed) {
        local = v.table;
        break;
      }
    }
  }
  if (local) copies.emplace(*shared, *local);
}

// A declared table type with the shapes of the field's file-local values merged in.
ValueType merged_declared_type(AnalysisContext& ctx, const FieldView& view, ValueType declared) {
  // Only a type that names a particular table can take in further shapes; other declared types are
  // returned unchanged.
  if (!declared.is(TypeKind::Table) || !declared.table_index()) return declared;
  std::vector<ValueType> values;
  const auto add = [&](ExprId e) {
    if (e.is_global()) return;
    if (std::optional<ValueType> t = resolve_expr(ctx, e)) values.push_back(std::move(*t));
  };
  add(view.value_expr);
  for (const ExprId e : view.other_exprs) add(e);
  std::optional<ValueType> merged = merge_types_into_table_shape(ctx, declared, values);
  return merged ? std::move(*merged) : std::move(declared);
}

// What the searched tables have given so far. The flags matter when the types say little:
// `declared` records that some field had a declared type, even if no type came of it, and
// `declared_not_any` that one of those was more than Any. member_type_of_type chooses its fallback
// by them.
struct TableParts {
  std::vector<ValueType> types;
  bool declared = false;
  bool declared_not_any = false;
};

// Step for one table: its field's contribution to R.
void add_table_part(AnalysisContext& ctx, TableIndex table, std::string_view name, TableParts& r) {
  std::optional<FieldView> found = field_record_lookup(ctx, table, name);
  // A table without the field sets neither flag, so it cannot steer the fallback.
  if (!found) return;
  FieldView view = std::move(*found);
  if (view.placeholder) {
    // The local field replaces the whole view, its declared type and values included, so the
    // branches below work on the local table's data.
    if (const FieldInfo* local = local_copy_field(ctx, table, name)) view = field_view(*local, ctx);
  }
  // This table's part of R: collected on its own, de-duplicated, then joined to R
  // without the types an earlier table gave.
  std::vector<ValueType> out;
  const auto join = [&] {
    if (out.size() > 1) dedup_type_list(out);
    for (ValueType& t : out) push_distinct(r.types, std::move(t));
  };
  if (!view.declared) {
    bool definition_is_nil = false;
    // The definition is tested for nil only when there are further writes; field_value_exprs takes
    // the answer into account when it picks the expressions to read.
    if (!view.other_exprs.empty()) {
      const std::optional<ValueType> def = resolve_expr(ctx, view.value_expr);
      definition_is_nil = def && def->is(TypeKind::Nil);
    }
    const FieldValueExprs values = field_value_exprs(ctx, view.value_expr, view.other_exprs, definition_is_nil);
    bool untyped = false;
    for (const ExprId e : values.exprs) {
      // For something like `t.x = t.x or 1` the value is already being resolved. It is skipped
      // without being marked untyped, so the cycle alone does not bring in Any.
      if (in_progress(ctx, e)) continue;
      std::optional<ValueType> type = resolve_expr(ctx, e);
      if (!type) {
        untyped = true;
        continue;
      }
      out.push_back(std::move(*type));
    }
    bool added_any = false;
    // Any is added only if the value list is incomplete, something in it has no type, and neither
    // an earlier table nor this one has given Any already.
    if (values.incomplete && untyped && !contains_type(r.types, ValueType::any()) &&
        !contains_type(out, ValueType::any())) {
      out.push_back(ValueType::any());
      added_any = true;
    }
    // Two stubs may become the same plain function here: the part is de-duplicated after.
    if (!added_any && !view.other_exprs.empty() && untyped) replace_empty_function_types(ctx, out);
    return join();
  }
  // Set before the values are looked at: a declared Any whose values give no type still sends the
  // caller to the bases rather than to without_field_values.
  r.declared = true;
  // A declared Any says little, so the field's values are folded into a type instead.
  if (view.declared->is(TypeKind::Any)) {
    TypeAccumulator fold;
    std::vector<ExprId> exprs{view.value_expr};
    exprs.insert(exprs.end(), view.other_exprs.begin(), view.other_exprs.end());
    for (const ExprId e : exprs) {
      if (in_progress(ctx, e)) {
        // A value in progress enters the fold as untyped for a refinable field and is left out for
        // any other.
        if (view.undeclared_refinable) fold.add(ctx, e, std::nullopt);
        continue;
      }
      std::optional<ValueType> type = resolve_expr(ctx, e);
      if (!type && view.undeclared_refinable) note_unresolved_read(ctx);
      fold.add(ctx, e, std::move(type));
    }
    out = std::move(fold).finish();
    return join();
  }
  r.declared_not_any = true;
  // An earlier table already gave this very type, so the merge and the recording of a local copy
  // are both skipped.
  if (contains_type(r.types, *view.declared)) return;
  // Must precede the next line, which moves the declared type out of the view.
  record_local_copy(ctx, view, *view.declared);
  out.push_back(merged_declared_type(ctx, view, std::move(*view.declared)));
  join();
}

// True for a table or table shape that is not open. A type that is no table, such as number, is
// not closed either.
bool is_closed_table_type(const AnalysisData& data, const ValueType& type) {
  return (type.table_index() || type.is(TypeKind::TableShape)) && !type_is_open_table(data, type);
}

bool is_global_table_of_file(const AnalysisData& data, TableIndex table) {
  if (data.global_table && *data.global_table == table) return true;
  const std::optional<std::string>& name = data.table(table).name;
  return name && *name == "_G";
}

// Reads the stored type of the last version without resolving anything, so a global not typed yet
// gives none.
std::optional<ValueType> global_variable_type(const AnalysisData& data, std::string_view name) {
  const std::optional<SymbolIndex> symbol = global_symbol_by_name(data, name);
  if (!symbol || data.symbol(*symbol).versions.empty()) return std::nullopt;
  return data.last_version(*symbol).resolved;
}

// The last resort when no table declared or typed the field. `tables` must not be empty, since its
// front is read.
std::optional<ValueType> without_field_values(AnalysisContext& ctx, const std::vector<TableIndex>& tables,
                                              std::string_view name) {
  if (std::any_of(tables.begin(), tables.end(), [&](TableIndex t) { return is_global_table_of_file(ctx, t); })) {
    return global_variable_type(ctx, name);
  }
  // For a named first table the answer of its bases is final, even when there is none; array value
  // types are tried only when the first table is unnamed. Unlike base_search, this accepts nil and
  // Any from a base.
  if (ctx.table(tables.front()).name) return base_field_union(ctx, tables.front(), name, false);
  for (const TableIndex t : tables) {
    const TableInfo& info = ctx.table(t);
    if (info.is_array_type && info.value_type) return info.value_type;
  }
  return std::nullopt;
}

}  // namespace

// Tables whose own map has the name: the one table an intersection reads it from.
std::optional<TableIndex> type_field_union(const AnalysisData& data, const ValueType& type,
                                           std::string_view name) {
  // Nil is removed first, so that an optional intersection is still treated as one.
  const ValueType without_nil = type.without_nil();
  if (!without_nil.is(TypeKind::Intersection)) return std::nullopt;
  for (const ValueType& m : without_nil.members()) {
    const std::optional<TableIndex> id = m.table_index();
    // The first member wins, and inherited fields do not count.
    if (id && own_map_field(data, *id, name)) return id;
  }
  return std::nullopt;
}

// Gathers a field record, what the store knows of its value and its weak or annotated state in one
// view. The store's sets are asked only about a shared value expression.
FieldView field_view(const FieldInfo& field, const AnalysisContext& ctx) {
  FieldView v;
  v.other_exprs = field.other_exprs;
  v.declared = field.ty;
  v.value_expr = field.value_expr;
  v.placeholder = ctx.shared && ir::field_is_unknown(ctx, field);
  if (field.value_expr.is_global() && ctx.shared) {
    const PreResolvedGlobals& store = *ctx.shared;
    v.class_writer_expr = store.class_field_writer_exprs.contains(field.value_expr);
    v.indexed_value_expr = store.indexed_value_exprs.contains(field.value_expr);
    v.deferred_value_expr = store.deferred_value_exprs.contains(field.value_expr);
  }
  v.explicit_declaration = field.annotation.has_value();
  v.undeclared_refinable = !v.explicit_declaration && field.weak;
  return v;
}

// Opens a union one level deep: tables, the tables of its intersections, and string-like members,
// which stand for the string library's table. Repeats are kept, so two string-like members list
// that table twice; add_table_part later drops the repeated types.
std::vector<TableIndex> member_table_ids_of_type(const AnalysisContext& ctx, const ValueType& type) {
  std::vector<TableIndex> out;
  const auto string_table = [&] {
    if (const std::optional<TableIndex> t = string_library_table(ctx)) out.push_back(*t);
  };
  if (type.is(TypeKind::Table) && type.table_index()) {
    out.push_back(*type.table_index());
  } else if (type.is(TypeKind::Union)) {
    for (const ValueType& m : type.members()) {
      if (m.is(TypeKind::Table)) {
        if (const std::optional<TableIndex> id = m.table_index()) out.push_back(*id);
      } else if (m.is(TypeKind::Intersection)) {
        push_table_members(m, out);
      } else if (string_like(m)) {
        string_table();
      }
    }
  } else if (type.is(TypeKind::Intersection)) {
    push_table_members(type, out);
  } else if (string_like(type)) {
    string_table();
  }
  return out;
}

// Narrows the receiver to candidate tables, collects each one's part in list order, then picks the
// answer from what was collected, falling back to base tables, globals or array values.
// `searched`, when given, receives the filtered list; an Any receiver returns before that and
// leaves it untouched.
std::optional<ValueType> member_type_of_type(AnalysisContext& ctx, ValueType receiver, std::string_view name,
                                             std::vector<TableIndex>* searched) {
  if (receiver.is(TypeKind::Any)) return ValueType::any();
  const ValueType type = std::move(receiver).into_unwrapped();
  std::vector<TableIndex> tables;
  // If A in `A & B` has the name in its own map, only A is read; otherwise all the table members
  // are candidates.
  if (const std::optional<TableIndex> only = type_field_union(ctx, type, name)) {
    tables.push_back(*only);
  } else {
    tables = member_table_ids_of_type(ctx, type);
  }
  if (!tables.empty()) {
    for (const TableIndex t : tables) {
      // The result is dropped: the lookup is made for its effect on the context, so it has to run
      // before the two filters.
      if (has_cross_file_facts(ctx, t)) field_record_lookup(ctx, t, name);
    }
    const bool pending_definition = has_pending_definition(ctx, name);
    tables = filter_field_owner_candidates(ctx, std::move(tables), name, pending_definition);
    tables = drop_deferred_tables(ctx, std::move(tables), name, pending_definition);
  }
  // Written before the check for an empty list, so the caller also learns that no table was left.
  if (searched) *searched = tables;
  if (tables.empty()) {
    std::vector<ValueType> structural;
    type.collect_field_types(name, structural);
    if (structural.empty()) return std::nullopt;
    return ValueType::union_of(std::move(structural));
  }

  TableParts r;
  for (const TableIndex t : tables) add_table_part(ctx, t, name, r);
  std::vector<ValueType>& types = r.types;

  // One type better than a plain table is enough to return the whole list, plain tables included.
  const bool meaningful = std::any_of(types.begin(), types.end(), [](const ValueType& t) { return !t.is_plain_table(); });
  if (meaningful) {
    if (type.is(TypeKind::Intersection)) {
      // One closed table type pushes out the open ones: {closed A, open B, number} becomes {A,
      // number}. The ancestor folding then works on what remains.
      if (std::any_of(types.begin(), types.end(), [&](const ValueType& t) { return is_closed_table_type(ctx, t); })) {
        retain_types_failing_check(ctx, types);
      }
      fold_ancestor_tables(ctx, types);
    }
    return ValueType::union_of(std::move(types));
  }
  if (!types.empty()) {
    // Only a declared field gives way to its bases here; plain tables that came from values alone
    // are returned as they are.
    if (r.declared_not_any) {
      if (std::optional<ValueType> base = base_search(ctx, tables.front(), name)) return base;
    }
    return ValueType::union_of(std::move(types));
  }
  // Reached when the field was declared Any and its values gave no type.
  if (r.declared) return base_search(ctx, tables.front(), name);
  return without_field_values(ctx, tables, name);
}

// The overlay wins over the table's own record. Bases are not searched, and null means that
// neither place has the name.
const FieldInfo* own_map_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (const FieldInfo* f = overlay_field(data, table, name)) return f;
  return data.table(table).fields.find(name);
}

void dedup_type_list(std::vector<ValueType>& types) {
  std::vector<ValueType> kept;
  kept.reserve(types.size());
  for (ValueType& t : types) push_distinct(kept, std::move(t));
  types = std::move(kept);
}

// Removes the open table types and keeps the rest in order. If all are open the list ends up
// empty, which is why member_type_of_type first looks for a closed one.
void retain_types_failing_check(const AnalysisData& data, std::vector<ValueType>& types) {
  std::erase_if(types, [&](const ValueType& t) { return type_is_open_table(data, t); });
}

}  // namespace orvane::engine::analysis::resolve
