// The value members of global tables: members assigned a call result, members assigned a
// field of another global, the add-on namespace's fields as roots, and every still open member.
#include <string>
#include <utility>

#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/class_lineage.hpp"
#include "engine/pre_globals/declared_type.hpp"
#include "engine/pre_globals/global_symbol_passes.hpp"
#include "engine/pre_globals/table_entries.hpp"
#include "engine/pre_globals/table_fields.hpp"
#include "engine/pre_globals/call_types.hpp"
#include "engine/pre_globals/table_paths.hpp"

namespace orvane::engine::pre_globals {

using core::TypeKind;
using core::ValueType;
namespace kinds = annotations::global_kind;
namespace values = annotations::value_kind;

namespace {

// The table a value member is written into, with its path text.
struct ValueMemberOwner {
  // For a member `A.b.c` this is the table of `A.b`, and the path text is "A.b". Text and member
  // name together form the cache key for a table stored in that member.
  TableIndex table;
  std::string path;
};

// No scan fact says that a call's result is not a table, so every call result may be one.
bool member_call_is_not_table(const annotations::ExternalGlobal&) { return false; }

// Any, or a table reference without an id: a field type that a better one may replace.
bool is_open_member_type(const ValueType& type) {
  // Any and a plain `table` are open; a table with an id, string or nil is settled. The function
  // takes a type, so callers decide for themselves what a field without a type means, and they
  // treat it as settled.
  return type.kind() == TypeKind::Any || (type.kind() == TypeKind::Table && !type.table_index());
}

// The owner table of a member below its root global; none when the member is skipped.
std::optional<ValueMemberOwner> value_member_owner(StubStoreBuilder& builder, const annotations::ExternalGlobal& global,
                                        std::span<const std::string> path, std::string_view member,
                                        const BuildContext& context) {
  model::PreResolvedGlobals& store = builder.store;
  // Tested before the path is walked, since the walk creates and forks tables as it goes, and a
  // skipped member should not leave any behind.
  if (root_is_class_global(context, builder.class_globals, global, path)) return std::nullopt;
  std::optional<TableIndex> root = table_named(builder.global_tables, global.name);
  if (!root) root = table_named(store.classes, global.name);
  if (!root) return std::nullopt;
  TablePathContext paths{store.tables, store.exprs, builder.path_tables, store.field_locations,
                         builder.implicit_protected};
  std::optional<TablePathEnd> end = resolve_table_path(*root, global.name, path, paths, global);
  if (!end) return std::nullopt;
  // This can be asked only once the walk has found the owner, so the tables along the path exist
  // even when the member is then skipped.
  if (inherits_field(store.tables, store.declared_class_fields, end->table, member)) return std::nullopt;
  return ValueMemberOwner{end->table, std::move(end->path)};
}

// Stores member `name` of `owner` as a constant of `type`; returns the constant's id.
ExprId write_value_member_field(StubStoreBuilder& builder, TableIndex owner, std::string_view name,
                          const annotations::ExternalGlobal& global, ValueType type,
                          std::optional<ValueType> declared, std::optional<std::string> annotation_text) {
  // Replaces the whole field, so nothing of an earlier field of that name carries over. An
  // undeclared type goes into the constant alone and `ty` stays empty, which makes later passes
  // see the member as settled.
  model::PreResolvedGlobals& store = builder.store;
  model::FieldInfo field;
  field.value_expr = push_constant(store.exprs, std::move(type));
  field.ty = std::move(declared);
  field.signature_text = std::move(annotation_text);
  // A visibility given by the declaration goes before the underscore rule, so a member `_x` marked
  // private stays private.
  if (global.visibility != annotations::VISIBILITY_PUBLIC) {
    field.visibility = global.visibility;
  } else if (builder.implicit_protected && name.starts_with("_")) {
    field.visibility = model::VISIBILITY_PROTECTED;
  }
  field.weak = true;
  // The id is copied out here because the field is moved from on the next line.
  const ExprId expr = field.value_expr;
  table_mut(store.tables, owner).fields.insert_or_assign(name, std::move(field));
  return expr;
}

// The type a field reference Root.a.b.c names: the last field's type, or its constant's.
std::optional<ValueType> field_reference_type(const StubStoreBuilder& builder, std::span<const std::string> path) {
  // A lone root name refers to no field, so it gives none.
  if (path.size() < 2) return std::nullopt;
  const model::PreResolvedGlobals& store = builder.store;
  // The root is looked for among global tables, then classes, then the first-level tables of the
  // add-on namespace; the first hit decides.
  std::optional<TableIndex> current = table_named(builder.global_tables, path.front());
  if (!current) current = table_named(store.classes, path.front());
  if (!current && !builder.path_tables.empty()) {
    auto cached = builder.path_tables.find(NamePair{annotations::ADDON_NS_ROOT, path.front()});
    if (cached != builder.path_tables.end()) current = cached->second;
  }
  if (!current) return std::nullopt;
  for (std::size_t i = 1; i < path.size(); ++i) {
    // Parents are searched too, so a reference may pass through an inherited field.
    const model::FieldInfo* field = find_table_field(store.tables, current->position(), path[i]);
    if (!field) return std::nullopt;
    const ValueType* constant = constant_type(store.exprs, field->value_expr);
    if (i + 1 == path.size()) {
      // For the last name the declared type wins over the constant, even when it is a plain
      // `table` and the constant knows the id.
      if (field->ty) return field->ty;
      if (constant) return *constant;
      return std::nullopt;
    }
    // A step on the way needs a table id. For {A, b, c}, `b` may be declared as plain `table`
    // while its constant names table 9; the walk then goes on in table 9.
    if (field->ty && field->ty->kind() == TypeKind::Table && field->ty->table_index()) {
      current = field->ty->table_index();
    } else if (constant && constant->kind() == TypeKind::Table && constant->table_index()) {
      current = constant->table_index();
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool value_member_pair_in(const DeclaredFieldSet& set, TableIndex table, std::string_view name) {
  return !set.empty() && set.contains({table, std::string(name)});
}

}  // namespace

// Handles members such as `A.b = f()`. A table the member already holds is kept and given the
// call's type; otherwise the call's type is written, with a table as the fallback when the call
// gives none.
void write_call_valued_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                               const BuildContext& context) {
  model::PreResolvedGlobals& store = builder.store;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* member = global.kind.as<kinds::Field>();
    const auto* call = member ? member->value.as<values::FunctionCall>() : nullptr;
    if (!call) continue;
    std::optional<ValueMemberOwner> owner = value_member_owner(builder, global, member->owner_path, member->name, context);
    if (!owner) continue;
    const TableIndex table = owner->table;
    const std::string& name = member->name;
    const bool not_table = member_call_is_not_table(global);
    const bool declared = value_member_pair_in(builder.declared_fields, table, name);
    // Looks the field up anew at each use, as a pointer kept across writes to the tables could go
    // stale.
    auto own_field = [&]() -> const model::FieldInfo* { return table_at(store.tables, table).fields.find(name); };

    const model::FieldInfo* own = own_field();
    const bool keep = not_table && (declared || (own && own->ty));
    // With `A.b = f()` and `A.b.c = 1`, `b` has a child. It has to enter the set before the lookup
    // below, which accepts a nested table only for members the set lists.
    if (!keep && context.has_child(global.name, member->owner_path, name))
      builder.call_rooted_members.insert({table, name});
    if (!keep) {
      if (std::optional<TableIndex> nested =
              declared_nested_table(builder.call_rooted_members, store.tables, store.exprs, table, name)) {
        std::optional<ValueType> type = global.rare().types.empty() ? call_value_type(builder, *call, name)
                                                             : resolve_declared_type(store, global.rare().types.front());
        // The nested table takes on the type's classes or fields instead of being replaced, so
        // children already attached, such as `c`, survive.
        apply_declared_table_type(table, name, *nested, type, store.tables, false);
        copy_field_location(store.field_locations, table, name, global);
        continue;
      }
    }

    const bool referenced = value_member_pair_in(builder.reference_fields, table, name);
    own = own_field();
    // A settled field stays unless one of the two sets lists it. A missing field, or one typed Any
    // or plain `table`, goes on to be written.
    if (!referenced && !declared && own && !(own->ty && is_open_member_type(*own->ty))) continue;

    if (!global.rare().types.empty()) {
      std::optional<ValueType> type = resolve_declared_type(store, global.rare().types.front());
      // A declared type that does not resolve leaves the member alone; the call's type is not used
      // in its place.
      if (!type) continue;
      write_value_member_field(builder, table, name, global, *type, type, std::nullopt);
    } else {
      std::optional<ValueType> type = call_value_type(builder, *call, name);
      if (!type) {
        own = own_field();
        const bool settled_own = own && !(own->ty && is_open_member_type(*own->ty));
        // The type is unknown and the member was already written or declared, so its present field
        // tells more than a fallback table would. Just the location is recorded.
        if (referenced || (declared && (!not_table || settled_own))) {
          copy_field_location(store.field_locations, table, name, global);
          continue;
        }
        if (not_table) {
          type = ValueType::any();
        } else if (global.name == annotations::ADDON_NS_ROOT) {
          model::TableInfo fresh;
          fresh.open_shape = true;
          const TableIndex created = push_table(store.tables, std::move(fresh));
          // The cache entry lets `field_reference_type` find the table by name and lets
          // `register_addon_namespace_roots` turn it into a root.
          builder.path_tables.insert_or_assign({std::string(annotations::ADDON_NS_ROOT), name}, created);
          type = ValueType::table(created);
        } else {
          type = ValueType::table();
        }
      }
      write_value_member_field(builder, table, name, global, std::move(*type), std::nullopt, std::nullopt);
    }
    builder.declared_fields.insert({table, name});
    // Being in this set lets a later call for the same member get past the settled-field test: a
    // known type overwrites the member, an unknown one leaves the field as it is.
    builder.reference_fields.insert({table, name});
    copy_field_location(store.field_locations, table, name, global);
  }
}

// Handles members such as `A.x = B.y`. There is a single round in list order, so if `B.y` gets its
// type from a later entry, `A.x` is not typed here. Members with a declared type are left to
// `write_value_members`.
void write_field_reference_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                                   const BuildContext& context) {
  model::PreResolvedGlobals& store = builder.store;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* member = global.kind.as<kinds::Field>();
    const auto* ref = member ? member->value.as<values::FieldRef>() : nullptr;
    if (!ref || !global.rare().types.empty()) continue;
    std::optional<ValueMemberOwner> owner = value_member_owner(builder, global, member->owner_path, member->name, context);
    if (!owner) continue;
    const TableIndex table = owner->table;
    const std::string& name = member->name;
    // A member in `declared_fields` may be replaced even when settled; one outside it has to be
    // missing or open.
    if (!value_member_pair_in(builder.declared_fields, table, name)) {
      const model::FieldInfo* own = table_at(store.tables, table).fields.find(name);
      if (own && !(own->ty && is_open_member_type(*own->ty))) continue;
    }
    std::optional<ValueType> type = field_reference_type(builder, ref->path);
    if (!type) continue;
    write_value_member_field(builder, table, name, global, std::move(*type), std::nullopt, std::nullopt);
    builder.declared_fields.insert({table, name});
    copy_field_location(store.field_locations, table, name, global);
  }
}

