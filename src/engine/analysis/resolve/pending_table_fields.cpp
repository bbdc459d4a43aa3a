// Field writes through paths (a.b.c = v) applied after the iterations, once the
// tables the path denotes are known; a write whose path ends in call results goes
// to the table standing for those calls, and the readers of that field are forgotten.
#include <algorithm>
#include <utility>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/analysis/table_shape_type.hpp"
#include "engine/analysis/type_accumulator.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::TypeKind;
using core::ValueType;

// File tables are never excluded, and without a shared store nothing is. The id is tested first,
// so the store is consulted only for shared tables.
bool excluded(const AnalysisContext& ctx, TableIndex table) {
  return table.is_global() && ctx.shared && ctx.store().excluded_tables.contains(table);
}

bool contains_table(const std::vector<TableIndex>& list, TableIndex t) {
  return std::find(list.begin(), list.end(), t) != list.end();
}

// A declared field typed `any` that the file may still refine: typed from its values.
bool is_refinable_any(const FieldInfo& field) {
  return field.ty && field.weak && !field.annotation && field.ty->is(TypeKind::Any);
}

// The value's type; a value made by a call with a result table is typed as that call.
std::optional<ValueType> value_type(AnalysisContext& ctx, ExprId value) {
  // Resolving the call instead of the value makes the type follow the table recorded for that
  // call. Other values are resolved directly.
  if (const std::optional<ExprId> call = expr_source_call(ctx, value); call && ctx.call_tables.contains(*call))
    return resolve_expr(ctx, *call);
  return resolve_expr(ctx, value);
}

// Only unions and intersections are searched, in member order; a plain table type gives nothing
// here. Members that are not tables or are excluded are passed over.
std::optional<TableIndex> first_unexcluded_member_table(const AnalysisContext& ctx, const ValueType& type) {
  if (!type.is(TypeKind::Union) && !type.is(TypeKind::Intersection)) return std::nullopt;
  for (const ValueType& m : type.members()) {
    const std::optional<TableIndex> id = m.is(TypeKind::Table) ? m.table_index() : std::nullopt;
    if (id && !excluded(ctx, *id)) return id;
  }
  return std::nullopt;
}

// The name's own table is tried first. Otherwise the version visible in the write's scope is used,
// and the first usable table in its union or intersection becomes the root.
std::optional<TableIndex> root_table(AnalysisContext& ctx, const PendingPathField& write) {
  if (std::optional<TableIndex> t = name_table_id(ctx, write.root, write.scope)) return t;
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(write.root), write.scope);
  if (!symbol) return std::nullopt;
  const SymbolVersion& version = ctx.version(*symbol, visible_version(ctx, *symbol, write.scope));
  std::optional<ValueType> type = version.resolved;
  // A version without a type is still usable when its source leads to a call with a recorded
  // table.
  if (!type && version.source) {
    const std::optional<ExprId> call = expr_source_call(ctx, *version.source);
    if (call && ctx.call_tables.contains(*call)) type = resolve_expr(ctx, *call);
  }
  return type ? first_unexcluded_member_table(ctx, *type) : std::nullopt;
}

// The type of a field met on the path; none drops the write.
std::optional<ValueType> walked_field_type(AnalysisContext& ctx, const FieldInfo& field) {
  const ExprId definition = field.value_expr;
  const std::vector<ExprId> further = field.other_exprs;
  // A declared type is taken as it stands, and the field's values are not resolved at all.
  if (field.ty && !is_refinable_any(field)) return field.ty;
  // For a refinable any, the definition is added first and the later values follow in their stored
  // order.
  if (field.ty) {
    TypeAccumulator acc;
    acc.add(ctx, definition, value_type(ctx, definition));
    for (ExprId e : further) acc.add(ctx, e, value_type(ctx, e));
    return ValueType::union_of(std::move(acc).finish());
  }
  // Whether the definition is nil matters only when later values exist, so it is not resolved for
  // this check when it stands alone.
  bool definition_is_nil = false;
  if (!further.empty()) {
    const std::optional<ValueType> t = value_type(ctx, definition);
    definition_is_nil = t && t->is(TypeKind::Nil);
  }
  const FieldValueExprs values = field_value_exprs(ctx, definition, further, definition_is_nil);
  std::vector<ValueType> typed;
  bool untyped = false;
  for (ExprId e : values.exprs) {
    std::optional<ValueType> t = value_type(ctx, e);
    if (!t) {
      // A value without a type does not stop the walk by itself; the write is dropped only if no
      // value has one.
      untyped = true;
      continue;
    }
    if (std::none_of(typed.begin(), typed.end(), [&](const ValueType& k) { return k.eq(*t); }))
      typed.push_back(std::move(*t));
  }
  if (typed.empty()) return std::nullopt;
  // Any is added only when some value had no type and the value list is incomplete. One string
  // value and one untyped value then give string | any; with a complete list the result is just
  // string.
  if (untyped && values.incomplete) typed.push_back(ValueType::any());
  return ValueType::union_of(std::move(typed));
}

