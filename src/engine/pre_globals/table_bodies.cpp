// Table bodies, value members and reference members of the stub-store build: table globals
// take their constructor entries, members assigned below a global become typed fields.
#include <optional>
#include <string>
#include <utility>

#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/declared_tables.hpp"
#include "engine/pre_globals/declared_type.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/table_fields.hpp"
#include "engine/pre_globals/table_paths.hpp"

namespace orvane::engine::pre_globals {

namespace kinds = annotations::global_kind;
namespace value_kind = annotations::value_kind;
using annotations::ExternalGlobal;
using annotations::FieldValueKindIndex;
using core::TypeKind;
using core::ValueType;

namespace {

// Open means any, or a table type that points at no particular table. A field with no type at all
// is not open, and both member passes rely on this to leave such a field in place.
bool body_is_open_type(const std::optional<ValueType>& type) {
  return type && (type->kind() == TypeKind::Any || (type->kind() == TypeKind::Table && !type->table_index()));
}

// The global's own visibility, else protected for "_" names when the build asks for it.
std::uint8_t body_member_visibility(const StubStoreBuilder& builder, const ExternalGlobal& global,
                                    std::string_view member) {
  if (global.visibility != annotations::VISIBILITY_PUBLIC) return global.visibility;
  return builder.implicit_protected && member.starts_with("_") ? model::VISIBILITY_PROTECTED
                                                                : model::VISIBILITY_PUBLIC;
}

// The owner of a value or reference member: the path walked from the root's table.
std::optional<TablePathEnd> body_member_owner(StubStoreBuilder& builder, const BuildContext& context,
                                              const ExternalGlobal& global, std::span<const std::string> path) {
  // An empty result makes both callers skip the member, so nothing is written for a path whose
  // root counts as a class global or has no table.
  if (root_is_class_global(context, builder.class_globals, global, path)) return std::nullopt;
  model::PreResolvedGlobals& store = builder.store;
  // A table global is preferred over a class of the same name; the class is tried only when the
  // first lookup finds nothing.
  std::optional<TableIndex> root = table_named(builder.global_tables, global.name);
  if (!root) root = table_named(store.classes, global.name);
  if (!root) return std::nullopt;
  TablePathContext walk{store.tables, store.exprs, builder.path_tables, store.field_locations,
                        builder.implicit_protected};
  return resolve_table_path(*root, global.name, path, walk, global);
}

// An existing field a value member may replace: an open type, or an anonymous table where the
// member declares a class.
bool body_field_yields(const StubStoreBuilder& builder, const ExternalGlobal& global, const model::FieldInfo& field) {
  // An open type gives way to whatever member comes. Past that, the member must declare a type
  // whose first entry is the plain name of a known class, and the field must be typed as a table
  // without a name. A field already typed as a named class therefore stays.
  if (body_is_open_type(field.ty)) return true;
  if (global.rare().types.empty() || !field.ty || field.ty->kind() != TypeKind::Table || !field.ty->table_index())
    return false;
  const std::string* name = global.rare().types.front().simple_text();
  if (!name || !builder.store.classes.contains(*name)) return false;
  return !table_at(builder.store.tables, *field.ty->table_index()).name;
}

// A field that stays still takes the member's literal text and, where they agree, its type text.
void keep_value_member_field(StubStoreBuilder& builder, const ExternalGlobal& global, const kinds::Field& member,
                             TableIndex owner) {
  model::PreResolvedGlobals& store = builder.store;
  // The field is dereferenced unchecked, so the caller must have found it in this owner first, as
  // add_value_member does.
  const model::FieldInfo& field = *table_at(store.tables, owner).fields.find(member.name);
  // The text is stored under the expression the field already has, replacing any text recorded
  // there. Strings lose their quotes, while numbers keep their source spelling.
  if (const auto* s = member.value.as<value_kind::String>(); s && s->text)
    store.string_literals.insert_or_assign(field.value_expr, unquote_string_literal(*s->text));
  if (const auto* n = member.value.as<value_kind::Number>(); n && n->text)
    store.number_literals.write().insert_or_assign(field.value_expr, std::string(*n->text));
  // Without declared types there is no text to record.
  if (field.signature_text || !global.has_type_annotation || global.rare().types.empty()) return;
  // The text is written only when the field's annotation equals the member's first declared type,
  // so the recorded text cannot disagree with the type the field holds.
  if (field.annotation != global.rare().types.front()) return;
  table_mut(store.tables, owner).fields.find(member.name)->signature_text = global.rare().types.front().to_text();
}

// The type of a new value member's field; none skips the member.
std::optional<ValueType> value_member_type(StubStoreBuilder& builder, DeclaredTablesScratch& scratch,
                                           const ExternalGlobal& global, const kinds::Field& member,
                                           const std::string& owner_path) {
  model::PreResolvedGlobals& store = builder.store;
  // A declared type wins over the assigned value, so the literal is looked at only when no type is
  // declared.
  if (!global.rare().types.empty()) return resolve_declared_type(store, global.rare().types.front());
  switch (member.value.kind()) {
    case FieldValueKindIndex::String: return ValueType::string();
    case FieldValueKindIndex::Number: return ValueType::number();
    case FieldValueKindIndex::Boolean: return ValueType::boolean();
    case FieldValueKindIndex::Nil: return ValueType::nil();
    case FieldValueKindIndex::Function: return ValueType::function();
    case FieldValueKindIndex::Table: {
      // The length before the append is the new table's position. With 40 tables stored, the new
      // one sits at 40 and its id is 40 above GLOBAL_ID_BASE.
      const std::uint64_t index = store.tables.len();
      store.tables.emplace_back();
      EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals,
                           builder.pending_call_fields};
      materialize_table_entries(index, member.value.as<value_kind::Table>()->entries, targets);
      const TableIndex table = TableIndex::global(index);
      // The table is recorded under its owner path and name, where a path walk using the builder's
      // path tables can find it. Listing it as merged keeps the merge branch of add_value_member
      // from adding another constructor to it.
      builder.path_tables.insert_or_assign({owner_path, member.name}, table);
      scratch.merged_tables.insert(table);
      return ValueType::table(table);
    }
    // With neither a declared type nor one of the literal kinds above, there is nothing to type
    // the field by, and the caller writes no field.
    default: return std::nullopt;
  }
}

void add_value_member(StubStoreBuilder& builder, const BuildContext& context, DeclaredTablesScratch& scratch,
                      const ExternalGlobal& global, const kinds::Field& member) {
  model::PreResolvedGlobals& store = builder.store;
  std::optional<TablePathEnd> owner_end = body_member_owner(builder, context, global, member.owner_path);
  if (!owner_end) return;
  const TableIndex owner = owner_end->table;
  // A pair in this set does not protect the field; it lets a later value member replace it. After
  // x = 1 and then x = "a" on the same owner, the first makes a number field and adds the pair,
  // and the second skips the keeping branch and writes a string field.
  const bool declared = builder.declared_fields.contains({owner, member.name});
  const model::FieldInfo* existing = table_at(store.tables, owner).fields.find(member.name);

  // A constructor assigned over an anonymous table merges into it, once per table.
  if (const auto* table_value = member.value.as<value_kind::Table>();
      table_value && global.rare().types.empty() && !declared && existing && !existing->ty) {
    // The merge needs a field without a type whose constant is an unnamed table. A second
    // constructor over the same table fails the merged check, falls to the keeping branch below
    // and changes nothing, because a table value has no literal text to record.
    const std::optional<TableIndex> nested = constant_table(store.exprs, existing->value_expr);
    if (nested && !table_at(store.tables, *nested).name && !scratch.merged_tables.contains(*nested)) {
      EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals,
                           builder.pending_call_fields};
      merge_declared_table_entries(*nested, table_value->entries, targets, builder.declared_fields);
      scratch.merged_tables.insert(*nested);
      copy_field_location(store.field_locations, owner, member.name, global);
      return;
    }
  }
  if (existing && !declared && !body_field_yields(builder, global, *existing)) {
    keep_value_member_field(builder, global, member, owner);
    return;
  }