void register_addon_namespace_roots(StubStoreBuilder& builder) {
  // Only keys whose holder is the namespace root itself match, so a table stored deeper in the
  // namespace is not made a root. A global table that already has the name is kept.
  for (const auto& [key, table] : builder.path_tables)
    if (key.first == annotations::ADDON_NS_ROOT) builder.global_tables.try_emplace(key.second, table);
}

// Takes the members still open, so it belongs after the call and reference passes: the fields they
// write without a declared type count as settled here and are kept.
void write_value_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                         const BuildContext& context) {
  model::PreResolvedGlobals& store = builder.store;
  for (const annotations::ExternalGlobal& global : globals) {
    const auto* member = global.kind.as<kinds::Field>();
    if (!member) continue;
    std::optional<ValueMemberOwner> owner = value_member_owner(builder, global, member->owner_path, member->name, context);
    if (!owner) continue;
    const TableIndex table = owner->table;
    const std::string& name = member->name;
    if (const model::FieldInfo* own = table_at(store.tables, table).fields.find(name))
      if (own->signature_text || !own->ty || !is_open_member_type(*own->ty)) continue;

    std::optional<ValueType> type;
    if (!global.rare().types.empty()) {
      type = resolve_declared_type(store, global.rare().types.front());
      if (!type) continue;
    } else if (const auto* entries = member->value.as<values::Table>()) {
      // Without this cache entry, a later walk through the member could still follow a table
      // cached for the same path before, and its additions would miss the constructor's entries.
      const TableIndex created = push_empty_table(store.tables);
      EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals,
                           builder.pending_call_fields};
      materialize_table_entries(created.position(), entries->entries, targets);
      builder.path_tables.insert_or_assign({owner->path, name}, created);
      type = ValueType::table(created);
    } else {
      switch (member->value.kind()) {
        case annotations::FieldValueKindIndex::String: type = ValueType::string(); break;
        case annotations::FieldValueKindIndex::Number: type = ValueType::number(); break;
        case annotations::FieldValueKindIndex::Boolean: type = ValueType::boolean(); break;
        case annotations::FieldValueKindIndex::Nil: type = ValueType::nil(); break;
        case annotations::FieldValueKindIndex::Function: type = ValueType::function(); break;
        default: break;
      }
      // An undeclared call or field reference has no literal kind to go by, so it ends here and
      // the member stays as it is.
      if (!type) continue;
    }
    // The copy is made before `type` is moved into the constant. Without a declaration it stays
    // empty, so a literal's type is found through the constant.
    std::optional<ValueType> declared = global.rare().types.empty() ? std::nullopt : type;
    std::optional<std::string> text;
    // The text is kept for a written annotation only. A field that has it is not replaced by a
    // later entry of this pass.
    if (!global.rare().types.empty() && global.has_type_annotation) text = global.rare().types.front().to_text();
    const ExprId expr = write_value_member_field(builder, table, name, global, std::move(*type), std::move(declared),
                                           std::move(text));
    // The literal's text is stored under the id of the constant just written, so it has to follow
    // the write. This holds for a number with a declared type as well.
    if (const auto* number = member->value.as<values::Number>(); number && number->text)
      store.number_literals.write().insert_or_assign(expr, *number->text);
    copy_field_location(store.field_locations, table, name, global);
  }
}

}  // namespace orvane::engine::pre_globals
