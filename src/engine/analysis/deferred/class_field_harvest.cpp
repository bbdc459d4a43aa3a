// Shared table names, nested field writes and the attaching of written class members.
#include "engine/analysis/deferred/class_field_harvest.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/field_write_records.hpp"
#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/queries/display.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using core::TypeKind;
using core::ValueType;

// Paths are compared through path_key_equal and not as plain strings. A class without a writer
// list counts as not written by the file.
bool class_written_by(const PreResolvedGlobals& index, const std::string& name, std::string_view path) {
  const auto writers = index.class_writer_files.find(name);
  if (writers == index.class_writer_files.end()) return false;
  return std::any_of(writers->second.begin(), writers->second.end(),
                     [&](const model::WriterEntry& w) { return core::path_key_equal(w.path, path); });
}

const TableInfo* shared_record(const PreResolvedGlobals& index, TableIndex id) {
  if (!id.is_global() || id.position() >= index.tables.len()) return nullptr;
  return &index.tables.get(id.position());
}

// The table a field's value holds, by its display type.
std::optional<TableIndex> field_file_table(const AnalysisData& analysis, const FieldInfo& field) {
  const std::optional<ValueType> type = queries::field_display_type(analysis, field);
  if (!type || !type->is(TypeKind::Table)) return std::nullopt;
  const std::optional<TableIndex> id = type->table_index();
  // Accepts just ids that can index this analysis's own tables; a store table or an id past the
  // end gives nothing.
  if (!id || id->is_global() || id->value() >= analysis.tables.size()) return std::nullopt;
  return id;
}

const FieldInfo* written_field(const AnalysisData& analysis, TableIndex table, const std::string& name) {
  // A file table holds its fields itself, while the fields this file writes on a store table are
  // found in the overlay. The file table's id is used unchecked, so it must belong to this
  // analysis.
  if (!table.is_global()) return analysis.tables[table.value()].fields.find(name);
  const auto overlay = analysis.field_overlay.find(table);
  return overlay == analysis.field_overlay.end() ? nullptr : overlay->second.find(name);
}

core::TableShapeFieldDef definition_of(const std::string& name, const core::ExternalLocation& location) {
  return core::TableShapeFieldDef{name, location};
}

ValueType added_type(const NestedFieldWrite& write) {
  if (write.types.size() == 1) return write.types.front();
  return ValueType::union_of(write.types);
}

// Members the shape lacks, appended to its fields; none added gives nothing.
std::optional<ValueType> extend_shape(const MemberMap& members, std::vector<core::TableShapeField> fields,
                                      std::vector<core::TableShapeFieldDef> defs) {
  bool added = false;
  for (const auto& [field_name, write] : members) {
    // A member recorded without a type has nothing to contribute and is skipped.
    if (write.types.empty()) continue;
    const auto& name = field_name;  // clang 14 cannot capture a structured binding
    const bool present = std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.name == name; });
    if (present) continue;
    fields.push_back({name, added_type(write)});
    defs.push_back(definition_of(name, write.location));
    added = true;
  }
  // Nothing, rather than an equal shape, lets the caller fall back to the original type with
  // value_or.
  if (!added) return std::nullopt;
  return ValueType::table_shape(core::TableShape::create(std::move(fields), std::move(defs)));
}