// Union and intersection members are read one level deep, without repeats and in order. The order
// matters, because the path walk continues from the first table.
std::vector<TableIndex> tables_of(const ValueType& type) {
  std::vector<TableIndex> out;
  auto add = [&](const ValueType& t) {
    if (!t.is(TypeKind::Table)) return;
    if (const std::optional<TableIndex> id = t.table_index(); id && !contains_table(out, *id)) out.push_back(*id);
  };
  if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
    for (const ValueType& m : type.members()) add(m);
  } else {
    add(type);
  }
  return out;
}

// Where the path walk ended: the tables it denotes and the last field met on the way.
struct PathWalk {
  // Not empty in a finished walk, so callers may take its front. Without middle names it holds
  // just the root, and the owner below stays unset.
  std::vector<TableIndex> current;
  // The table the last path name was found on, and that field's value expressions.
  std::optional<TableIndex> last_owner;
  ExprId last_value;
  std::vector<ExprId> last_further;
  // These two flags separate a field with a fixed type from one whose values may still be examined
  // for calls.
  bool last_declared = false;
  bool last_refinable_any = false;
};

std::optional<PathWalk> walk_path(AnalysisContext& ctx, const PendingPathField& write, TableIndex root) {
  PathWalk walk;
  walk.current.push_back(root);
  for (const std::string& name : write.middle) {
    // Each step follows only the first table. If b in a.b.c.d has type T1 | T2, then c is looked
    // up on T1 alone, while the last step may leave several tables for the caller to try.
    const TableIndex owner = walk.current.front();
    const FieldInfo* field = find_field(ctx, owner, name);
    if (!field) return std::nullopt;
    // The field's facts are stored before its type is worked out, since resolving may invalidate
    // the pointer.
    walk.last_owner = owner;
    walk.last_value = field->value_expr;
    walk.last_further = field->other_exprs;
    walk.last_declared = field->ty.has_value();
    walk.last_refinable_any = is_refinable_any(*field);
    const FieldInfo copy = *field;  // resolving may grow the lists the pointer reads
    const std::optional<ValueType> type = walked_field_type(ctx, copy);
    if (!type) return std::nullopt;
    walk.current = tables_of(*type);
    if (walk.current.empty()) return std::nullopt;
  }
  return walk;
}

// Every version of the root, walked by member types: untyped `any` placeholders of the
// field on tables the first walk did not reach take the value too.
void write_other_roots(AnalysisContext& ctx, const PendingPathField& write, const std::vector<TableIndex>& current) {
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(write.root), write.scope);
  if (!symbol) return;
  std::vector<TableIndex> tables;
  // Here all versions count, not just the visible one, so a placeholder on a table from another
  // assignment is reached too.
  for (const SymbolVersion& version : ctx.symbol(*symbol).versions) {
    if (!version.resolved) continue;
    for (TableIndex t : member_table_ids_of_type(ctx, *version.resolved))
      if (!excluded(ctx, t) && !contains_table(tables, t)) tables.push_back(t);
  }
  for (const std::string& name : write.middle) {
    // All tables move forward together, one name at a time. Those without the member drop out, and
    // tables reached twice are kept once.
    std::vector<TableIndex> next;
    for (TableIndex t : tables) {
      const std::optional<ValueType> member = member_type_of_type(ctx, ValueType::table(t), name);
      if (!member) continue;
      for (TableIndex n : member_table_ids_of_type(ctx, *member))
        if (!contains_table(next, n)) next.push_back(n);
    }
    tables = std::move(next);
  }
  for (TableIndex t : tables) {
    // Tables of the first walk are left out because the caller handles them; otherwise the value
    // could be recorded twice.
    if (contains_table(current, t)) continue;
    const FieldInfo* own = ctx.table(t).fields.find(write.field);
    // The field must be the table's own, with no type or annotation, and its first value must be a
    // shared constant of type any. Real definitions are left alone.
    if (!own || own->ty || own->annotation || !own->value_expr.is_global()) continue;
    const auto* constant = ctx.expr(own->value_expr).as<Expr::Constant>();
    if (constant && constant->type.is(TypeKind::Any)) record_field_write(ctx, t, write.field, write.value);
  }
}

bool written_in_file(const FieldInfo& field) {
  return !field.value_expr.is_global() ||
         std::any_of(field.other_exprs.begin(), field.other_exprs.end(), [](ExprId e) { return !e.is_global(); });
}