  // This call may append a table to the store, and the existing field is not read after it.
  std::optional<ValueType> type = value_member_type(builder, scratch, global, member, owner_end->path);
  if (!type) return;
  model::FieldInfo field;
  // The constant gets its own copy of the type, because the type may be moved into the field a few
  // lines below.
  field.value_expr = push_constant(store.exprs, *type);
  if (const auto* n = member.value.as<value_kind::Number>(); n && n->text)
    store.number_literals.write().insert_or_assign(field.value_expr, std::string(*n->text));
  // Only a declared type becomes the field's own type. For a plain literal such as 5 the type
  // stays empty and number is known through the constant alone.
  if (!global.rare().types.empty()) {
    field.ty = std::move(type);
    if (global.has_type_annotation) field.signature_text = global.rare().types.front().to_text();
  }
  field.visibility = body_member_visibility(builder, global, member.name);
  field.flag_c = global.flavor_guard.bits();
  field.weak = true;
  table_mut(store.tables, owner).fields.insert_or_assign(member.name, std::move(field));
  builder.declared_fields.insert({owner, member.name});
  copy_field_location(store.field_locations, owner, member.name, global);
}

void add_reference_member(StubStoreBuilder& builder, const BuildContext& context, const ExternalGlobal& global,
                          const kinds::Field& member) {
  model::PreResolvedGlobals& store = builder.store;
  std::optional<TablePathEnd> owner_end = body_member_owner(builder, context, global, member.owner_path);
  if (!owner_end) return;
  const TableIndex owner = owner_end->table;
  // A reference fills a gap or replaces an open type. A field with a definite type, or with none,
  // is left as it is.
  if (const model::FieldInfo* existing = table_at(store.tables, owner).fields.find(member.name);
      existing && !body_is_open_type(existing->ty))
    return;

  ValueType type = ValueType::any();
  // The member's own name is looked up first as a class and then as a table directly under the
  // addon namespace root. The type found goes into the constant, not into the field's declared
  // type.
  if (std::optional<TableIndex> cls = table_named(store.classes, member.name)) {
    type = ValueType::table(*cls);
  } else if (auto cached = builder.path_tables.find(NamePair{annotations::ADDON_NS_ROOT, member.name});
             cached != builder.path_tables.end()) {
    type = ValueType::table(cached->second);
  } else {
    // An injected value may be called or indexed, so it gets both function and table; other
    // unresolved references stay any.
    if (member.value.kind() == FieldValueKindIndex::Injected)
      type = ValueType::intersection({ValueType::function(), ValueType::table()});
    // Only names that neither lookup resolved are recorded here, so a reference already tied to a
    // table is not in the set.
    builder.reference_fields.insert({owner, member.name});
  }
  model::FieldInfo field;
  field.value_expr = push_constant(store.exprs, std::move(type));
  field.visibility = body_member_visibility(builder, global, member.name);
  field.flag_c = global.flavor_guard.bits();
  field.weak = true;
  table_mut(store.tables, owner).fields.insert_or_assign(member.name, std::move(field));
  copy_field_location(store.field_locations, owner, member.name, global);
}

}  // namespace

