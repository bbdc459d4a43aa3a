// Table operations of the context.
#include "engine/analysis/table_operations.hpp"

#include <algorithm>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/table_predicates.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

// A table is open when nothing is known about its content. Besides the plain table type, that is a
// shape without fields, key or value type, or a shared table with no name, fields, parents or
// other recorded facts. A table of the file itself is not counted as open.
bool type_is_open_table(const AnalysisData& data, const ValueType& type) {
  if (type.is_plain_table()) return true;
  if (type.is(TypeKind::TableShape)) {
    const core::TableShape& shape = type.table_shape();
    return shape.fields.empty() && !shape.key_type && !shape.value_type;
  }
  const std::optional<TableIndex> id = type.table_index();
  if (!id || !id->is_global()) return false;
  const TableInfo& t = data.table(*id);
  if (t.name || !t.fields.empty() || t.key_type || t.value_type || !t.parents.empty() || t.base || t.marker_flag)
    return false;
  if (data.field_overlay.empty()) return true;
  // Fields this file added to the shared table live in the overlay, not in the table, so they are
  // checked apart. An overlay entry without fields changes nothing.
  auto it = data.field_overlay.find(*id);
  return it == data.field_overlay.end() || it->second.empty();
}

bool field_inherited_unchanged(const AnalysisData& data, TableIndex table, std::string_view name) {
  const TableInfo& info = data.table(table);
  const FieldInfo* own = info.fields.find(name);
  // The field must have one shared value and nothing else: a further assigned expression or a
  // declared type of its own makes it differ from the parent's.
  if (!own || !own->value_expr.is_global() || !own->other_exprs.empty() || own->ty) return false;
  return std::any_of(info.parents.begin(), info.parents.end(), [&](TableIndex parent) {
    const FieldInfo* inherited = find_field(data, parent, name);
    // Comparing expression ids is enough: the same id means the very same value expression, not
    // merely an equal one.
    return inherited && inherited->value_expr == own->value_expr;
  });
}

bool table_fields_unchanged(const AnalysisData& data, TableIndex table) {
  const TableInfo& t = data.table(table);
  // A zero count is refused first, since a table without fields would otherwise pass the size
  // comparison.
  if (t.count_b == 0 || t.count_b != t.fields.size() || t.key_type || t.value_type || !t.items.empty()) return false;
  if (data.changed_tables.contains(table) || data.written_tables.contains(table)) return false;
  return std::none_of(t.fields.begin(), t.fields.end(),
                      [](const auto& entry) { return !entry.second.other_exprs.empty(); });
}

// A class recorded for the table itself wins over the name. The name is used only when it is in
// `class_name_set`, so a class known to `classes` alone is not found.
std::optional<TableIndex> class_of_table(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (!data.table_classes.empty()) {
    if (auto it = data.table_classes.find(table); it != data.table_classes.end()) return it->second;
  }
  if (data.class_name_set.empty() || !data.class_name_set.contains(name)) return std::nullopt;
  const TableIndex* found = data.classes.get(name);
  return found ? std::optional<TableIndex>(*found) : std::nullopt;
}

std::optional<TableIndex> fresh_table_value(const AnalysisData& data, ExprId expr, TableIndex receiver,
                                            std::string_view field) {
  ExprId value = expr;
  // In `t.list = t.list or {}` the value that matters is the `{}`. The left side must read the
  // same field of the same receiver; for `t.list = u.list or {}` the whole expression is kept
  // instead.
  if (const auto* either = data.expr(expr).as<Expr::Binary>(); either && either->op == OperatorCode::Or) {
    const auto* access = data.expr(either->lhs).as<Expr::FieldAccess>();
    if (access && access->name == field && expr_table_id_bounded(data, access->receiver, true, 0) == receiver)
      value = either->rhs;
  }
  const std::optional<TableIndex> table = expr_table_id(data, value, false);
  // Only an unnamed table of this file can be fresh; a shared one exists outside this assignment.
  if (!table || table->is_global()) return std::nullopt;
  const TableInfo& t = data.table(*table);
  if (t.name || t.not_fresh) return std::nullopt;
  return table;
}

std::optional<TableIndex> call_result_table(AnalysisContext& ctx, ExprId expr) {
  const std::optional<ExprId> call = expr_source_call(ctx, expr);
  if (!call) return std::nullopt;
  // The table is remembered by the source call, so all expressions that lead back to one call get
  // the same table.
  if (auto it = ctx.call_tables.find(*call); it != ctx.call_tables.end()) return it->second;
  // The id is the size before the append, so it must be taken before the new table is added.
  const TableIndex table(ctx.tables.size());
  ctx.tables.emplace_back_default();
  ctx.call_tables.emplace(*call, table);
  return table;
}

// Each call makes a new table that starts with a copy of the addon table's fields, so later
// additions to it do not reach the source. The context's own addon table is preferred to the
// store's; with neither, the table starts empty.
TableIndex new_addon_namespace_table(AnalysisContext& ctx) {
  std::optional<TableIndex> source = ctx.addon_table;
  if (!source) source = ctx.store().addon_table_idx;
  TableInfo table;
  if (source) table.fields = ctx.table(*source).fields;
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(std::move(table));
  ctx.addon_namespace_tables.insert(id);
  return id;
}