// Adds written members to a type where that is possible and otherwise returns the type unchanged.
// Optional types are unwrapped, shapes and bare tables are extended directly, and known classes
// get an intersection with a shape of the extra members.
ValueType attach(const MemberMap& members, const ValueType& type, const PreResolvedGlobals& index,
                 const AnalysisData* analysis) {
  if (type.is(TypeKind::Union)) {
    std::vector<ValueType> rest;
    bool has_nil = false;
    for (const ValueType& m : type.members()) {
      if (m.is(TypeKind::Nil)) has_nil = true;
      else rest.push_back(m);
    }
    // Of the unions, just one type plus nil is handled; with two or more other members it would be
    // unclear which one was written to. A bare table or nil with a number member x becomes {x:
    // number} or nil.
    if (!has_nil || rest.size() != 1) return type;
    ValueType inner = attach(members, rest.front(), index, analysis);
    // If nothing was attached, the original union is returned instead of a rebuilt one.
    if (inner.eq(rest.front())) return type;
    return ValueType::union_of({std::move(inner), ValueType::nil()});
  }
  if (type.is(TypeKind::TableShape)) {
    const core::TableShape& shape = type.table_shape();
    // A shape with a key or value type is left alone, whether or not it has the members.
    if (shape.key_type || shape.value_type) return type;
    return extend_shape(members, shape.fields, shape.field_defs).value_or(type);
  }
  // A table without id knows no fields, so the written members start a new shape.
  if (type.is(TypeKind::Table) && !type.table_index()) return extend_shape(members, {}, {}).value_or(type);
  if (!type.is(TypeKind::Table) && !type.is(TypeKind::Intersection)) return type;

  // A single table is treated as a list of one, so it and an intersection share the loop below. At
  // this point a lone table has an id, since bare ones returned above.
  std::vector<ValueType> list;
  if (type.is(TypeKind::Table)) list.push_back(type);
  else list.assign(type.members().begin(), type.members().end());
  std::vector<ValueType> kept;
  std::vector<TableIndex> classes;
  const core::TableShape* inline_shape = nullptr;
  for (const ValueType& m : list) {
    // Kept in the result but not counted as classes: they cannot tell which fields are already
    // declared.
    if (m.is(TypeKind::Any) || m.is(TypeKind::TypeVariable)) {
      kept.push_back(m);
    } else if (m.is(TypeKind::Table) && m.table_index() && m.table_index()->is_global()) {
      kept.push_back(m);
      classes.push_back(*m.table_index());
    } else if (m.is(TypeKind::Table) && m.table_index() && analysis) {
      const TableIndex own = *m.table_index();
      if (own.value() >= analysis->tables.size())
        platform::invariant_stop("index out of bounds: a file table beyond the analysis's tables");
      // The file table stays in the result, while the store class of the same name is used to test
      // for declared fields. Without a name or such a class the type is returned as it is.
      const std::optional<std::string>& name = analysis->tables[own.value()].name;
      const auto cls = name ? index.classes.find(*name) : index.classes.end();
      if (cls == index.classes.end()) return type;
      kept.push_back(m);
      classes.push_back(cls->second);
    } else if (m.is(TypeKind::TableShape) && !m.table_shape().value_type) {
      // One inline shape is allowed. It is not put into kept, because its fields are merged into
      // the new shape at the end.
      if (inline_shape) return type;
      inline_shape = &m.table_shape();
    } else {
      return type;
    }
  }
  // Without a class there is nothing to compare the members with, so the type stays as it was.
  if (classes.empty()) return type;
  std::vector<core::TableShapeField> fields;
  std::vector<core::TableShapeFieldDef> defs;
  for (const auto& [field_name, write] : members) {
    if (write.types.empty()) continue;
    const auto& name = field_name;  // clang 14 cannot capture a structured binding
    // A field declared by one of the classes is not added again. For a class with field a and
    // written members a and b, the result is the class intersected with {b}.
    const bool declared = std::any_of(classes.begin(), classes.end(),
                                      [&](TableIndex c) { return store_table_has_field(index, c, name); });
    const bool in_shape =
        inline_shape && std::any_of(inline_shape->fields.begin(), inline_shape->fields.end(),
                                    [&](const auto& f) { return f.name == name; });
    if (declared || in_shape) continue;
    fields.push_back({name, added_type(write)});
    defs.push_back(definition_of(name, write.location));
  }
  if (fields.empty()) return type;
  // The old inline fields follow the new ones, so the result holds one shape with both. No name
  // can clash, because members already in the inline shape were skipped.
  if (inline_shape) {
    fields.insert(fields.end(), inline_shape->fields.begin(), inline_shape->fields.end());
    defs.insert(defs.end(), inline_shape->field_defs.begin(), inline_shape->field_defs.end());
  }
  kept.push_back(ValueType::table_shape(core::TableShape::create(std::move(fields), std::move(defs))));
  return ValueType::intersection(std::move(kept));
}

bool table_has_content(const TableInfo& table) { return !table.is_bare(); }

