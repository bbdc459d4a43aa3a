// The field lookups of type resolution: each asks its resolver once per analysis and keeps
// the answer in the file's own tables or overlay copies, never in a store record.
#include "engine/analysis/deferred/field_lookups.hpp"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "engine/analysis/deferred/answer_filters.hpp"
#include "engine/analysis/deferred/class_field_tests.hpp"
#include "engine/analysis/deferred/lookup_operations.hpp"
#include "engine/analysis/deferred/method_types.hpp"
#include "engine/analysis/deferred/owner_search.hpp"
#include "engine/analysis/deferred/thread_context.hpp"
#include "engine/analysis/deferred/type_folding.hpp"
#include "engine/analysis/deferred/writer_answers.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;
using core::ValueType;
using model::ExprId;
using model::FieldInfo;
using model::PreResolvedGlobals;
using model::TableIndex;

namespace {

bool lookup_field_declared(const FieldInfo& field) { return field.annotation || field.signature_text; }

// Only other files write the field: its value and every further definition are store ids.
bool lookup_field_written_elsewhere(const FieldInfo& field) {
  // With no further definitions the second test holds trivially, so the main value alone decides.
  return field.value_expr.is_global() &&
         std::all_of(field.other_exprs.begin(), field.other_exprs.end(), [](ExprId e) { return e.is_global(); });
}

bool lookup_table_with_record(const ValueType& type) { return type.is(TypeKind::Table) && type.table_index(); }

// The constant a store expression holds; null for anything else.
const ValueType* lookup_store_constant(const PreResolvedGlobals& store, ExprId id) {
  // An id from the file's own analysis must not be used as a position in the store, so it is
  // turned away before the lookup.
  if (!id.is_global()) return nullptr;
  const model::Expr* expr = store.exprs.find(id.position());
  const auto* constant = expr ? expr->as<model::Expr::Constant>() : nullptr;
  return constant ? &constant->type : nullptr;
}

void lookup_note_dependencies(AnalysisContext& ctx, const core::PathSet& paths) {
  for (const std::string& path : paths) ctx.resolve.dependency_files.insert(DependencyFile{path, 0});
}

// The overlay copy of a store table's field, when this analysis made one.
const FieldInfo* lookup_overlay_field(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  // The overlay is searched without creating an entry, so asking about a table leaves the overlay
  // as it was.
  auto it = ctx.field_overlay.find(table);
  return it == ctx.field_overlay.end() ? nullptr : it->second.find(name);
}

// The store class table's member the class writers type; the answer goes into the owner's overlay.
bool resolve_deferred_class_member(AnalysisContext& ctx, TableIndex owner, std::string_view name) {
  const PreResolvedGlobals& store = ctx.store();
  if (!owner.is_global() || owner.position() >= store.tables.len()) return false;
  const model::TableInfo& table = store.tables.get(owner.position());
  const FieldInfo* field = table.fields.find(name);
  if (!field || !table.name) return false;
  const std::string& class_name = *table.name;
  if (!wants_writer_type(*field, store, class_name, name)) return false;
  // A nested analysis only fills placeholders: anything more would depend on the reading order.
  if (deferred_context_active() && !value_is_open(*field, store)) return false;
  // The whole field is copied, so the overlay entry keeps its value expression, annotation and
  // other data, and only the type differs from the store record.
  FieldInfo copy = *field;
  auto writers = store.class_writer_files.find(class_name);
  if (writers == store.class_writer_files.end()) return false;

  const model::StoreRef index = ctx.shared;
  const std::optional<std::string_view> path =
      ctx.current_path ? std::optional<std::string_view>(*ctx.current_path) : std::nullopt;
  std::optional<ValueType> answer =
      platform::grow_stack([&] { return resolve_deferred_member(index, class_name, name, path); });
  if (!answer) return false;
  // Every listed writer of the class becomes a dependency with its own tag, since a change in one
  // of them may change the member's type.
  for (const model::WriterEntry& w : writers->second) ctx.resolve.dependency_files.insert(DependencyFile{w.path, w.tag});
  // If the field's value is itself a class table, that table is merged into the answer so that its
  // link to the class is not lost.
  if (const std::optional<FieldClassTable> held = class_table_of_field(ctx, copy); held && held->is_class) {
    answer = merge_with_class_table(*answer, held->table);
  }
  // The value expression is read here, before the copy is moved into the overlay below.
  ctx.deferred.settled_fields.emplace(owner, copy.value_expr);
  copy.ty = std::move(answer);
  ctx.field_overlay[owner].insert_or_assign(name, std::move(copy));
  return true;
}

// Copies the owner's overlay type onto the own starting table's field; true when that changed it.
bool copy_owner_type(AnalysisContext& ctx, TableIndex table, TableIndex owner, std::string_view name, bool so_far) {
  const FieldInfo* source = lookup_overlay_field(ctx, owner, name);
  if (!source || !source->ty) return so_far;
  // The type is taken by value, so no pointer into the overlay is needed once the table is opened
  // for writing.
  const ValueType type = *source->ty;
  FieldInfo* own = ctx.table_mut(table).fields.find(name);
  if (!own) return so_far;
  const bool same = own->ty && own->ty->eq(type);
  // The field is marked as settled even when its type already matches, so an equal type also
  // counts as final for this table.
  ctx.deferred.settled_fields.emplace(table, own->value_expr);
  if (same) return so_far;
  own->ty = type;
  return true;
}

}  // namespace

