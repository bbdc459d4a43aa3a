// Writer maps of the workspace globals.
#include "engine/pre_globals/shared/global_writers.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/shared/global_table_path.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::pre_globals::shared {

using core::TypeKind;
using core::ValueType;
namespace kinds = annotations::global_kind;
using annotations::FieldValueKindIndex;

namespace {

constexpr std::string_view ADDON_NS = "__addon_ns__";

// Appends the writer unless a writer with an equal path is there.
void add_writer(WriterEntry& entry, WriterRef writer) {
  const bool known = std::any_of(entry.writers.begin(), entry.writers.end(),
                                 [&](const WriterFile& w) { return core::path_key_equal(w.path, writer.path); });
  if (!known) entry.writers.push_back(WriterFile{std::string(writer.path), writer.marker});
}

template <class Key>
void record(WriterMap<Key>& map, Key key, WriterRef writer, bool in_addon_namespace) {
  add_writer(map.entry(key, in_addon_namespace), writer);
}

// The writer of a global that has a source path; it reads the global's path, which outlives it.
WriterRef writer_of(const annotations::ExternalGlobal& global) {
  return WriterRef{global.source_path->native(), global.source_marker};
}

// The field's type in place: its own, else its constant's; none for neither.
const ValueType* known_field_type(const GlobalStoreView& view, const model::FieldInfo& field) {
  if (field.ty) return &*field.ty;
  return constant_type(view.exprs, field.value_expr);
}

// The key's text is made only when some pair is claimed.
bool claimed(const GlobalStoreView& view, TableIndex table, std::string_view name) {
  return !view.claimed_field_keys.empty() && view.claimed_field_keys.contains({table, std::string(name)});
}

// Any list of (key, value kind) entries: a global's constructor fields or a nested table's entries.
template <class Entry>
void collect_entries(const GlobalStoreView& view, TableIndex table, std::span<const Entry> entries,
                     WriterRef writer, bool in_addon_namespace, FieldWriters& field_writers,
                     PendingWrites& pending, std::uint32_t depth) {
  if (depth > 8) return;
  // Looked up once: the walk writes no table, and a table's record never moves.
  const model::FieldMap& fields = table_at(view.tables, table).fields;
  for (const Entry& entry : entries) {
    if (entry.key == "[string]" || entry.key == "[any]") continue;
    const FieldValueKindIndex kind = entry.kind.kind();
    if (kind == FieldValueKindIndex::Nil || kind == FieldValueKindIndex::Function) continue;
    const model::FieldInfo* field = fields.find(entry.key);
    if (!field || field->signature_text || claimed(view, table, entry.key)) continue;
    if (kind == FieldValueKindIndex::String || kind == FieldValueKindIndex::Number ||
        kind == FieldValueKindIndex::Boolean) {
      pending.emplace_back(field->value_expr, writer);
      continue;
    }
    const ValueType* type = known_field_type(view, *field);
    if (const auto* nested = entry.kind.template as<annotations::value_kind::Table>();
        nested && type && type->kind() == TypeKind::Table && type->table_index()) {
      const TableIndex inner = *type->table_index();
      const model::TableInfo& info = table_at(view.tables, inner);
      if (!info.name && !info.is_bare()) {
        platform::grow_stack([&] {
          collect_constructor_writers(view, inner, nested->entries, writer, in_addon_namespace, field_writers, pending,
                                      depth + 1);
        });
        continue;
      }
    }
    if (is_open_to_writers(view, entry.key, type)) record(field_writers, field->value_expr, writer, in_addon_namespace);
  }
}

// A constructor writes a table of no class, or the class of the global's own name.
bool accepts_constructor(const GlobalStoreView& view, TableIndex table, std::string_view name) {
  const std::optional<std::string>& cls = table_at(view.tables, table).name;
  return !cls || *cls == name;
}

// Paths ordered component by component, as paths compare.
bool path_less(std::string_view a, std::string_view b) { return core::path_key_compare(a, b) < 0; }

struct NameTally {
  std::uint32_t count = 0;
  bool other_kind = false;
};

}  // namespace

