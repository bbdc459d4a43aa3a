// Merging writer files' field harvests: the single-writer and shared cases, bracketed-key
// writes and the guard against bare tables where the store knows a concrete one.
#include "engine/analysis/deferred/apply_harvest.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/analysis/deferred/answer_filters.hpp"
#include "engine/analysis/deferred/class_field_harvest.hpp"
#include "engine/analysis/deferred/field_harvest_normalization.hpp"
#include "engine/analysis/deferred/record_operations.hpp"
#include "engine/analysis/deferred/table_shape_harvest.hpp"
#include "engine/analysis/deferred/type_folding.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

namespace {

// Both pointers are borrowed from the harvest span and the field maps its writers hold, so a pair
// must not outlive the apply_harvest call.
struct GroupedPair {
  const WriterHarvest* writer;
  const FieldHarvest* harvest;
};

struct FieldGroup {
  std::string table;
  std::string field;
  std::vector<GroupedPair> pairs;  // slice order
};

// Groups in first-met order, so nothing downstream depends on hash order.
std::vector<FieldGroup> group_writer_harvests(std::span<const WriterHarvest> harvests) {
  std::vector<FieldGroup> groups;
  // Maps a key to a position in groups rather than to a pointer, because push_back may move the
  // groups.
  std::unordered_map<std::pair<std::string, std::string>, std::size_t, FieldKeyHash> at;
  for (const WriterHarvest& writer : harvests) {
    if (!writer.fields) continue;
    for (const auto& [key, harvest] : *writer.fields) {
      // The size is read before the push, so a new key gets the position its group is about to
      // take: the third distinct key maps to 2. A known key keeps its old position.
      auto [it, inserted] = at.try_emplace(key, groups.size());
      if (inserted) groups.push_back(FieldGroup{key.first, key.second, {}});
      groups[it->second].pairs.push_back(GroupedPair{&writer, &harvest});
    }
  }
  return groups;
}

// Null for a file table's id or a position past the store's end, so callers must test the result.
const model::TableInfo* store_table_record(const model::PreResolvedGlobals& store, core::TableIndex id) {
  if (!id.is_global() || id.position() >= store.tables.len()) return nullptr;
  return &store.tables.get(id.position());
}

// A declaration that says nothing falls back to the assigned types.
bool declared_is_usable(const ValueType& declared) {
  return !declared.is(TypeKind::Any) && !declared.is(TypeKind::Nil) && !declared.is_empty_union();
}

// Decides whether vague types may be filtered out in favour of structured ones. The first pass
// looks for an informative value type, also inside unions; the second accepts known tables and
// shapes, but does not open a union.
bool merged_types_carry_structure(const model::PreResolvedGlobals& store, const std::vector<ValueType>& types) {
  const auto informative = [&](const ValueType& t) { return global_table_declared_type_check(store, t); };
  for (const ValueType& t : types) {
    if (t.is(TypeKind::Union)) {
      if (std::any_of(t.members().begin(), t.members().end(), informative)) return true;
    } else if (informative(t)) {
      return true;
    }
  }
  const auto known_or_shape = [](const ValueType& m) {
    return (m.is(TypeKind::Table) && m.table_index()) || m.is(TypeKind::TableShape);
  };
  return std::any_of(types.begin(), types.end(), [&](const ValueType& t) {
    // A shape standing alone needs at least one field to count, while inside an intersection a
    // shape without fields is enough.
    if (t.is(TypeKind::TableShape)) return !t.table_shape().fields.empty();
    if (t.is(TypeKind::Table)) return t.table_index().has_value();
    if (t.is(TypeKind::Intersection)) return std::any_of(t.members().begin(), t.members().end(), known_or_shape);
    return false;
  });
}

MergedField single_writer_verdict(const model::PreResolvedGlobals& store, const FieldGroup& group,
                                  const GroupedPair& counted) {
  FieldHarvest acc;
  // Merges all pairs, including files that mention the field without writing it, so their nested
  // members and flags reach the verdict even though their types are replaced below.
  for (const GroupedPair& pair : group.pairs) FieldHarvest::merge(acc, *pair.harvest);
  const std::optional<core::TableIndex> known = layered_field_lookup(store, group.table, group.field);
  const std::optional<ValueType> store_type =
      known ? std::optional<ValueType>(ValueType::table(*known)) : std::nullopt;

  MergedField verdict;
  verdict.single_writer = counted.writer->path;
  verdict.single_writer_mark = counted.writer->mark;
  const std::optional<ValueType>& declared = counted.harvest->declared;
  // A usable declaration decides the type unless it merely names the table the store already holds
  // for this field; then the assigned types are used instead.
  if (declared && declared_is_usable(*declared) && (!store_type || !declared->eq(*store_type))) {
    ValueType type = harvest_class_fields(acc.nested_fields, *declared, store, nullptr);
    // Set to 1 when nested members changed the declared type, 0 when it came back equal.
    verdict.enriched = type.eq(*declared) ? 0 : 1;
    verdict.type = std::move(type);
    return verdict;
  }
  // Drops the merged types and keeps those of the one counted writer. The merged nested fields,
  // drop_nil and untyped-write flag stay in acc and still shape the result.
  acc.types.clear();
  for (const ValueType& t : counted.harvest->types) acc.types.push_back(store_type ? widen_shape_nil_fields(t) : t);
  // The type before nested members are attached, kept for comparison: enriched becomes 1 if the
  // final type differs from it.
  const std::optional<ValueType> assigned = union_writer_types(acc.types, acc.drop_nil != 0);
  std::optional<ValueType> type = field_harvest_to_type(store, acc, true);
  if (type) verdict.enriched = (!assigned || !type->eq(*assigned)) ? 1 : 0;
  verdict.type = std::move(type);
  return verdict;
}

// Gives one type per counted writer and one for all pairs together. With no counted writer the
// per-writer list stays empty, but the merged type is still computed.
MergedField shared_writers_verdict(const model::PreResolvedGlobals& store, const FieldGroup& group,
                                   std::span<const GroupedPair> counted) {
  FieldHarvest acc;
  for (const GroupedPair& pair : group.pairs) FieldHarvest::merge(acc, normalize_field_harvest(store, *pair.harvest));
  // Decided once on the types of all pairs, so a structured type from one writer also causes the
  // filter to run on the other writers' types.
  const bool structured = merged_types_carry_structure(store, acc.types);

  MergedField verdict;
  for (const GroupedPair& pair : counted) {
    FieldHarvest own = normalize_field_harvest(store, *pair.harvest);
    if (structured) own.types = filter_structured_types(std::move(own.types));
    verdict.writer_types.push_back(
        WriterFieldType{pair.writer->path, pair.writer->mark, field_harvest_to_type(store, own, false)});
  }
  std::stable_sort(verdict.writer_types.begin(), verdict.writer_types.end(),
                   [](const WriterFieldType& a, const WriterFieldType& b) {
                     return core::path_key_compare(a.path, b.path) < 0;
                   });
  // The merged harvest takes the same steps as a single writer's: normalise first, then filter if
  // structured.
  FieldHarvest merged = normalize_field_harvest(store, acc);
  if (structured) merged.types = filter_structured_types(std::move(merged.types));
  verdict.type = field_harvest_to_type(store, merged, false);
  return verdict;
}

// Fields of the store table under T.F that files other than T's writers put there, by name.
std::vector<core::TableShapeField> foreign_store_fields(const model::PreResolvedGlobals& store,
                                                        const std::string& table, const std::string& field) {
  std::vector<core::TableShapeField> out;
  const std::optional<core::TableIndex> id = layered_field_lookup(store, table, field);
  if (!id) return out;
  const model::TableInfo* record = store_table_record(store, *id);
  const auto* sites = store.field_locations.get(*id);
  const auto writers = store.class_writer_files.find(table);
  if (!record || !sites || writers == store.class_writer_files.end()) return out;
  for (const auto& [name, info] : record->fields) {
    const auto site = sites->find(name);
    // A field without a recorded location cannot be attributed to a file, so it is left out rather
    // than taken as foreign.
    if (site == sites->end()) continue;
    const bool from_writer = std::any_of(writers->second.begin(), writers->second.end(), [&](const auto& w) {
      return core::path_key_equal(w.path, site->second.path);
    });
    if (from_writer) continue;
    if (auto entry = field_entry_type(store, name, info)) out.push_back({std::move(entry->first), std::move(entry->second)});
  }
  // Name order keeps the result independent of the order in which the record's fields are visited.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return out;
}

void apply_indexed_writes(const model::PreResolvedGlobals& store, const FieldGroup& group, MergedField& verdict) {
  std::vector<ValueType> values;
  for (const GroupedPair& pair : group.pairs) {
    for (const ValueType& v : pair.harvest->indexed_value_types) {
      // Equal value types are kept once across all pairs, including pairs that are not counted as
      // writers.
      if (std::none_of(values.begin(), values.end(), [&](const ValueType& seen) { return seen.eq(v); }))
        values.push_back(v);
    }
  }
  const ValueType indexed = ValueType::union_of(std::move(values));
  // Cleared before the early return, so a verdict with indexed writes reports 0 even when it has
  // no type.
  verdict.enriched = 0;
  if (!verdict.type) {
    verdict.extended_type.reset();
    return;
  }
  const std::vector<core::TableShapeField> foreign = foreign_store_fields(store, group.table, group.field);
  // Foreign fields go in first and the string index second. The step between them is kept as
  // extended, since the verdict may need the type without the index.
  ValueType extended = add_fields_to_shape(*verdict.type, foreign);
  ValueType keyed = add_string_index(extended, indexed);
  const bool changed = !keyed.eq(*verdict.type);
  verdict.extended_type.reset();
  // The type without the index is kept only beside per-writer types and only if something changed.
  // The move must stay after keyed was built from extended.
  if (!verdict.writer_types.empty() && changed) verdict.extended_type = std::move(extended);
  verdict.type = std::move(keyed);
}

MergedField verdict_for_group(const model::PreResolvedGlobals& store, const FieldGroup& group) {
  std::vector<GroupedPair> counted;
  std::vector<std::string> counted_paths;
  bool indexed = false;
  for (const GroupedPair& pair : group.pairs) {
    if (pair.harvest->has_indexed_writes) indexed = true;
    // Pairs that do not write stay in the group but are not counted: of three pairs with one
    // write, the field still takes the single-writer path.
    if (!pair.harvest->is_write) continue;
    counted.push_back(pair);
    counted_paths.push_back(pair.writer->path);
  }
  // A table also known from elsewhere yields an empty verdict. Indexed writes bypass this test,
  // because their key and value information must still be added.
  if (!indexed && table_known_beyond_writers(store, group.table, group.field, counted_paths)) return {};

  // Exactly one counted writer takes the first path; none at all goes the shared way, as two or
  // more do.
  MergedField verdict = counted.size() == 1 ? single_writer_verdict(store, group, counted.front())
                                            : shared_writers_verdict(store, group, counted);
  if (indexed) apply_indexed_writes(store, group, verdict);
  // A vague table never replaces a concrete one the store already holds.
  if (verdict.type && contains_bare_table(*verdict.type) && layered_field_lookup(store, group.table, group.field))
    return {};
  return verdict;
}

}  // namespace

