// Self-contained harvest of one file's types: dispatch, tables, unions and field types.
#include "engine/analysis/deferred/harvest_expr_type.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/analysis/deferred/export_types.hpp"
#include "platform/grow_stack.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::deferred {

using core::TableShape;
using core::TableShapeField;
using core::TypeKind;
using core::ValueType;

namespace {

// A linear scan is enough because the lists searched are the in-progress stacks, which hold only
// the tables or functions on the current path.
bool listed(const std::vector<std::uint64_t>& list, std::uint64_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

const model::TableInfo& own_table(const AnalysisData& analysis, core::TableIndex table) {
  // The id must come from this same analysis. An id taken from another file's analysis would stop
  // here or, if it happened to be in range, name an unrelated table.
  if (table.value() >= analysis.tables.size()) [[unlikely]]
    platform::invariant_stop("harvested table " + std::to_string(table.value()) + " is not a table of the file");
  return analysis.tables[table.value()];
}

// Closed: some fields and nothing that lets more keys in.
bool table_shape_is_closed(const model::TableInfo& table) {
  // A key type, a value type, a positional item or either open flag means that a key outside the
  // field list may exist, so one of them is enough to deny closedness.
  return !table.fields.empty() && !table.key_type && !table.value_type && table.items.empty() &&
         !table.open_fields && !table.open_shape;
}

ValueType harvest(const ValueType& type, const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                  std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx);

// Tries the store's own id first, then a structural signature, and falls back to a bare function
// when the path is too deep, cyclic or over budget.
ValueType harvest_function(core::FunctionIndex f, const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                           std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx) {
  // Unions, intersections and wrappers keep the depth, so a function inside them can still map to
  // its store id at depth 0. One found in a table field is at depth 1 or more and is described by
  // its signature.
  if (depth == 0 && ctx.file_path) {
    if (const auto store_id = map_function_to_store(analysis, index, *ctx.file_path, f))
      return ValueType::function(*store_id);
  }
  // A function that returns itself meets its own id on the stack and becomes a bare function
  // there, which ends the recursion.
  if (depth >= HARVEST_DEPTH_LIMIT || listed(ctx.functions_in_progress, f.value())) return ValueType::function();
  ctx.functions_in_progress.push_back(f.value());
  std::optional<core::FunctionShape> shape = build_function_shape(f, analysis, index, depth, display, ctx);
  ctx.functions_in_progress.pop_back();
  return shape ? ValueType::function_sig(std::move(*shape)) : ValueType::function();
}

// A record table: its fields by sorted name, each one level down.
ValueType harvest_record_table(core::TableIndex t, const model::TableInfo& table, const AnalysisData& analysis,
                               const model::PreResolvedGlobals& index, std::uint64_t depth,
                               const AnalysisData* display, HarvestContext& ctx) {
  const std::uint64_t n = table.fields.size();
  // A table without fields, or with positional items, is not written as a record. A bare one is
  // still known to be a table; the rest hold content this form would lose, so they become `any`.
  if (n == 0 || !table.items.empty()) return table.is_bare() ? ValueType::table() : ValueType::any();
  // All fields are paid for at once, before the first is harvested. With 10 units left, a table of
  // 12 fields is cut to a plain table and the 10 stay available for its siblings.
  if (depth >= HARVEST_DEPTH_LIMIT || listed(ctx.tables_in_progress, t.value()) || ctx.budget < n)
    return ValueType::table();
  ctx.budget -= n;
  ctx.tables_in_progress.push_back(t.value());
  std::vector<std::string> names;
  names.reserve(n);
  for (const auto& [name, field] : table.fields) names.emplace_back(name);
  std::sort(names.begin(), names.end());
  std::vector<TableShapeField> fields;
  fields.reserve(n);
  // The depth is passed on unchanged because harvest_field_type adds the level itself; adding one
  // here as well would count each level twice.
  for (const std::string& name : names)
    fields.push_back({name, harvest_field_type(*table.fields.find(name), analysis, index, depth, display, ctx)});
  ctx.tables_in_progress.pop_back();
  std::optional<std::string_view> path;
  if (ctx.file_path) path = *ctx.file_path;
  TableShape shape = TableShape::create(std::move(fields), harvest_field_defs(analysis, t, names, path));
  // Closedness is read from the file's table and not from the harvested fields, so a field that
  // was cut to `any` does not open the shape.
  shape.closed = table_shape_is_closed(table);
  return ValueType::table_shape(std::move(shape));
}

// A list or map table: its value type and, where it says something, its key type.
ValueType harvest_keyed_table(core::TableIndex t, const model::TableInfo& table, const AnalysisData& analysis,
                              const model::PreResolvedGlobals& index, std::uint64_t depth,
                              const AnalysisData* display, HarvestContext& ctx) {
  // Costs one unit however much the list holds; nested tables in the value and key types pay for
  // themselves.
  if (depth >= HARVEST_DEPTH_LIMIT || listed(ctx.tables_in_progress, t.value()) || ctx.budget == 0)
    return ValueType::table();
  ctx.budget -= 1;
  ctx.tables_in_progress.push_back(t.value());
  // The caller has checked that the value type is set. The level is added here, since no field
  // harvest stands in between to do it.
  ValueType value = harvest(*table.value_type, analysis, index, depth + 1, display, ctx);
  std::optional<ValueType> key;
  // A plain number key is what every list has; only an explicit one is kept.
  if (table.key_type && !(table.key_type->is(TypeKind::Number) && !table.is_map_type))
    key = harvest(*table.key_type, analysis, index, depth + 1, display, ctx);
  ctx.tables_in_progress.pop_back();
  return ValueType::table_shape(TableShape::with_value_type({}, std::move(key), std::move(value)));
}

// Looks for a store id before it copies anything: by class name, then through the table map. A
// plain store id costs no budget and cannot recurse, so the structural copy is the last resort.
ValueType harvest_table(core::TableIndex t, const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                        std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx) {
  const model::TableInfo& table = own_table(analysis, t);
  if (table.name) {
    if (auto it = index.classes.find(*table.name); it != index.classes.end()) {
      const core::TableIndex class_table = it->second;
      const core::TableIndex* bound = analysis.classes.get(*table.name);
      // A table without `extends`, or the very table the file binds to the class name, is the
      // class itself. Any other table with that name is an instance that may carry fields of its
      // own.
      if (!table.extends || (bound && *bound == t)) return ValueType::table(class_table);
      return harvest_class_instance(t, class_table, analysis, index, depth, display, ctx);
    }
  }
  if (auto it = ctx.table_map.find(t.value()); it != ctx.table_map.end())
    return ValueType::table(core::TableIndex(it->second));
  // The value type alone decides the form, so a table with both named fields and a value type goes
  // the keyed way and its named fields are not carried.
  if (!table.value_type) return harvest_record_table(t, table, analysis, index, depth, display, ctx);
  return harvest_keyed_table(t, table, analysis, index, depth, display, ctx);
}

bool is_id_less_table(const ValueType& t) { return t.is_plain_table(); }
bool is_id_table(const ValueType& t) { return t.is(TypeKind::Table) && t.table_index().has_value(); }

// Whether the list, and the unions directly in it, hold a table without id and one with id.
bool holds_mixed_tables(const std::vector<ValueType>& list) {
  bool without = false;
  bool with = false;
  auto note = [&](const ValueType& t) {
    without = without || is_id_less_table(t);
    with = with || is_id_table(t);
  };
  for (const ValueType& t : list) {
    if (t.is(TypeKind::Union)) {
      for (const ValueType& m : t.members()) note(m);
    } else {
      note(t);
    }
  }
  return without && with;
}

ValueType harvest_union(const ValueType& type, const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                        std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx) {
  const auto members = type.members();
  std::vector<ValueType> harvested;
  harvested.reserve(members.size());
  // The harvested list stays parallel to the members, because the repair below reads the original
  // at the same position to tell a cut file table from a plain one.
  for (const ValueType& m : members) harvested.push_back(harvest(m, analysis, index, depth, display, ctx));
  if (holds_mixed_tables(harvested)) {
    // A file table that was cut beside a store table still says "some table": keep it as an
    // empty shape rather than letting the bare table swallow the store one.
    for (std::size_t i = 0; i < harvested.size(); ++i) {
      const auto original = members[i].table_index();
      // Say a store table is joined with a file table that lies too deep: the harvest gives an id
      // and a plain table, and the plain one becomes an empty shape. A member that was plain from
      // the start has no id and is left alone.
      if (is_id_less_table(harvested[i]) && members[i].is(TypeKind::Table) && original && !original->is_global())
        harvested[i] = ValueType::table_shape(TableShape{});
    }
    // Still mixed means that a plain table was in the type from the start or came in through a
    // nested union, so there is no cut table left to repair.
    if (holds_mixed_tables(harvested)) return ValueType::any();
  }
  return ValueType::union_of(std::move(harvested));
}

ValueType harvest_intersection(const ValueType& type, const AnalysisData& analysis,
                               const model::PreResolvedGlobals& index, std::uint64_t depth,
                               const AnalysisData* display, HarvestContext& ctx) {
  std::vector<ValueType> out;
  out.reserve(type.members().size());
  for (const ValueType& m : type.members()) {
    ValueType h = harvest(m, analysis, index, depth, display, ctx);
    // A class instance harvests to an intersection of its class and a shape. Its parts are moved
    // up so that the result stays flat: A & (B & C) gives A, B, C.
    if (h.is(TypeKind::Intersection)) {
      for (ValueType& inner : std::move(h).into_members()) out.push_back(std::move(inner));
    } else {
      out.push_back(std::move(h));
    }
  }
  return ValueType::intersection(std::move(out));
}

ValueType harvest_step(const ValueType& type, const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                       std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx) {
  switch (type.kind()) {
    case TypeKind::Function: {
      const auto f = type.function_index();
      // A function without an index names nothing, and a global index names the store, so neither
      // ties the type to this file. The table case below follows the same rule.
      if (!f || f->is_global()) return type;
      return harvest_function(*f, analysis, index, depth, display, ctx);
    }
    case TypeKind::Table: {
      const auto t = type.table_index();
      if (!t || t->is_global()) return type;
      return harvest_table(*t, analysis, index, depth, display, ctx);
    }
    case TypeKind::Union:
      return harvest_union(type, analysis, index, depth, display, ctx);
    case TypeKind::Intersection:
      return harvest_intersection(type, analysis, index, depth, display, ctx);
    case TypeKind::TypeVariable: {
      const auto& kept = ctx.type_params;
      return std::find(kept.begin(), kept.end(), type.text()) != kept.end() ? type : ValueType::any();
    }
    case TypeKind::OpaqueAlias:
      // Wrappers are rebuilt round the harvested inner type, here and for secrets. Returning them
      // as they are would let a file id through inside.
      return ValueType::opaque_alias(type.text(), harvest(type.inner(), analysis, index, depth, display, ctx));
    case TypeKind::Secret:
      return harvest(type.inner(), analysis, index, depth, display, ctx).make_secret();
    default:
      // Scalars, literals, key-of, case-insensitive and the structural forms stay as they are.
      return type;
  }
}

ValueType harvest(const ValueType& type, const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                  std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx) {
  // Every recursive step comes through here. Unions, intersections and wrappers do not raise the
  // depth, so the depth limit alone does not bound how far the stack goes.
  return platform::grow_stack([&] { return harvest_step(type, analysis, index, depth, display, ctx); });
}

}  // namespace

const HarvestTableMap& HarvestContext::empty_table_map() noexcept {
  // A context keeps only a reference to its map, so the default map must outlive every context; a
  // temporary would dangle.
  static const HarvestTableMap empty;
  return empty;
}

ValueType harvest_expr_type(const ValueType& type, const AnalysisData& analysis, const model::PreResolvedGlobals& index,
                            std::uint64_t depth, const AnalysisData* display, HarvestContext& ctx) {
  return harvest(type, analysis, index, depth, display, ctx);
}

ValueType harvest_field_type(const model::FieldInfo& field, const AnalysisData& analysis,
                             const model::PreResolvedGlobals& index, std::uint64_t depth, const AnalysisData* display,
                             HarvestContext& ctx) {
  std::optional<ValueType> shown;
  if (display) shown = symbol_display_type(*display, field);
  if (!shown) shown = field.ty ? *field.ty : ValueType::any();
  // Depth counts field levels: a top-level table is at 0, its fields at 1, and a record met at
  // depth 6 is cut to a plain table.
  return harvest(*shown, analysis, index, depth + 1, display, ctx);
}

std::vector<core::TableShapeFieldDef> harvest_field_defs(const AnalysisData& analysis, core::TableIndex table,
                                                         std::span<const std::string> names,
                                                         std::optional<std::string_view> path) {
  std::vector<core::TableShapeFieldDef> defs;
  if (!path) return defs;
  const model::TableInfo& info = own_table(analysis, table);
  // The first write of each name, in source order.
  model::StringMap<TextRange> first_writes;
  // Insertion keeps the earliest write of a name. Writes marked as function headers are passed
  // over, so a field with only such a write and no name range gets no definition.
  for (const FieldWrite& write : analysis.ir.field_writes)
    if (write.table == table && !write.function_header) first_writes.try_emplace(write.field, write.target);
  for (const std::string& name : names) {
    const model::FieldInfo* field = info.fields.find(name);
    // Names without a field or a range are skipped, so the result can be shorter than `names` and
    // must be matched by name, not by position.
    if (!field) continue;
    std::optional<TextRange> range = field->name_range;
    if (!range) {
      if (auto it = first_writes.find(name); it != first_writes.end()) range = it->second;
    }
    if (!range) continue;
    core::ExternalLocation location;
    location.path = std::string(*path);
    location.start = location.name_start = range->start;
    location.end = location.name_end = range->end;
    defs.push_back({name, std::move(location)});
  }
  return defs;
}

ValueType harvest_class_instance(core::TableIndex table, core::TableIndex class_table, const AnalysisData& analysis,
                                 const model::PreResolvedGlobals& index, std::uint64_t depth,
                                 const AnalysisData* display, HarvestContext& ctx) {
  ValueType reference = ValueType::table(class_table);
  const model::TableInfo& info = own_table(analysis, table);
  std::vector<std::string> names;
  // A field that the class already has is dropped here even when the file gives it another type;
  // the class's version stands.
  for (const auto& [name, field] : info.fields)
    if (!store_table_has_field(index, class_table, name)) names.emplace_back(name);
  // This exit and the next two return the class alone: the extra fields are lost, but the reader
  // still learns the class.
  if (names.empty() || depth >= HARVEST_DEPTH_LIMIT) return reference;
  if (listed(ctx.tables_in_progress, table.value())) return reference;
  if (ctx.budget < names.size()) return reference;
  // Only the extra fields are paid for, so an instance that adds 3 fields to a class of 20 costs 3
  // units.
  ctx.budget -= names.size();
  std::sort(names.begin(), names.end());
  ctx.tables_in_progress.push_back(table.value());
  std::vector<TableShapeField> fields;
  fields.reserve(names.size());
  for (const std::string& name : names)
    fields.push_back({name, harvest_field_type(*info.fields.find(name), analysis, index, depth, display, ctx)});
  ctx.tables_in_progress.pop_back();
  std::optional<std::string_view> path;
  if (ctx.file_path) path = *ctx.file_path;
  TableShape shape = TableShape::create(std::move(fields), harvest_field_defs(analysis, table, names, path));
  std::vector<ValueType> members;
  members.push_back(std::move(reference));
  members.push_back(ValueType::table_shape(std::move(shape)));
  return ValueType::intersection(std::move(members));
}

bool store_table_has_field(const model::PreResolvedGlobals& store, core::TableIndex table, std::string_view name) {
  auto store_table = [&](core::TableIndex id) -> const model::TableInfo* {
    // An id that is no store id or lies past the table list counts as a table without fields, so a
    // bad parent is passed over and the others are still searched.
    if (!id.is_global() || id.position() >= store.tables.len()) return nullptr;
    return &store.tables.get(id.position());
  };
  const model::TableInfo* info = store_table(table);
  if (!info) return false;
  if (info->fields.find(name)) return true;
  for (const core::TableIndex parent : info->parents) {
    const model::TableInfo* p = store_table(parent);
    if (p && p->fields.find(name)) return true;
  }
  return false;
}

}  // namespace orvane::engine::analysis::deferred