void collect_constructor_writers(const GlobalStoreView& view, TableIndex table,
                                 std::span<const annotations::TableFieldKind> entries, WriterRef writer,
                                 bool in_addon_namespace, FieldWriters& field_writers, PendingWrites& pending,
                                 std::uint32_t depth) {
  collect_entries(view, table, entries, writer, in_addon_namespace, field_writers, pending, depth);
}

bool is_open_to_writers(const GlobalStoreView& view, std::string_view name, const ValueType* type) {
  if (!type) return true;
  switch (type->kind()) {
    case TypeKind::FunctionSig: return false;
    case TypeKind::Function: return !type->function_index();
    case TypeKind::Table: {
      const std::optional<TableIndex> id = type->table_index();
      if (!id) return true;
      const model::TableInfo& table = table_at(view.tables, *id);
      if (table.name) return *table.name != name;
      if (table.is_bare()) return true;
      const bool any_value = table.value_type && table.value_type->kind() == TypeKind::Any;
      return any_value && table.parents.empty() && !table.extends && !has_settled_field(view, *id, table);
    }
    default: return true;
  }
}

bool has_settled_field(const GlobalStoreView& view, TableIndex table, const model::TableInfo& info) {
  for (const auto& [name, field] : info.fields) {
    if (view.open_field_keys.empty() || !view.open_field_keys.contains({table, name})) return true;
    if (field.ty) return true;
    const ValueType* constant = constant_type(view.exprs, field.value_expr);
    if (!constant || constant->kind() != TypeKind::Any) return true;
  }
  return false;
}