// Finds the record that owns the field, asks the file that wrote its value for a type, and stores
// a usable answer on the owner. Declared fields and fields this file also writes are left alone.
// True means that a type was stored.
bool deferred_field_owner_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  if (!ctx.shared || ctx.shared->deferred_value_exprs.empty()) return false;
  const std::optional<FieldOwnerRecord> found = find_field_owner_record(ctx, table, name);
  if (!found || !found->record) return false;
  const TableIndex owner = found->owner;
  const FieldInfo& field = *found->record;
  if (!lookup_field_written_elsewhere(field) || lookup_field_declared(field)) return false;
  const ExprId value = field.value_expr;
  const PreResolvedGlobals& store = ctx.store();
  if (!store.deferred_value_exprs.contains(value)) return false;
  if (ctx.deferred.settled_fields.contains(std::make_pair(owner, value))) return false;
  // The attempt is recorded before the resolver runs. A second request for the same owner and
  // value therefore returns false at once, even if the first one failed, and so does a request
  // that comes back here during the resolution.
  if (!ctx.deferred.attempted_owner_fields.emplace(owner, value).second) return false;

  // A field known to hold a store table takes no answer that only says "some table".
  bool strict = false;
  if (field.ty) {
    // The field's own type has priority; the constant in the store is consulted only when the
    // field has no type.
    strict = lookup_table_with_record(*field.ty);
  } else if (const ValueType* constant = lookup_store_constant(store, value)) {
    strict = lookup_table_with_record(*constant);
  }
  // Without a writer entry there is no file to ask. The attempt stays recorded, so the search is
  // not repeated.
  const std::optional<WriterEntry> entry = expr_writer_entry(store, value);
  if (!entry) return false;
  const model::StoreRef index = ctx.shared;
  const std::string path = ctx.current_path.value_or(std::string());
  core::PathSet dependencies;
  std::optional<ValueType> answer = platform::grow_stack(
      [&] { return deferred_writer_type(index, *entry, 0, value.value(), path, dependencies); });
  // Dependencies are noted before the answer is judged: a missing or rejected answer also rests on
  // the files that were read.
  lookup_note_dependencies(ctx, dependencies);
  answer = usable_answer(std::move(answer), strict);
  if (!answer) return false;
  store_field_type(ctx, owner, name, std::move(*answer));
  return true;
}

// Resolves a class member on its store owner and then, if the lookup began at a table of this
// file, carries the type over to that table. For a store table only the overlay changes.
bool deferred_field_write_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  if (!ctx.shared || ctx.shared->class_writer_files.empty()) return false;
  const std::optional<TableIndex> found = find_field_owner(ctx, table, name);
  if (!found || !found->is_global()) return false;
  const TableIndex owner = *found;
  const bool own_start = !table.is_global();
  // An overlay entry means the owner's member was already answered, so the resolver is not asked
  // again. A start table of this file may still lack the type, and copying it can make the result
  // true.
  if (lookup_overlay_field(ctx, owner, name)) return own_start && copy_owner_type(ctx, table, owner, name, false);

  const PreResolvedGlobals& store = ctx.store();
  const model::TableInfo& record = ctx.table(owner);
  const FieldInfo* field = record.fields.find(name);
  if (!record.name || !store.class_writer_files.contains(*record.name) || !field) return false;
  // After an earlier attempt only the copy step remains. For a store table as the starting point
  // the result is false.
  if (!ctx.deferred.attempted_class_members.emplace(owner, field->value_expr).second) {
    return own_start && copy_owner_type(ctx, table, owner, name, false);
  }
  const bool stored = resolve_deferred_class_member(ctx, owner, name);
  if (!own_start) return stored;
  // The result is true if the resolver stored something or the copy changed the own table, hence
  // stored is passed on as the state so far.
  return copy_owner_type(ctx, table, owner, name, stored);
}