// Looks in the file's outermost scope for a symbol other than name with a version resolved to this
// very table.
bool other_global_holds_table(const AnalysisData& analysis, std::string_view name, TableIndex table) {
  if (analysis.scopes.size() == 0) return false;
  const ValueType reference = ValueType::table(table);
  for (const auto& [key, symbol_id] : analysis.scopes[0].symbols) {
    const std::string* text = key.text();
    // Skips keys without text, the name itself, store symbols and symbols listed as local, so what
    // remains is the file's other globals.
    if (!text || *text == name || symbol_id.is_global() || analysis.local_symbols.contains(symbol_id)) continue;
    const Symbol& symbol = analysis.symbol(symbol_id);
    for (const SymbolVersion& version : symbol.versions)
      if (version.resolved && version.resolved->eq(reference)) return true;
  }
  return false;
}

}  // namespace

SharedTableNames harvest_into_index(const AnalysisData& analysis, const PreResolvedGlobals& index,
                                    std::string_view path) {
  SharedTableNames out;
  out.path = std::string(path);
  for (std::size_t t = 0; t < analysis.tables.size(); ++t) {
    const std::optional<std::string>& name = analysis.tables[t].name;
    // Names found on the file's tables go in first and therefore win over the linked names added
    // below.
    if (name && index.class_writer_files.contains(*name)) out.names.emplace(TableIndex(t), *name);
  }
  // The file tables linked onto a store table stand for it, in id order.
  std::vector<std::pair<TableIndex, TableIndex>> mirrored(analysis.ir.stub_table_links.begin(),
                                                          analysis.ir.stub_table_links.end());
  mirrored.insert(mirrored.end(), analysis.ir.class_links.begin(), analysis.ir.class_links.end());
  // The file's stand-ins for the add-on namespace table stand for the store's.
  const std::optional<TableIndex> addon = analysis.addon_table ? analysis.addon_table : index.addon_table_idx;
  if (addon && addon->is_global())
    for (TableIndex own : analysis.addon_namespace_tables)
      if (!own.is_global()) mirrored.emplace_back(own, *addon);
  // Sorting by file table alone and stably keeps the gathering order for equal ids: stub links,
  // then class links, then the add-on table. The first usable one names the table.
  std::stable_sort(mirrored.begin(), mirrored.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [own, shared] : mirrored) {
    if (out.names.contains(own)) continue;
    const TableInfo* table = shared_record(index, shared);
    // A link counts only if the store table has a name and this file is among that class's
    // writers; otherwise a later link for the same table may still supply the name.
    if (table && table->name && class_written_by(index, *table->name, path)) out.names.emplace(own, *table->name);
  }
  return out;
}

std::optional<std::string> shared_table_name(const SharedTableNames& names, const PreResolvedGlobals& index,
                                             TableIndex table) {
  // The collected names come first. A store table's own id is not among the file tables' names, so
  // it is resolved through its record, under the same writer condition.
  if (const auto found = names.names.find(table); found != names.names.end()) return found->second;
  const TableInfo* shared = shared_record(index, table);
  if (shared && shared->name && class_written_by(index, *shared->name, names.path)) return shared->name;
  return std::nullopt;
}

std::vector<NestedTableWrite> collect_nested_writes(const SharedTableNames& names, const AnalysisData& analysis,
                                                    const PreResolvedGlobals& index) {
  const std::vector<FieldWriteRecord> records = field_write_records(analysis);
  return collect_nested_writes(names, analysis, index, records);
}