GlobalWriterMaps collect_global_writers(const GlobalStoreView& view, const annotations::GlobalLists& globals) {
  // Keyed by views of the globals' own names: a node and a name copy per global were most of
  // the tally's cost.
  core::OpenMap<std::string_view, NameTally, model::StringHash> tally;
  for (const annotations::ExternalGlobal& g : globals) {
    const auto kind = g.kind.kind();
    if (kind != annotations::GlobalKindIndex::Table && kind != annotations::GlobalKindIndex::Value &&
        kind != annotations::GlobalKindIndex::Alias)
      continue;
    NameTally& t = tally.insert(g.name).first;
    ++t.count;
    t.other_kind = t.other_kind || kind != annotations::GlobalKindIndex::Table;
  }

  GlobalWriterMaps maps;
  // Sized once: a field value has its writers from the globals, so they bound its entries
  // closely enough, and growing rehashed every entry about a dozen times.
  maps.field_writers.reserve(globals.size());
  std::vector<SymbolIndex> declared_globals;
  std::vector<ExprId> declared_fields;
  PendingWrites pending;

  // The name lookups run back to back before the walk: over a stub-sized name map each
  // one waits on memory, and independent lookups in a tight loop overlap those waits.
  std::vector<std::optional<SymbolIndex>> named(globals.size());
  if (!view.file_scope_symbols.empty()) {
    std::size_t i = 0;
    for (auto it = globals.begin(); it != globals.end(); ++it, ++i) {
      const annotations::ExternalGlobal& g = *it;
      const auto kind = g.kind.kind();
      if (!g.source_path || g.name == ADDON_NS ||
          (kind != annotations::GlobalKindIndex::Table && kind != annotations::GlobalKindIndex::Value &&
           kind != annotations::GlobalKindIndex::Alias))
        continue;
      auto found = view.file_scope_symbols.find(model::SymbolNameRef::name(g.name));
      if (found != view.file_scope_symbols.end()) named[i] = found->second;
    }
  }

  // A writer's path text is copied only into the lists that take it.
  std::size_t i = 0;
  for (auto it = globals.begin(); it != globals.end(); ++it, ++i) {
    const annotations::ExternalGlobal& g = *it;
    if (!g.source_path) continue;
    const auto kind = g.kind.kind();
    if (kind == annotations::GlobalKindIndex::Table || kind == annotations::GlobalKindIndex::Value ||
        kind == annotations::GlobalKindIndex::Alias) {
      if (!named[i]) continue;
      const SymbolIndex symbol = *named[i];
      if (type_marker(g) != 0 || !g.rare().types.empty()) {
        declared_globals.push_back(symbol);
        continue;
      }
      if (symbol.position() < view.stub_symbols_end || view.excluded_symbols.contains(symbol)) continue;
      const model::Symbol& record_of = view.symbols.get(symbol.position());
      const ValueType* type = record_of.versions.empty() || !record_of.versions.back().resolved
                                  ? nullptr
                                  : &*record_of.versions.back().resolved;
      bool open = is_open_to_writers(view, g.name, type);
      if (!open && type && type->kind() == TypeKind::Table && type->table_index()) {
        const NameTally& t = *tally.find(g.name);
        open = t.count >= 2 && t.other_kind;
      }
      if (open) record(maps.global_writers, symbol, writer_of(g), false);
    } else if (kind == annotations::GlobalKindIndex::Field || kind == annotations::GlobalKindIndex::Member) {
      const std::optional<MemberTarget> target = member_target(g);
      std::optional<TableIndex> owner = resolve_global_table_path(view, g.name, target->path);
      if (!owner) continue;
      // A view of the record's own text: the lookups below take views.
      const std::string_view member = target->name;
      const model::FieldInfo* field = table_at(view.tables, *owner).fields.find(member);
      if (!field) continue;
      if (member_marker(g) || type_marker(g) == 1) declared_fields.push_back(field->value_expr);
      if (field->signature_text || claimed(view, *owner, member)) continue;
      if (is_open_to_writers(view, member, known_field_type(view, *field)))
        record(maps.field_writers, field->value_expr, writer_of(g), g.name == ADDON_NS);
    }
  }

  // One path buffer for every field: its strings keep their room from field to field.
  std::vector<std::string> path;
  for (const annotations::ExternalGlobal& g : globals) {
    if (!g.source_path) continue;
    std::optional<TableIndex> table;
    const bool addon = g.name == ADDON_NS;
    if (const auto* f = g.kind.as<kinds::Field>()) {
      const auto* nested = f->value.as<annotations::value_kind::Table>();
      if (!nested) continue;
      path.assign(f->owner_path.begin(), f->owner_path.end());
      path.push_back(f->name);
      table = resolve_global_table_path(view, g.name, path);
      if (!table || !accepts_constructor(view, *table, g.name)) continue;
      collect_entries<annotations::TableFieldKind>(view, *table, nested->entries, writer_of(g), addon,
                                                   maps.field_writers, pending, 0);
    } else if (g.kind.as<kinds::Table>() && !g.working().table_fields.empty()) {
      table = resolve_global_table_path(view, g.name, {});
      if (!table || !accepts_constructor(view, *table, g.name)) continue;
      collect_entries<annotations::ScannedField>(view, *table, g.working().table_fields, writer_of(g), addon,
                                                 maps.field_writers, pending, 0);
    }
  }

  for (const auto& [expr, writer] : pending)
    if (WriterEntry* entry = maps.field_writers.find(expr)) add_writer(*entry, writer);

  maps.field_writers.erase_all(declared_fields);
  maps.global_writers.erase_all(declared_globals);
  auto by_path = [](const WriterFile& a, const WriterFile& b) { return path_less(a.path, b.path); };
  for (auto& [expr, entry] : maps.field_writers)
    if (entry.writers.size() >= 2) std::stable_sort(entry.writers.begin(), entry.writers.end(), by_path);
  for (auto& [symbol, entry] : maps.global_writers)
    if (entry.writers.size() >= 2) std::stable_sort(entry.writers.begin(), entry.writers.end(), by_path);
  return maps;
}

}  // namespace orvane::engine::pre_globals::shared
