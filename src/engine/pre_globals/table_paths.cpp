// Table paths and class field tables.
#include "engine/pre_globals/table_paths.hpp"

#include <utility>

#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/class_lineage.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/table_fields.hpp"

namespace orvane::engine::pre_globals {

using core::ValueType;
// Texts compare as views: the size test turns most away before any byte is read.
using namespace std::string_view_literals;

namespace {

// `table` without an id gives true; a table type with id 12, another kind, or no type at all gives
// false.
bool is_bare_table(const std::optional<ValueType>& type) {
  return type && type->kind() == core::TypeKind::Table && !type->table_index();
}

}  // namespace

// From "A" with names b, c the walk uses the cache keys ("A", "b") and ("A.b", "c") and returns
// the path "A.b.c". An empty `names` returns the start unchanged. When a step fails, cache entries
// written by earlier steps remain.
std::optional<TablePathEnd> resolve_table_path(TableIndex start, std::string_view start_path,
                                               std::span<const std::string> names, TablePathContext& context,
                                               const annotations::ExternalGlobal& attached) {
  TableIndex current = start;
  // Sized once for the whole path: appended name by name, the text outgrew its room and was
  // copied again on most walks.
  std::size_t length = start_path.size();
  // Each name adds one byte for its dot: "A" with b and c needs 1 + 2 + 2 = 5 bytes, exactly the
  // length of "A.b.c".
  for (const std::string& name : names) length += name.size() + 1;
  std::string text;
  text.reserve(length);
  text.append(start_path);
  for (const std::string& name : names) {
    auto cached = context.path_tables.empty() ? context.path_tables.end()
                                              : context.path_tables.find(NamePair{text, name});
    // The cache is asked before the field, so a table settled for this path by an earlier walk is
    // used even if the field's constant has changed since. Below it, the table's own fields are
    // searched and not its parents', so an inherited name counts as missing and gets a table of
    // its own here.
    if (cached != context.path_tables.end()) {
      current = cached->second;
    } else if (const model::FieldInfo* field = table_at(context.tables, current).fields.find(name)) {
      std::optional<TableIndex> held = constant_table(context.exprs, field->value_expr);
      if (!held) return std::nullopt;
      // A table without a name belongs to this path alone and can be extended directly.
      if (!table_at(context.tables, *held).name) {
        context.path_tables.insert_or_assign({text, name}, *held);
        current = *held;
      } else {
        // A class or instance on the way is forked into an instance of its own.
        model::TableInfo fork;
        // The fork carries the class's name and takes its lineage as parents, so inherited fields
        // still resolve, while members added further along the path land on the fork. Without it,
        // they would show up on the shared class table and so on its other users.
        fork.name = table_at(context.tables, *held).name;
        fork.parents = table_lineage(context.tables, *held);
        const TableIndex forked = push_table(context.tables, std::move(fork));
        const ExprId expr = push_constant(context.exprs, ValueType::table(forked));
        // The field is looked up again through write access: the earlier pointer is read-only and
        // may not survive the pushes above.
        model::FieldInfo& owner_field = *table_mut(context.tables, current).fields.find(name);
        owner_field.value_expr = expr;
        // The type is changed along with the constant, because a reader such as
        // `field_reference_type` takes the field's type before its constant and would otherwise
        // still reach the class table.
        owner_field.ty = ValueType::table(forked);
        context.path_tables.insert_or_assign({text, name}, forked);
        current = forked;
      }
    } else {
      const TableIndex created = push_empty_table(context.tables);
      model::FieldInfo added;
      added.value_expr = push_constant(context.exprs, ValueType::table(created));
      // With the prefix option set, a missing `_cache` becomes protected and `cache` public;
      // without it, both are public.
      added.visibility = context.implicit_protected_prefix && name.starts_with("_") ? model::VISIBILITY_PROTECTED
                                                                                    : model::VISIBILITY_PUBLIC;
      table_mut(context.tables, current).fields.insert_or_assign(name, std::move(added));
      copy_field_location(context.field_locations, current, name, attached);
      context.path_tables.insert_or_assign({text, name}, created);
      current = created;
    }
    // The name joins the text after the step, since the cache key pairs the path of the holder
    // with the name, not the path of the field itself.
    text.append(".").append(name);
  }
  return TablePathEnd{current, std::move(text)};
}

bool materialize_class_field_path(const BuildContext& context, TableIndex class_table, std::string_view owner,
                                  std::span<const std::string> member_path, Tables& tables, Exprs& exprs) {
  if (member_path.empty()) return false;
  const std::string& first = member_path.front();
  const model::FieldInfo* field = table_at(tables, class_table).fields.find(first);
  // A name the class table lacks can still count, as a table value member of the owner, but
  // nothing is created for it here.
  if (!field) return context.table_value_pairs.contains(NamePair{owner, first});
  const ValueType* value = constant_type(exprs, field->value_expr);
  // Both the declared type and the constant have to be a table without an id. A field whose
  // constant already names a table is left untouched, so its contents are not swapped for an empty
  // table.
  const bool placeholder = is_bare_table(field->ty) && value && value->kind() == core::TypeKind::Table &&
                           !value->table_index();
  if (placeholder && context.declared_table_fields.contains(NamePair{owner, first})) {
    const TableIndex created = push_empty_table(tables);
    const ExprId expr = push_constant(exprs, ValueType::table(created));
    table_mut(tables, class_table).fields.find(first)->value_expr = expr;
    // The field's type is still the plain `table` at this point; recording the pair lets
    // `type_class_field_tables` narrow it later.
    context.class_field_tables.emplace_back(class_table, first);
  }
  return true;
}

std::vector<std::pair<TableIndex, std::span<const EntryList* const>>> create_class_field_tables(
    const BuildContext& context, const ClassMap& classes, Tables& tables, Exprs& exprs) {
  std::vector<std::pair<TableIndex, std::span<const EntryList* const>>> created;
  if (classes.empty()) return created;
  for (const ClassFieldEntries& entry : context.class_field_entries) {
    std::optional<TableIndex> owner = table_named(classes, entry.owner);
    if (!owner) continue;
    // Write access first, as the workspace build's copy counts expect.
    const model::FieldInfo* field = table_mut(tables, *owner).fields.find(entry.field);
    if (!field || !is_bare_table(field->ty)) continue;
    // The id is taken from the current length, so the table pushed two lines down must be the very
    // next one: with 40 tables, the constant names position 40. A push in between would make the
    // constant point at the wrong table.
    const TableIndex table = TableIndex::global(tables.len());
    const ExprId expr = push_constant(exprs, ValueType::table(table));
    push_empty_table(tables);
    // Only the constant changes. The type stays a plain `table`, which is what
    // `type_class_field_tables` tests for before it sets the id.
    table_mut(tables, *owner).fields.find(entry.field)->value_expr = expr;
    // The entry lists are a span into the context and not a copy, so the context must outlive the
    // returned list.
    created.emplace_back(table, entry.entry_lists);
  }
  return created;
}

void type_class_field_tables(const BuildContext& context, const ClassMap& classes, Tables& tables,
                             const Exprs& exprs) {
  // Runs after the tables have been created and hung on their fields. A field with no constant
  // table stays a plain `table`, and a field reached from both loops below is changed once,
  // because its type has an id by the second visit.
  auto type_field = [&](TableIndex owner, std::string_view name) {
    const model::FieldInfo* field = table_at(tables, owner).fields.find(name);
    if (!field || !is_bare_table(field->ty)) return;
    std::optional<TableIndex> held = constant_table(exprs, field->value_expr);
    if (!held) return;
    model::FieldInfo& target = *table_mut(tables, owner).fields.find(name);
    target.ty = ValueType::table(*held);
    target.annotation.reset();
  };
  if (!classes.empty()) {
    for (const ClassFieldEntries& entry : context.class_field_entries)
      if (std::optional<TableIndex> owner = table_named(classes, entry.owner)) type_field(*owner, entry.field);
  }
  for (const auto& [owner, name] : context.class_field_tables) type_field(owner, name);
}

// An empty path, a member placed directly on the global, gives false. For root Foo and path {bar},
// an untyped member whose value carries no type gives true; otherwise the answer is true unless
// (Foo, bar) is among `table_member_pairs`.
bool root_is_class_global(const BuildContext& context, const model::StringSet& class_globals,
                          const annotations::ExternalGlobal& global, std::span<const std::string> member_path) {
  if (member_path.empty() || class_globals.empty() || !class_globals.contains(global.name)) return false;
  if (const auto* field = global.kind.as<annotations::global_kind::Field>(); field && global.rare().types.empty()) {
    if (value_carries_no_type(field->value)) return true;
  }
  return !context.table_member_pairs.contains(NamePair{global.name, member_path.front()});
}

void record_table_global_fields(const annotations::ExternalGlobal& global, TableIndex table, EntryTargets& targets,
                                FieldLocations& field_locations, DeclaredFieldSet& declared_fields) {
  // Without a source path there is no place to record, but the entries are still merged below.
  if (global.source_path) {
    // Read in place: each location takes its own copy.
    const std::string& path = global.source_path->native();
    // The table's locations are looked up once; its own copy is made by the first location
    // it lacks, and is then the one the later entries are asked against.
    const model::TableInfo& info = table_at(targets.tables, table);
    const model::StringMap<core::ExternalLocation>* known = field_locations.get(table);
    model::StringMap<core::ExternalLocation>* own = nullptr;
    for (const annotations::ScannedField& entry : global.working().table_fields) {
      // These keys stand for index types and not for a field name, so they have no field to
      // locate.
      if (std::string_view key = entry.key; key == "[any]"sv || key == "[string]"sv) continue;
      // This asks for the fields as they were before the merge, which is why the locations come
      // first: after it, the constructor's own names would already be in the table and be skipped.
      if (info.fields.contains(entry.key)) continue;
      if (!own) {
        // The shared map answers until the first missing key. From then on `own` answers, and
        // `known` is not read again, as it may refer to the map from before the copy.
        if (known && known->contains(entry.key)) continue;
        own = &field_locations.get_mut_copy(table);
      }
      // One lookup in the table's own copy, the location filled in its node; a key there stays.
      auto [it, inserted] = own->try_emplace(entry.key);
      // A key that occurs twice in the constructor keeps the location of its first entry.
      if (!inserted) continue;
      it->second.path = path;
      it->second.start = entry.key_range.start;
      it->second.end = entry.key_range.end;
    }
  }
  merge_declared_table_entries(table, std::span<const annotations::ScannedField>(global.working().table_fields), targets,
                               declared_fields);
}

}  // namespace orvane::engine::pre_globals