FieldInfo fresh_field(const AnalysisContext& ctx, const PendingPathField& write) {
  FieldInfo field;
  field.value_expr = write.value;
  // The prefix rule covers only writes rooted at self, such as self._x, and only when the setting
  // is on. Other fields keep the default visibility.
  const bool underscore = !write.field.empty() && write.field.front() == '_';
  if (write.root == "self" && underscore && ctx.implicit_protected_prefix) field.visibility = VISIBILITY_PROTECTED;
  return field;
}

// A new field on the chosen table; a write onto a shared class table is also queued
// for the split by origin when all values of the path come from one class-making call.
void create_field(AnalysisContext& ctx, const PendingPathField& write, TableIndex target, bool common_origin) {
  // A file table is changed directly, and an own field of the same name is replaced. Shared tables
  // are not edited here; their new fields go into the file's overlay.
  if (!target.is_global()) {
    ctx.table_mut(target).fields.insert_or_assign(write.field, fresh_field(ctx, write));
    return;
  }
  // A common origin implies at least one middle name, which the writer entry needs for its last
  // path name.
  if (common_origin && ctx.table(target).name) {
    ctx.ir_state.shared_table_field_writes.push_back(
        SharedFieldWrite{write.field, PathWriter{write.middle.back(), target}, write.value, target, std::nullopt});
  }
  // An earlier write may already have put the field in the overlay. The new value then joins it:
  // after values 1 and 2 the field holds 1 as its value and 2 among the others.
  if (auto it = ctx.field_overlay.find(target); it != ctx.field_overlay.end()) {
    if (FieldInfo* existing = it->second.find(write.field)) {
      existing->other_exprs.push_back(write.value);
      return;
    }
  }
  set_overlay_field(ctx, target, write.field, fresh_field(ctx, write));
}

// The calls behind the last walked field's values, with the calls their factories return.
std::optional<std::vector<ExprId>> result_calls(const AnalysisContext& ctx, const PathWalk& walk) {
  std::vector<ExprId> values;
  // A field with a fixed declared type contributes no values, so the call list stays empty and the
  // search gives up.
  if (!walk.last_declared || walk.last_refinable_any) {
    values.push_back(walk.last_value);
    values.insert(values.end(), walk.last_further.begin(), walk.last_further.end());
  }
  std::vector<ExprId> calls;
  for (ExprId v : values) {
    if (v.is_global()) continue;
    if (const auto* c = ctx.expr(v).as<Expr::Constant>(); c && c->type.is(TypeKind::Nil)) continue;
    const std::optional<ExprId> call = expr_source_call(ctx, v);
    // Shared values and nil are skipped, but a single other value that does not come from a call
    // rejects the whole path.
    if (!call) return std::nullopt;
    calls.push_back(*call);
  }
  if (calls.empty()) return std::nullopt;
  // The list grows while it is read, so the loop goes by index. Added calls are visited in turn,
  // which follows a factory that returns another factory's result; calls already listed are not
  // added, so cycles end.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    auto resolved = ctx.calls.resolved_calls.find(calls[i]);
    if (resolved == ctx.calls.resolved_calls.end() || !resolved->second.function) continue;
    const FunctionIndex fn = *resolved->second.function;
    if (fn.is_global()) continue;
    const Function& function = ctx.function(fn);
    // Only file functions with return slots and no return annotations are followed.
    if (!function.return_annotations.empty() || function.rets.empty()) continue;
    std::optional<ExprId> common;
    bool one = true;
    for (SymbolIndex slot : function.rets) {
      const Symbol& symbol = ctx.symbol(slot);
      const auto* ret = symbol.name.function_ret();
      // Only the first return position is considered. Every version in its slots must lead to the
      // same call; one without a source, or from another call, rules the function out.
      if (!ret || ret->index != 0 || symbol.versions.empty()) continue;
      for (const SymbolVersion& version : symbol.versions) {
        const std::optional<ExprId> g = version.source ? expr_source_call(ctx, *version.source) : std::nullopt;
        if (!g || (common && *common != *g)) one = false;
        if (g && !common) common = g;
      }
    }
    if (one && common && std::find(calls.begin(), calls.end(), *common) == calls.end()) calls.push_back(*common);
  }
  return calls;
}