// Asks the sites that write a class field for its type and combines the answer with what the field
// already holds. Unlike the owner lookup, it does not turn away declared fields.
bool deferred_class_field_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  if (!ctx.shared || ctx.shared->class_field_writer_exprs.empty()) return false;
  const std::optional<FieldOwnerRecord> found = find_field_owner_record(ctx, table, name);
  if (!found || !found->record) return false;
  const TableIndex owner = found->owner;
  const FieldInfo& field = *found->record;
  if (!lookup_field_written_elsewhere(field)) return false;
  const ExprId value = field.value_expr;
  const PreResolvedGlobals& store = ctx.store();

  const bool placeholder = value_is_open(field, store);
  // The current type is copied here, before anything is stored on the owner, because it may be
  // needed for the combination below.
  const std::optional<ValueType> current = field.ty;
  const std::optional<FieldClassTable> held = class_table_of_field(ctx, field);
  const std::optional<TableIndex> class_table =
      held && held->is_class ? std::optional<TableIndex>(held->table) : std::nullopt;

  if (!store.class_field_writer_exprs.contains(value)) return false;
  if (!ctx.deferred.attempted_class_fields.emplace(owner, value).second) return false;
  // With no class table, no placeholder and no current type there is nothing the answer could be
  // combined with. The attempt was already recorded above, so the field is not tried again.
  if (!class_table && !placeholder && !current) return false;

  // The writer sites become dependencies before the question is put, so they are recorded even
  // when no answer comes back.
  for (const WriterSite& site : class_field_writer_sites(store, value)) {
    ctx.resolve.dependency_files.insert(DependencyFile{site.path, 0});
  }
  const std::optional<ValueType> answer = deferred_class_field_type(ctx.shared, value);
  if (!answer) return false;

  std::optional<ValueType> combined;
  // An open field takes the answer as it is, and one holding a class table takes the answer
  // widened with that table. An uninformative answer leaves the combination empty, so the field
  // keeps its type. A field that is neither open nor a class table combines the answer with its
  // current type instead.
  if (placeholder || class_table) {
    if (!is_uninformative(*answer)) combined = class_table ? widen_with_table(*answer, *class_table) : *answer;
  } else if (current) {
    combined = type_with_table_fields(*answer, *current);
  }
  if (!combined) return false;
  store_field_type(ctx, owner, name, std::move(*combined));
  ctx.deferred.settled_fields.emplace(owner, value);
  return true;
}

// Rechecks a weak, undeclared field whose current type is a class table, when its value is in the
// store's index of indexed expressions. The answer replaces the type, but only if it passes the
// strict filter.
bool deferred_method_owner_check(AnalysisContext& ctx, TableIndex table, std::string_view name) {
  if (!ctx.shared || ctx.shared->indexed_value_exprs.empty()) return false;
  const std::optional<FieldOwnerRecord> found = find_field_owner_record(ctx, table, name);
  if (!found || !found->record) return false;
  const TableIndex owner = found->owner;
  const FieldInfo& field = *found->record;
  if (!field.weak || lookup_field_declared(field) || !lookup_field_written_elsewhere(field)) return false;
  if (!field.ty || !table_type_is_class(ctx, *field.ty)) return false;
  const ExprId value = field.value_expr;
  // The attempt is recorded before the index is consulted, so a value that is absent from it is
  // also tried just once per owner.
  if (!ctx.deferred.attempted_method_owners.emplace(owner, value).second) return false;
  const PreResolvedGlobals& store = ctx.store();
  if (!store.indexed_value_exprs.contains(value)) return false;

  // The known writers are noted first; files the resolver reports through its dependency set are
  // added after it returns.
  if (auto writers = store.expr_writer_files.find(value); writers != store.expr_writer_files.end()) {
    for (const std::string& path : writers->second) ctx.resolve.dependency_files.insert(DependencyFile{path, 0});
  }
  const model::StoreRef index = ctx.shared;
  core::PathSet dependencies;
  std::optional<ValueType> answer =
      platform::grow_stack([&] { return resolve_deferred_method(index, value, dependencies); });
  lookup_note_dependencies(ctx, dependencies);
  answer = usable_answer(std::move(answer), true);
  if (!answer) return false;
  store_field_type(ctx, owner, name, std::move(*answer));
  ctx.deferred.settled_fields.emplace(owner, value);
  return true;
}

// The mirror is returned only if the table itself lacks the field and its linked table has it. A
// field on the table itself takes priority, and then the result is empty.
std::optional<TableIndex> mirrored_table_with_field(const AnalysisContext& ctx, TableIndex table,
                                                    std::string_view name) {
  auto link = ctx.ir.stub_table_links.find(table);
  if (link == ctx.ir.stub_table_links.end()) return std::nullopt;
  if (ctx.table(table).fields.contains(name)) return std::nullopt;
  const TableIndex mirror = link->second;
  if (!ctx.table(mirror).fields.contains(name)) return std::nullopt;
  return mirror;
}