bool expr_table_mixed_value_union(const AnalysisData& data, ExprId expr) {
  const std::optional<TableIndex> table = expr_table_id(data, expr, false);
  if (!table) return false;
  const TableInfo& t = data.table(*table);
  return t.union_value_flag && t.value_type && value_type_mixes_tables(*t.value_type);
}

// A union of a table and a string mixes, and a union of two tables does not. Nil is a member like
// any other here, so a table or nil mixes too.
bool value_type_mixes_tables(const ValueType& type) {
  if (!type.is(TypeKind::Union)) return false;
  const auto members = type.members();
  return members.size() >= 2 && std::any_of(members.begin(), members.end(), [](const ValueType& m) {
           return !m.is(TypeKind::Table) && !m.is(TypeKind::TableShape);
         });
}

bool field_value_is_stub_alias(const AnalysisData& data, const FieldInfo& field, ExprId expr) {
  if (field.ty || field.signature_text || !field.value_expr.is_global()) return false;
  const auto& deferred = data.store().deferred_value_exprs;
  if (deferred.empty() || !deferred.contains(field.value_expr)) return false;
  // An expression that denotes no function is enough for a yes. When it does denote one, the
  // answer is no only if the stored constant already carries a signature or a known function.
  if (!expr_denoted_function(data, expr, 0)) return true;
  const auto* constant = data.expr(field.value_expr).as<Expr::Constant>();
  if (!constant) return true;
  const ValueType& t = constant->type;
  return !t.is(TypeKind::FunctionSig) && !(t.is(TypeKind::Function) && t.function_index());
}

std::optional<FieldInfo> field_with_alias_value(const AnalysisData& data, const FieldInfo& field, ExprId expr) {
  if (field.ty || field.signature_text || !shared_expr_is_anonymous_table(data, field.value_expr)) return std::nullopt;
  // An expression with a table of its own is left to that table. Otherwise the expression is added
  // to a copy, and the field passed in stays as it was.
  if (expr_table_id(data, expr, false)) return std::nullopt;
  FieldInfo copy = field;
  copy.other_exprs.push_back(expr);
  return copy;
}

// Take a declared type of class Foo or nil and an unnamed table. Nil is set aside, the table takes
// Foo's name and gets Foo and Foo's parents as its parents, it replaces Foo in the type, and nil
// is put back. The result is the table or nil.
ValueType fold_table_into_type(AnalysisContext& ctx, TableIndex table, const ValueType& declared) {
  const bool had_nil = declared.includes_nil();
  std::optional<ValueType> normal;
  if (declared.is(TypeKind::Union)) normal = declared.without_nil();
  const ValueType& base = normal ? *normal : declared;
  std::vector<ValueType> members;
  if (base.is(TypeKind::Table)) {
    members.push_back(base);
  } else if (base.is(TypeKind::Intersection)) {
    members.assign(base.members().begin(), base.members().end());
  } else {
    // Any other declared type is returned whole, including a union that still has several members
    // once nil is gone.
    return declared;
  }
  const ValueType own = ValueType::table(table);
  if (std::find(members.begin(), members.end(), own) != members.end()) return declared;
  bool replaced = false;
  for (ValueType& m : members) {
    const std::optional<TableIndex> k = m.table_index();
    if (!k || *k == table || !ctx.table(*k).name) continue;
    if (!ctx.table_mut(table).name) {
      // The name and parents are copied out before the table is opened for writing, so nothing is
      // read through `cls` after that.
      const TableInfo& cls = ctx.table(*k);
      std::vector<TableIndex> parents{*k};
      for (TableIndex p : cls.parents)
        if (p != *k) parents.push_back(p);
      std::optional<std::string> name = cls.name;
      TableInfo& adopted = ctx.table_mut(table);
      adopted.name = std::move(name);
      adopted.parents = std::move(parents);
      adopted.base = *k;
    }
    m = own;
    replaced = true;
    break;
  }
  // No named class was there to replace, so the table joins the existing members in an
  // intersection.
  if (!replaced) members.push_back(own);
  ValueType folded = members.size() == 1 ? std::move(members.front()) : ValueType::intersection(std::move(members));
  if (!had_nil) return folded;
  return ValueType::union_of({std::move(folded), ValueType::nil()});
}

// Results are appended to `out`. Unless a transparent expression lies among the sources, the
// expression stands for itself.
void expr_value_sources(const AnalysisData& data, ExprId expr, std::vector<ExprId>& out) {
  std::vector<ExprId> sources;
  expr_root(data, expr, sources);
  const auto& transparent = data.transparent_exprs;
  const bool passes_through =
      !transparent.empty() &&
      std::any_of(sources.begin(), sources.end(), [&](ExprId e) { return transparent.contains(e); });
  if (!passes_through) {
    out.push_back(expr);
    return;
  }
  for (ExprId e : sources) {
    const Expr& x = data.expr(e);
    // Expressions that only hand on another's value are left out, so `out` may gain nothing.
    if (x.as<Expr::SameAs>() || transparent.contains(e)) continue;
    if (const auto* b = x.as<Expr::Binary>(); b && b->op == OperatorCode::Or) continue;
    out.push_back(e);
  }
}

}  // namespace orvane::engine::analysis