std::optional<ValueType> field_harvest_to_type(const model::PreResolvedGlobals& store, const FieldHarvest& harvest,
                                               bool check) {
  // No united type means no result, even if nested members were harvested, because there is
  // nothing to attach them to.
  std::optional<ValueType> united = union_writer_types(harvest.types, harvest.drop_nil != 0);
  if (!united) return std::nullopt;
  if (check && harvest.has_untyped_write) {
    if (united->is_plain_table()) return std::nullopt;
    if ((united->is(TypeKind::Union) || united->is(TypeKind::Intersection)) &&
        std::any_of(united->members().begin(), united->members().end(),
                    [](const ValueType& m) { return contains_bare_table(m); }))
      return std::nullopt;
  }
  // No analysis is passed, so a file table inside an intersection cannot be matched to its class
  // and leaves the type as it is.
  return harvest_class_fields(harvest.nested_fields, *united, store, nullptr);
}

HarvestedTables apply_harvest(const model::PreResolvedGlobals& store, std::span<const WriterHarvest> harvests) {
  HarvestedTables out;
  for (const FieldGroup& group : group_writer_harvests(harvests)) {
    // Each table and field pair has one group, so nothing is overwritten here. Empty verdicts are
    // stored too, which leaves the field present without a type.
    out[group.table].insert_or_assign(group.field, verdict_for_group(store, group));
  }
  return out;
}

}  // namespace orvane::engine::analysis::deferred
