// Field records with the cross-file writer facts applied, and the cross-file seed of
// a shared class field before this file reads its value.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "core/path_key.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve {

namespace {

// (table, name) pairs the warm-up already visited: a parent or related-table link
// cycle would recurse for ever, and the warm-up's answers are dropped anyway.
using WarmVisits = std::set<std::pair<std::uint64_t, std::string>, std::less<>>;

// Called again after each hook that reports a change, since a view taken earlier would still show
// the old record.
std::optional<FieldView> view_of(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const FieldInfo* field = find_field(ctx, table, name);
  if (!field) return std::nullopt;
  return field_view(*field, ctx);
}

// Looks at the table and its overlay only, not at parents.
bool has_own_field(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  return ctx.table(table).fields.find(name) != nullptr || overlay_field(ctx, table, name) != nullptr;
}

// T or one of its direct parents has a class whose cross-file field names list `name`.
bool class_fields_list(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  const auto& class_fields = ctx.store().cross_file_class_fields;
  if (class_fields.empty()) return false;
  // An unnamed table never matches, because the store keys these field names by class name.
  const auto lists = [&](TableIndex t) {
    const std::optional<std::string>& class_name = ctx.table(t).name;
    if (!class_name) return false;
    auto it = class_fields.find(*class_name);
    return it != class_fields.end() && it->second.contains(std::string(name));
  };
  if (lists(table)) return true;
  // Only one level up is checked; a field listed for a grandparent's class does not count here.
  const std::vector<TableIndex>& parents = ctx.table(table).parents;
  return std::any_of(parents.begin(), parents.end(), lists);
}

std::optional<FieldView> lookup(AnalysisContext& ctx, TableIndex table, std::string_view name, WarmVisits& visited);

// Runs a lookup for the effects of its hooks and drops the answer. The pair is marked before
// descending, so a cycle ends: from A linked to B and back to A, the second visit to A returns at
// once. Long link chains are why the stack may need to grow.
void warm(AnalysisContext& ctx, TableIndex table, std::string_view name, WarmVisits& visited) {
  if (!visited.emplace(table.value(), std::string(name)).second) return;
  platform::grow_stack([&] { (void)lookup(ctx, table, name, visited); });
}

// Linked and related tables are warmed first, then the record is read, then each deferred hook
// whose condition fits may refine it. Every later condition tests the view as the previous step
// left it, so the steps cannot be reordered freely.
std::optional<FieldView> lookup(AnalysisContext& ctx, TableIndex table, std::string_view name, WarmVisits& visited) {
  const ResolveHooks& hooks = hooks_of(ctx);
  // A field of the table's own hides the linked parent's, so the parent is warmed only when there
  // is none.
  if (auto parent = ctx.resolve.table_parent_links.find(table);
      parent != ctx.resolve.table_parent_links.end() && !has_own_field(ctx, table, name)) {
    warm(ctx, parent->second, name, visited);
  }
  if (std::optional<TableIndex> related = hooks.find_symbol_with_field_name(ctx, table, name)) {
    warm(ctx, *related, name, visited);
  }

  // Read after the warm-ups, so that whatever they changed is already in the view.
  std::optional<FieldView> view = view_of(ctx, table, name);
  if (!view) return std::nullopt;

  // A declared field takes part only if the declaration is not explicit and the store lists the
  // name for the class or a direct parent; placeholders and undeclared refinable fields always do.
  if (view->placeholder || view->undeclared_refinable ||
      (view->declared && !view->explicit_declaration && class_fields_list(ctx, table, name))) {
    if (hooks.deferred_field_write_lookup(ctx, table, name)) view = view_of(ctx, table, name);
  }
  // Skipped while a deferred context is active, unlike the owner lookup at the end, which asks
  // only for a deferred value.
  if (!hooks.deferred_context_active() && view && view->class_writer_expr && view->deferred_value_expr) {
    if (hooks.deferred_field_owner_lookup(ctx, table, name)) view = view_of(ctx, table, name);
  }
  if (view && view->class_writer_expr && hooks.deferred_class_field_lookup(ctx, table, name)) {
    view = view_of(ctx, table, name);
    // A hook's change can leave no field to view, and the conditions after this read through the
    // view.
    if (!view) return std::nullopt;
  }
  if (view && view->indexed_value_expr && hooks.deferred_method_owner_check(ctx, table, name)) {
    view = view_of(ctx, table, name);
    if (!view) return std::nullopt;
  }
  if (view && view->deferred_value_expr && hooks.deferred_field_owner_lookup(ctx, table, name)) {
    view = view_of(ctx, table, name);
  }
  return view;
}

}  // namespace

std::optional<FieldView> field_record_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  WarmVisits visited;
  // The starting pair counts as visited, so a link leading back to it does not repeat the whole
  // lookup.
  visited.emplace(table.value(), std::string(name));
  return lookup(ctx, table, name, visited);
}

// Gives this file's overlay field the type that other files' writers of the class establish. Each
// early return leaves the overlay as it was.
void seed_shared_field_type(AnalysisContext& ctx, TableIndex shared_table, std::string_view name, ExprId value) {
  const ResolveHooks& hooks = hooks_of(ctx);
  if (hooks.deferred_context_active() || ctx.resolve_state.field_value_substitutes.contains(value)) return;
  const PreResolvedGlobals& store = ctx.store();
  // The range test protects the store access by position further down.
  if (!shared_table.is_global() || shared_table.position() >= store.tables.len()) return;

  const std::optional<std::string>& class_name = ctx.table(shared_table).name;
  if (!class_name || store.class_writer_files.empty()) return;
  auto writers = store.class_writer_files.find(*class_name);
  if (writers == store.class_writer_files.end()) return;
  // This file's own assignments decide the field when it writes the class.
  if (ctx.current_path && std::any_of(writers->second.begin(), writers->second.end(), [&](const WriterEntry& w) {
        return core::path_key_equal(w.path, *ctx.current_path);
      })) {
    return;
  }
  if (store.cross_file_excluded_classes.contains(*class_name)) return;

  // Reads the store's record, not the overlay, so the openness test does not see what this file
  // has just written.
  const FieldInfo* stored = store.tables.get(shared_table.position()).fields.find(name);
  if (!stored || !ctx.services->shared_field_is_open(ctx, *stored, *class_name, name)) return;
  std::optional<core::ValueType> found = hooks.resolve_deferred_by_name(ctx, *class_name, name);
  if (!found) return;

  // Recorded as soon as a type is found, even if the overlay tests below then reject it, since the
  // answer already depended on those files.
  for (const WriterEntry& w : writers->second) ctx.resolve.dependency_files.insert(DependencyFile{w.path, w.tag});

  auto overlay = ctx.field_overlay.find(shared_table);
  if (overlay == ctx.field_overlay.end()) return;
  FieldInfo* field = overlay->second.find(name);
  // An annotated field keeps its type, and a field whose definition is another expression is not
  // the one being seeded. Otherwise the found type replaces even one copied from the store.
  if (!field || field->annotation || field->value_expr != value) return;
  field->ty = std::move(found);
}

}  // namespace orvane::engine::analysis::resolve