std::vector<NestedTableWrite> collect_nested_writes(const SharedTableNames& names, const AnalysisData& analysis,
                                                    const PreResolvedGlobals& index,
                                                    std::span<const FieldWriteRecord> records) {
  // The members written on each file table, as its run of records: the records hold each
  // table's fields together and each field's values side by side.
  IdMap<TableIndex, std::pair<std::size_t, std::size_t>> by_table;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].table.is_global()) continue;
    // Stores a half-open run of record positions. If records 0 to 2 are on table 5 and record 3 is
    // on table 7, the runs are 0 to 3 and 3 to 4. A table's records must be adjacent, or its run
    // would take in those of other tables.
    auto [run, fresh] = by_table.try_emplace(records[i].table, i, i);
    run->second.second = i + 1;
  }

  std::vector<NestedTableWrite> out;
  const FieldWriteRecord* previous = nullptr;
  for (const FieldWriteRecord& outer : records) {
    // Only a field's first value counts: its further values name the same field.
    const bool repeated = previous && previous->table == outer.table && previous->field == outer.field;
    // Updated before the skip, so a third value of the same field is also recognised as a repeat.
    previous = &outer;
    if (repeated) continue;
    const std::optional<std::string> shared = shared_table_name(names, index, outer.table);
    if (!shared) continue;
    // Goes from the shared table's field to the file table it holds, whose own writes then become
    // the nested writes. A field without such a table adds nothing.
    const FieldInfo* field = written_field(analysis, outer.table, outer.field);
    const std::optional<TableIndex> held = field ? field_file_table(analysis, *field) : std::nullopt;
    // A table shared under its own name keeps its members to itself.
    if (!held || names.names.contains(*held)) continue;
    const auto members = by_table.find(*held);
    if (members == by_table.end()) continue;
    // Walks all records of the held table, so a member written twice gives two entries with their
    // own values and ranges.
    for (std::size_t m = members->second.first; m < members->second.second; ++m) {
      const FieldWriteRecord& member = records[m];
      out.push_back(NestedTableWrite{outer.table, *shared, outer.field, member.field, member.value, member.range});
    }
  }
  return out;
}

// Turns the type of a written value into one worth recording. Nil gives nothing, and other types
// except any pass through unchanged.
std::optional<ValueType> settle_harvested_type(const ValueType& reference, const ValueType& value) {
  if (value.is(TypeKind::Nil)) return std::nullopt;
  if (value.is(TypeKind::Any)) {
    // An unknown value is recorded as a bare table if the reference is a table with an id; for
    // other references it says nothing.
    if (reference.is(TypeKind::Table) && reference.table_index()) return ValueType::table();
    return std::nullopt;
  }
  return value;
}

void record_nested_write(MemberMap& members, const std::string& name, ValueType type,
                         const core::ExternalLocation& location) {
  auto [entry, inserted] = members.try_emplace(name);
  // The location is set by the first write and kept, so later writes of the same member add types
  // but do not move its definition.
  if (inserted) entry->second.location = location;
  std::vector<ValueType>& types = entry->second.types;
  // Equal types are stored once: writes of number, string and number leave two entries, in the
  // order they were first met.
  if (std::none_of(types.begin(), types.end(), [&](const ValueType& t) { return t.eq(type); }))
    types.push_back(std::move(type));
}

ValueType harvest_class_fields(MemberMap members, const ValueType& type, const PreResolvedGlobals& index,
                               const AnalysisData* analysis) {
  // Returns before attach when there is nothing to add.
  if (members.empty()) return type;
  return attach(members, type, index, analysis);
}

ValueType rebind_to_global_table(const ValueType& type, TableIndex global, const AnalysisData& analysis,
                                 std::string_view name) {
  // The function calls itself for union members, so each level runs through grow_stack to keep
  // deeply nested types from exhausting the stack.
  return platform::grow_stack([&]() -> ValueType {
    if (type.is(TypeKind::Union)) {
      std::vector<ValueType> members;
      // Members are rebound one by one and united again, so a bare table or nil becomes the global
      // table or nil.
      for (const ValueType& m : type.members()) members.push_back(rebind_to_global_table(m, global, analysis, name));
      return ValueType::union_of(std::move(members));
    }
    if (!type.is(TypeKind::Table)) return type;
    const std::optional<TableIndex> id = type.table_index();
    if (!id) return ValueType::table(global);
    if (!id->is_global()) {
      if (id->value() >= analysis.tables.size())
        platform::invariant_stop("index out of bounds: a file table beyond the analysis's tables");
      // A file table keeps its identity only if it has content and another global of the file
      // holds it too. An empty table, or one held under this name alone, is replaced by the global
      // one.
      if (table_has_content(analysis.tables[id->value()]) && other_global_holds_table(analysis, name, *id)) return type;
      return ValueType::table(global);
    }
    // Without a store, or with an id past its end, the record is null and the type is rebound; a
    // store table that has content is kept.
    const TableInfo* shared = analysis.shared ? shared_record(*analysis.shared, *id) : nullptr;
    if (shared && table_has_content(*shared)) return type;
    return ValueType::table(global);
  });
}

}  // namespace orvane::engine::analysis::deferred