// Step of last resort: the field goes onto the one table that the calls behind the path's
// last field stand for.
void write_to_call_result(AnalysisContext& ctx, const PendingPathField& write, const PathWalk& walk, bool common_origin,
                          TableFieldSet& changed, IdSet<ExprId>& keep) {
  if (write.middle.empty() || !walk.last_owner) return;
  const std::optional<std::vector<ExprId>> calls = result_calls(ctx, walk);
  if (!calls) return;
  // All calls must already have equal types. One that is missing or different drops the write, as
  // the values would not stand for one table.
  const std::optional<ValueType> first = memo_type_expanded(ctx, calls->front());
  if (!first) return;
  for (std::size_t i = 1; i < calls->size(); ++i) {
    const std::optional<ValueType> t = memo_type_expanded(ctx, (*calls)[i]);
    if (!t || !t->eq(*first)) return;
  }
  // A table already recorded for one of the calls is reused, in list order; only when there is
  // none is the first call asked for one.
  std::optional<TableIndex> m;
  for (ExprId c : *calls) {
    if (auto it = ctx.call_tables.find(c); it != ctx.call_tables.end()) {
      m = it->second;
      break;
    }
  }
  if (!m) m = call_result_table(ctx, calls->front());
  if (!m) return;
  for (ExprId c : *calls) {
    const auto [it, inserted] = ctx.call_tables.try_emplace(c, *m);
    // An existing entry is not overwritten by try_emplace. A call tied to another table keeps both
    // that table and its remembered type.
    if (it->second != *m) continue;
    if (const ValueType* memo = memo_type(ctx, c)) {
      ValueType shaped = table_shape_type(*m, *memo);
      set_memo(ctx, c, std::move(shaped));
      // The reshaped type already names the chosen table, so the call is kept out of the later
      // clearing, which could otherwise discard it.
      keep.insert(c);
    }
  }
  // What must be forgotten is the last path field, not the written one: for a.b.c = v, the readers
  // of b on its owner.
  changed.insert({*walk.last_owner, write.middle.back()});
  create_field(ctx, write, *m, common_origin);
}

void apply_one(AnalysisContext& ctx, const PendingPathField& write, TableFieldSet& changed, IdSet<ExprId>& keep) {
  const std::optional<TableIndex> root = root_table(ctx, write);
  if (!root) return;
  const std::optional<PathWalk> walked = walk_path(ctx, write, *root);
  if (!walked) return;
  const PathWalk& walk = *walked;
  const TableIndex first = walk.current.front();
  // A bracket write to a typed container stops here, before the other roots are visited or
  // anything is recorded.
  if (write.bracket_target) {
    const TableInfo& info = ctx.table(first);
    if ((info.key_type || info.value_type) && !find_field(ctx, first, write.field)) return;
  }
  write_other_roots(ctx, write, walk.current);

  // The origin is looked up before any write below, and only for a path with middle names.
  const bool common_origin =
      !write.middle.empty() && walk.last_owner &&
      field_common_origin_call(ctx, *walk.last_owner, write.middle.back()).has_value();
  // The first table with the field takes the value and ends the search, so the other tables of a
  // union are not written here.
  for (TableIndex t : walk.current) {
    const FieldInfo* found = find_field(ctx, t, write.field);
    if (!found) continue;
    // A named shared table is passed over when the field lies outside its hierarchy and has a
    // value from this file. If it is the only table, creation below can still queue the write for
    // the split and extend the overlay.
    const bool named_shared = t.is_global() && ctx.table(t).name;
    if (common_origin && named_shared && !has_field_in_hierarchy(ctx, t, write.field) && written_in_file(*found))
      continue;
    record_field_write(ctx, t, write.field, write.value);
    return;
  }

  std::optional<TableIndex> target;
  if (walk.current.size() == 1) {
    const bool named_shared = first.is_global() && ctx.table(first).name;
    // A single table is accepted unless it is a named shared class reached through a refinable
    // any; that case goes to the calls behind the field.
    if (!(walk.last_refinable_any && named_shared)) target = first;
  } else {
    // With several candidates, the first file table or unnamed shared table gets the field. If all
    // are named shared classes, none is chosen.
    for (TableIndex t : walk.current) {
      if (!t.is_global() || !ctx.table(t).name) {
        target = t;
        break;
      }
    }
  }
  if (target) {
    create_field(ctx, write, *target, common_origin);
    return;
  }
  write_to_call_result(ctx, write, walk, common_origin, changed, keep);
}

}  // namespace

void apply_pending_table_fields(AnalysisContext& ctx) {
  // The writes are taken out of the queue first and applied in order, so a later path can walk
  // through a field that an earlier one created.
  const model::ChunkedVec<PendingPathField> writes = std::exchange(ctx.ir_state.pending_path_fields, {});
  TableFieldSet changed;
  IdSet<ExprId> keep;
  for (const PendingPathField& write : writes) apply_one(ctx, write, changed, keep);
  // Readers are forgotten once, after the last write. Only writes placed through call results fill
  // this set; the others leave it unchanged.
  if (!changed.empty()) invalidate_field_readers(ctx, changed, keep);
}

}  // namespace orvane::engine::analysis::resolve
