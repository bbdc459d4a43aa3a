// Class fields other files write too: each field this file assigns on a class is
// typed from this file alone, from what the other writers say, or left as it is.
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/class_field_groups.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stage_steps.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

// Holds its own copies of the names, so it stays valid while field maps change. One class can give
// candidates on several tables.
struct ClassFieldCandidate {
  std::string class_name;
  TableIndex table;
  std::string field;
};

// A global main value does not rule a field out: one local expression among the others is enough
// to show that this file assigns it.
bool has_own_value(const FieldInfo& field) {
  if (!field.value_expr.is_global()) return true;
  return std::any_of(field.other_exprs.begin(), field.other_exprs.end(), [](ExprId e) { return !e.is_global(); });
}

void add_candidates(const FieldMap& fields, const std::string& class_name, TableIndex table,
                    std::vector<ClassFieldCandidate>& out) {
  for (const auto& [name, field] : fields)
    if (has_own_value(field)) out.push_back({class_name, table, std::string(name)});
}

// Gathers from two places: the file's own tables, and the file's copies of fields on shared
// tables.
std::vector<ClassFieldCandidate> collect_candidates(const AnalysisContext& ctx) {
  std::vector<ClassFieldCandidate> out;
  for (std::size_t t = 0; t < ctx.tables.size(); ++t) {
    const TableInfo& table = ctx.tables[t];
    // A table's own name wins. Only an unnamed table that is a stub copy takes the name of the
    // shared table it was copied from.
    const std::string* name = table.name ? &*table.name : nullptr;
    if (!name) {
      auto alias = ctx.stub_copy_of.find(TableIndex(t));
      if (alias != ctx.stub_copy_of.end()) {
        const TableInfo& shared = ctx.table(alias->second);
        if (shared.name) name = &*shared.name;
      }
    }
    if (name) add_candidates(table.fields, *name, TableIndex(t), out);
  }
  const std::uint64_t shared_count = ctx.store().tables.len();
  for (const auto& [table, fields] : ctx.field_overlay) {
    // Keeps overlay entries whose table lies in the shared store: with 10 shared tables, positions
    // 0 to 9 pass and 10 is skipped.
    if (!table.is_global() || table.position() >= shared_count) continue;
    const TableInfo& shared = ctx.table(table);
    if (shared.name) add_candidates(fields, *shared.name, table, out);
  }
  // Deciding a candidate can push new expressions, so this order also settles the order in which
  // those are created.
  if (out.size() >= 2)
    std::sort(out.begin(), out.end(), [](const ClassFieldCandidate& a, const ClassFieldCandidate& b) {
      return std::tie(a.table, a.class_name, a.field) < std::tie(b.table, b.class_name, b.field);
    });
  return out;
}

// The field as this file holds it: a local table's own, or the file's copy of a shared one.
FieldInfo* field_of(AnalysisContext& ctx, TableIndex table, const std::string& name) {
  // For a shared table only the overlay copy is handed out, or null when there is none, so callers
  // never change the shared record itself.
  if (!table.is_global()) return ctx.table_mut(table).fields.find(name);
  auto it = ctx.field_overlay.find(table);
  return it == ctx.field_overlay.end() ? nullptr : it->second.find(name);
}

// A field without doc text whose type this step may change.
FieldInfo* changeable_field(AnalysisContext& ctx, TableIndex table, const std::string& name) {
  // Null means either that the field is missing or that it has doc text. Callers treat both alike
  // and leave the field alone.
  FieldInfo* field = field_of(ctx, table, name);
  return field && !field->description ? field : nullptr;
}

// Each caller follows this with an entry in field_value_substitutes for the field's value
// expression.
void clear_type(FieldInfo& field) {
  field.ty.reset();
  field.annotation.reset();
}

// Points into the store, so the result must not outlive it. Null means the class has no writer
// entry.
const std::vector<WriterEntry>* writers_of(const PreResolvedGlobals& store, const std::string& class_name) {
  auto it = store.class_writer_files.find(class_name);
  return it == store.class_writer_files.end() ? nullptr : &it->second;
}

void add_dependencies(AnalysisContext& ctx, const PreResolvedGlobals& store, const std::string& class_name) {
  if (const auto* writers = writers_of(store, class_name))
    for (const WriterEntry& writer : *writers) ctx.resolve.dependency_files.insert({writer.path, writer.tag});
}

// Plain equality is tried first; the path keys are compared only when the spellings differ.
bool same_path(std::string_view a, std::string_view b) { return a == b || core::path_key_equal(a, b); }

// This file is the class's only Lua writer and another of its tables holds the field too:
// the field is typed from this file's values.
bool type_from_this_file(AnalysisContext& ctx, const ClassFieldCandidate& c, TableIndex class_table,
                         const std::string& path) {
  // The first of the three ways to type a field. Every test comes before the first change, so
  // returning false leaves the field intact for the next way.
  if (class_field_value_groups(ctx, class_table, c.field).size() < 2) return false;
  const std::optional<std::string> writer = hooks_of(ctx).unique_lua_writer(*ctx.shared, c.class_name);
  if (!writer || !same_path(*writer, path)) return false;
  FieldInfo* field = changeable_field(ctx, c.table, c.field);
  if (!field) return false;
  clear_type(*field);
  const ExprId value = field->value_expr;
  // Both maps are keyed by the value expression, and assigning replaces whatever was stored for
  // that expression before.
  ctx.resolve_state.field_value_substitutes.insert_or_assign(value, std::nullopt);
  ctx.resolve_state.class_field_value_exprs.insert_or_assign(value, ClassFieldRef{class_table, c.field});
  return true;
}