void register_table_bodies(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                           const BuildContext& context, DeclaredTablesScratch& scratch) {
  model::PreResolvedGlobals& store = builder.store;
  EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals,
                       builder.pending_call_fields};
  // The three loops must keep this order, whatever order the globals were scanned in: constructor
  // entries, then members with a value or a declared type, then bare references. If t.x = other is
  // scanned before t.x = 5, the number is still written first, and the reference then finds the
  // field and leaves it.
  for (const ExternalGlobal& g : globals) {
    if (!g.kind.as<kinds::Table>() || g.working().table_fields.empty()) continue;
    if (std::optional<TableIndex> table = table_named(builder.global_tables, g.name))
      record_table_global_fields(g, *table, targets, store.field_locations, builder.declared_fields);
  }
  for (const ExternalGlobal& g : globals) {
    const auto* member = g.kind.as<kinds::Field>();
    // This test and the one in the last loop are exact opposites, so each field global goes to one
    // pass and not to both. A declared type is enough to bring a reference here.
    if (member && (!value_carries_no_type(member->value) || !g.rare().types.empty()))
      add_value_member(builder, context, scratch, g, *member);
  }
  for (const ExternalGlobal& g : globals) {
    const auto* member = g.kind.as<kinds::Field>();
    if (member && value_carries_no_type(member->value) && g.rare().types.empty())
      add_reference_member(builder, context, g, *member);
  }
}

}  // namespace orvane::engine::pre_globals