// Applies when the value is a constant holding a class table of the store. With candidates {that
// table, number} the table is taken out and number is widened with it, giving one type instead of
// two. If the table is the only candidate, or the constant is something else, the list returns
// unchanged.
std::vector<ValueType> collapse_field_candidates(const AnalysisContext& ctx, ExprId value,
                                                 std::vector<ValueType> candidates) {
  const auto* constant = ctx.expr(value).as<model::Expr::Constant>();
  if (!constant || !lookup_table_with_record(constant->type)) return candidates;
  const TableIndex id = *constant->type.table_index();
  if (!id.is_global() || !ctx.table(id).is_class) return candidates;
  std::vector<ValueType> rest;
  for (const ValueType& candidate : candidates) {
    if (!candidate.eq(constant->type)) rest.push_back(candidate);
  }
  if (rest.empty()) return candidates;
  return {widen_with_table(ValueType::union_of(std::move(rest)), id)};
}

// Brings the own mirror tables in line with types that reached the overlay later. It works in two
// passes: the first collects the changes while iterating over the fields, the second writes them,
// so no field map is modified during its own iteration.
void settle_deferred_class_fields(AnalysisContext& ctx) {
  if (ctx.field_overlay.empty()) return;
  // Tables in id order, fields in their stored order: the pass reads the same in every run.
  std::vector<TableIndex> mirrors;
  // Only links that start at a table of this file are kept, since those are the tables this pass
  // writes to.
  for (const auto& [own, shared] : ctx.ir.stub_table_links) {
    if (!own.is_global()) mirrors.push_back(own);
  }
  std::sort(mirrors.begin(), mirrors.end(), [](TableIndex a, TableIndex b) { return a.value() < b.value(); });

  std::vector<std::tuple<std::string, TableIndex, ValueType>> settled;
  for (TableIndex table : mirrors) {
    for (const auto& [name, field] : ctx.table(table).fields) {
      if (!lookup_field_written_elsewhere(field)) continue;
      const std::optional<TableIndex> owner = find_field_owner(ctx, table, name);
      if (!owner || !owner->is_global() || *owner == table) continue;
      auto entry = ctx.field_overlay.find(*owner);
      if (entry == ctx.field_overlay.end() || entry->second.empty()) continue;
      const FieldInfo* written = std::as_const(entry->second).find(name);
      // The value expressions must match: a field of the same name that was first written
      // elsewhere is a different definition, and its type must not be taken over.
      if (!written || written->value_expr != field.value_expr || !written->ty) continue;
      // Fields that already have an equal type are skipped, so the second pass handles real
      // changes only.
      if (field.ty && field.ty->eq(*written->ty)) continue;
      settled.emplace_back(std::string(name), table, *written->ty);
    }
  }
  // The field is looked up again by name because the first pass kept no pointer to it. The settled
  // mark goes to the mirror table, not to the owner.
  for (auto& [name, table, type] : settled) {
    FieldInfo* field = ctx.table_mut(table).fields.find(name);
    if (!field) continue;
    field->ty = std::move(type);
    ctx.deferred.settled_fields.emplace(table, field->value_expr);
  }
}

// The list keeps the order of the stored definition sites. It is empty both for a value outside
// the class field index and for one without recorded sites.
std::vector<WriterSite> class_field_writer_sites(const PreResolvedGlobals& store, ExprId value) {
  std::vector<WriterSite> sites;
  if (!store.class_field_writer_exprs.contains(value)) return sites;
  auto listed = store.expr_definition_sites.find(value);
  if (listed == store.expr_definition_sites.end()) return sites;
  sites.reserve(listed->second.size());
  for (const core::ExternalLocation& at : listed->second) {
    sites.push_back(WriterSite{at.path, static_cast<std::uint32_t>(at.start)});
  }
  return sites;
}

// An empty store reference gives no answer. With an indexed value that has no sites, the resolver
// is still called, with an empty list.
std::optional<ValueType> deferred_class_field_type(const model::StoreRef& index, ExprId value) {
  if (!index || !index->class_field_writer_exprs.contains(value)) return std::nullopt;
  const std::vector<WriterSite> sites = class_field_writer_sites(*index, value);
  // A counted reference: the resolver may analyse other files against this store.
  const model::StoreRef held = index;
  return platform::grow_stack([&] { return resolve_deferred_for_build(held, sites); });
}

}  // namespace orvane::engine::analysis::deferred