// The other writers' answer for the field; false when the lookup does not apply.
bool type_from_other_writers(AnalysisContext& ctx, const PreResolvedGlobals& store, const ClassFieldCandidate& c,
                             TableIndex class_table) {
  // The lookup receives the context mutable, so the field pointer is fetched only after it has
  // returned.
  DeferredFieldType answer = hooks_of(ctx).resolve_deferred_field_type(ctx, c.class_name, c.field);
  if (!answer.applicable) return false;
  // Recorded before the field is checked: the file depends on the other writers even when doc text
  // keeps the field's type as it is.
  add_dependencies(ctx, store, c.class_name);
  FieldInfo* field = changeable_field(ctx, c.table, c.field);
  // The lookup did apply, so this still returns true and the fallback is not tried.
  if (!field) return true;
  clear_type(*field);
  const ExprId value = field->value_expr;
  // Stays empty when the lookup applies but finds no type. The field has lost its old type by
  // then, and the empty substitute is what gets recorded.
  std::optional<ExprId> substitute;
  if (answer.type) substitute = ctx.push_expr(Expr::Constant{std::move(*answer.type)});
  ctx.resolve_state.field_value_substitutes.insert_or_assign(value, substitute);
  // With fewer than two value groups the substitute alone is recorded, without a reference back to
  // the class field.
  if (class_field_value_groups(ctx, class_table, c.field).size() >= 2)
    ctx.resolve_state.class_field_value_exprs.insert_or_assign(value, ClassFieldRef{class_table, c.field});
  return true;
}

// A fallback type is written straight into the field and the field is listed as deferred-typed.
// Without one, only a field that already has the deferred map table as its type is touched.
void type_by_fallback(AnalysisContext& ctx, const PreResolvedGlobals& store, const ClassFieldCandidate& c) {
  const ResolveHooks& hooks = hooks_of(ctx);
  if (std::optional<core::ValueType> type = hooks.resolve_deferred_field_fallback(ctx, c.class_name, c.field)) {
    FieldInfo* field = changeable_field(ctx, c.table, c.field);
    if (!field) return;
    field->ty = std::move(*type);
    ctx.resolve_state.deferred_typed_fields.emplace(c.table, c.field);
    add_dependencies(ctx, store, c.class_name);
    return;
  }
  const std::optional<TableIndex> map_table = hooks.deferred_field_map_table(ctx, c.class_name, c.field);
  if (!map_table) return;
  core::ValueType map_type = core::ValueType::table(*map_table);
  FieldInfo* field = changeable_field(ctx, c.table, c.field);
  // A field with no type, or with any type other than this very table, is left as it is.
  if (!field || !field->ty || !field->ty->eq(map_type)) return;
  clear_type(*field);
  const ExprId value = field->value_expr;
  ctx.resolve_state.field_value_substitutes.insert_or_assign(value, std::nullopt);
  // The table type moves from the field to a constant expression stored under the field's value,
  // while the ordinary substitute for that value stays empty.
  const ExprId constant = ctx.push_expr(Expr::Constant{std::move(map_type)});
  ctx.resolve_state.field_value_table_substitutes.insert_or_assign(value, constant);
}

// Tries this file, then the other writers, then the fallback, and stops at the first that applies.
// Classes that are excluded or unknown to the store, and fields that are missing there or not
// open, are left alone.
void decide(AnalysisContext& ctx, const PreResolvedGlobals& store, const std::string& path,
            const ClassFieldCandidate& c) {
  if (store.cross_file_excluded_classes.contains(c.class_name)) return;
  auto class_it = store.classes.find(c.class_name);
  if (class_it == store.classes.end()) return;
  const TableIndex class_table = class_it->second;
  // Read from the class's table in the store, which may be a different table from the candidate's
  // own.
  const FieldInfo* shared_field = ctx.table(class_table).fields.find(c.field);
  if (!shared_field || !ctx.services->shared_field_is_open(ctx, *shared_field, c.class_name, c.field)) return;
  // A copy of a shared table's field takes part only if this file is listed as a writer of the
  // class. Otherwise its type is just seeded from its own value. Local tables skip this test.
  if (c.table.is_global()) {
    const auto* writers = writers_of(store, c.class_name);
    const bool writes_here = writers && std::any_of(writers->begin(), writers->end(), [&](const WriterEntry& w) {
                               return same_path(w.path, path);
                             });
    if (!writes_here) {
      if (const FieldInfo* field = field_of(ctx, c.table, c.field))
        seed_shared_field_type(ctx, c.table, c.field, field->value_expr);
      return;
    }
  }
  if (type_from_this_file(ctx, c, class_table, path)) return;
  if (type_from_other_writers(ctx, store, c, class_table)) return;
  type_by_fallback(ctx, store, c);
}

}  // namespace

void seed_cross_file_class_fields(AnalysisContext& ctx) {
  if (!ctx.current_path || !ctx.shared) return;
  // Held for the step: deferred lookups may analyse other files meanwhile.
  const StoreRef store = ctx.shared;
  const std::string path = *ctx.current_path;
  if (store->class_writer_files.empty()) return;
  // The candidates are complete before the first decision, so no field map is being walked while
  // decide changes fields.
  for (const ClassFieldCandidate& candidate : collect_candidates(ctx)) decide(ctx, *store, path, candidate);
}

}  // namespace orvane::engine::analysis::resolve
