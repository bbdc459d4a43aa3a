// Field lookup through own fields, parents, base chains and stub counterparts.
#include "engine/analysis/field_lookup.hpp"

#include "engine/analysis/class_extensions.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/text_forms.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "engine/analysis/visit_set.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// The file's overlay entry of a table, when it holds fields.
const FieldMap* overlay_of(const AnalysisData& data, TableIndex table) {
  if (data.field_overlay.empty()) return nullptr;
  auto it = data.field_overlay.find(table);
  // An entry without fields counts as no entry, so callers need not test for an empty map.
  if (it == data.field_overlay.end() || it->second.empty()) return nullptr;
  return &it->second;
}

// One table's own answer: for a shared table the file's overlay first, then its fields.
const FieldInfo* table_own_field(const AnalysisData& data, TableIndex table, const TableInfo& info,
                                 std::string_view name) {
  // Only shared tables are looked up in the overlay. Writes to a file's own table go straight into
  // its fields, as record_field_write does.
  if (table.is_global()) {
    if (const FieldMap* overlay = overlay_of(data, table)) {
      if (const FieldInfo* f = overlay->find(name)) return f;
    }
  }
  return info.fields.find(name);
}

// The own lookup without the class extensions: the table, then each direct parent.
const FieldInfo* own_or_parent_field(const AnalysisData& data, TableIndex table, const TableInfo& info,
                                     std::string_view name) {
  if (const FieldInfo* f = table_own_field(data, table, info, name)) return f;
  // Parents are tried in order and the first with the field wins. Each gives only its own answer,
  // so a parent's parents are not reached from here.
  for (TableIndex parent : info.parents) {
    if (const FieldInfo* f = table_own_field(data, parent, data.table(parent), name)) return f;
  }
  return nullptr;
}

// The stub class's own field, unless it only stands for a value the file's table replaces.
const FieldInfo* counterpart_field(const AnalysisData& data, TableIndex class_table, std::string_view name) {
  if (const FieldMap* overlay = overlay_of(data, class_table)) {
    if (const FieldInfo* f = overlay->find(name)) return f;
  }
  const FieldInfo* f = data.table(class_table).fields.find(name);
  if (!f) return nullptr;
  if (!f->ty) {
    if (!f->annotation && f->value_expr.is_global()) {
      const auto* constant = data.expr(f->value_expr).as<Expr::Constant>();
      // An untyped, unannotated store value that is just a table constant is hidden, so find_field
      // ends with no field for it. Other untyped fields are answered as they are.
      if (constant && constant->type.is(TypeKind::Table)) return nullptr;
    }
    return f;
  }
  if (f->weak) return f;
  const std::optional<TableIndex> u = f->ty->table_index();
  if (!u) return f;
  const TableInfo& held = data.table(*u);
  // Only a table with a value type and no named fields goes on to the XML test; a held table with
  // fields of its own is a real answer.
  if (!held.value_type || !held.fields.empty()) return f;
  // A container declared in UI XML stands for frames the file makes itself.
  if (const auto* locations = data.store().field_locations.get(class_table)) {
    if (auto it = locations->find(name); it != locations->end() && is_xml_file_path(it->second.path)) return nullptr;
  }
  return f;
}

// The own lookup at each base after `table`; a chain that loops ends.
template <class Visited>
const FieldInfo* base_chain_field(const AnalysisData& data, TableIndex table, std::string_view name,
                                  Visited& visited) {
  TableIndex current = table;
  // `table` is marked as visited but not searched, as find_field has already tried it. If A has
  // base B and B has base A, the loop tries B, then A, and stops when A comes up for the second
  // time.
  while (first_visit(visited, current)) {
    const std::optional<TableIndex> base = data.table(current).base;
    if (!base) return nullptr;
    // Using the full own lookup lets the direct parents and class extensions of each base answer
    // before the next base is tried.
    if (const FieldInfo* f = find_own_field(data, *base, name)) return f;
    current = *base;
  }
  return nullptr;
}

}  // namespace

const FieldInfo* find_own_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (data.class_extensions_enabled) {
    if (const FieldInfo* f = class_extension_field(data, table, name)) return f;
  }
  return own_or_parent_field(data, table, data.table(table), name);
}

// The stages run from nearest to farthest and the first hit wins, so a field on the table itself
// hides one of the same name on a base, the stub origin or the stub class. Changing the order
// changes which definition a file sees.
const FieldInfo* find_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (const FieldInfo* f = find_own_field(data, table, name)) return f;
  if (data.table(table).base) {
    VisitSet<TableIndex> visited;
    if (const FieldInfo* f = base_chain_field(data, table, name, visited)) return f;
  }
  if (!table.is_global() && !data.stub_copy_of.empty()) {
    auto it = data.stub_copy_of.find(table);
    // Origins are store tables, so this recurses once at most.
    if (it != data.stub_copy_of.end() && it->second.is_global()) {
      // The origin gets the whole lookup, its base chain included. A miss does not end the search:
      // the stub class below is still asked.
      if (const FieldInfo* f = find_field(data, it->second, name)) return f;
    }
  }
  if (!data.stub_instance_of.empty()) {
    auto it = data.stub_instance_of.find(table);
    // Only the class's own fields are consulted here, not its parents or bases.
    if (it != data.stub_instance_of.end()) return counterpart_field(data, it->second, name);
  }
  return nullptr;
}

const FieldInfo* find_field_in_base_chain(const AnalysisData& data, TableIndex table, std::string_view name,
                                          IdSet<TableIndex>& visited) {
  return base_chain_field(data, table, name, visited);
}

const FieldInfo* overlay_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  if (data.field_overlay.empty()) return nullptr;
  auto it = data.field_overlay.find(table);
  return it == data.field_overlay.end() ? nullptr : it->second.find(name);
}

const FieldInfo* table_field(const AnalysisData& data, TableIndex table, std::string_view name) {
  // No entry in the overlay means null, even when the store's table has the field; find_own_field
  // is the lookup that sees both.
  if (table.is_global()) return overlay_field(data, table, name);
  return data.tables.at(table.value(), "table").fields.find(name);
}

void set_overlay_field(AnalysisContext& ctx, TableIndex table, std::string name, FieldInfo field) {
  // An existing entry is replaced whole, including its list of further values. To add a value,
  // change the entry in place as record_field_write does.
  ctx.field_overlay[table].insert_or_assign(name, std::move(field));
}

namespace {

// A field the file may add further values to.
bool field_open_to_writes(const AnalysisData& data, const FieldInfo& f, ExprId value) {
  // A field with signature text stays closed whatever its type or value.
  if (f.signature_text) return false;
  if (f.weak && f.ty && f.ty->is(TypeKind::Any)) return true;
  // Past the weak any case, a known type closes the field, and so does a first value that comes
  // from the file and not from the store.
  if (f.ty || !f.value_expr.is_global()) return false;
  const auto* constant = data.expr(f.value_expr).as<Expr::Constant>();
  if (constant && constant->type.is(TypeKind::Any)) return true;
  const auto& deferred = data.store().deferred_value_exprs;
  // A deferred store value accepts further values unless the new one denotes a function.
  return !deferred.empty() && deferred.contains(f.value_expr) && !expr_denoted_function(data, value, 0);
}

}  // namespace

void record_field_write(AnalysisContext& ctx, TableIndex table, std::string_view name, ExprId value) {
  const TableInfo& info = ctx.table(table);
  // Existence is tested apart from find_own_field, because that lookup can also answer from a
  // class extension. Only the table and its direct parents count, so a field known solely through
  // the base chain records nothing.
  bool exists = overlay_field(ctx, table, name) || info.fields.contains(name);
  for (std::size_t i = 0; !exists && i < info.parents.size(); ++i) {
    const TableIndex parent = info.parents[i];
    exists = overlay_field(ctx, parent, name) || ctx.table(parent).fields.contains(name);
  }
  if (!exists) return;
  const FieldInfo* f = find_own_field(ctx, table, name);
  if (!f || !field_open_to_writes(ctx, *f, value)) return;
  if (!table.is_global()) {
    // A field found on a parent is not in this table's own map, so the write is dropped and the
    // parent stays unchanged.
    if (FieldInfo* own = ctx.table_mut(table).fields.find(name)) own->other_exprs.push_back(value);
    return;
  }
  if (!ctx.field_overlay.empty()) {
    auto it = ctx.field_overlay.find(table);
    if (it != ctx.field_overlay.end()) {
      // A second write lands in the copy made by the first, which keeps the values gathered so
      // far.
      if (FieldInfo* copy = it->second.find(name)) {
        copy->other_exprs.push_back(value);
        return;
      }
    }
  }
  // The store's entry is shared and must not change, so the file gets its own copy with the new
  // value added. When `f` came from a parent, the copy is still stored under `table`.
  FieldInfo copy = *f;
  copy.other_exprs.push_back(value);
  set_overlay_field(ctx, table, std::string(name), std::move(copy));
}

namespace {

// Whether some table of the type (any member of a union or intersection) has the
// field and `holds` accepts it.
template <class Holds>
bool any_table_field(const AnalysisData& data, std::string_view name, const ValueType& type, Holds&& holds) {
  if (type.is(TypeKind::Union) || type.is(TypeKind::Intersection)) {
    for (const ValueType& m : type.members()) {
      // Members may themselves be unions or intersections, nested to any depth, hence the
      // recursion through grow_stack. `holds` is passed on without forwarding because the next
      // member needs it again.
      if (platform::grow_stack([&] { return any_table_field(data, name, m, holds); })) return true;
    }
    return false;
  }
  const std::optional<TableIndex> id = type.table_index();
  const FieldInfo* f = id ? find_field(data, *id, name) : nullptr;
  return f && holds(*f);
}

}  // namespace

bool type_has_field(const AnalysisData& data, std::string_view name, const ValueType& type) {
  return any_table_field(data, name, type, [](const FieldInfo&) { return true; });
}

bool type_field_is_optional(const AnalysisData& data, std::string_view name, const ValueType& type) {
  // One member is enough: for A | B with the field required in A and optional in B, the answer is
  // true.
  return any_table_field(data, name, type, [](const FieldInfo& f) { return f.optional; });
}

bool intersection_declares_field(const AnalysisData& data, const ValueType& type, std::string_view name) {
  if (type.is(TypeKind::Nil)) return false;
  std::optional<ValueType> rebuilt;
  if (type.is(TypeKind::Union)) {
    // The kind is tested after the rebuild, so a union goes on only if union_of turns it into an
    // intersection; one that remains a union answers false.
    rebuilt = ValueType::union_of(std::vector<ValueType>(type.members().begin(), type.members().end()));
  }
  // `rebuilt` owns the new type and has to outlive this reference.
  const ValueType& normal = rebuilt ? *rebuilt : type;
  if (!normal.is(TypeKind::Intersection)) return false;
  for (const ValueType& m : normal.members()) {
    const std::optional<TableIndex> id = m.table_index();
    if (!id || id->is_global()) continue;
    // The name must be in the member's own field map; a field it merely inherits does not count.
    if (data.table(*id).fields.contains(name) && table_type_of(data, m)) return true;
  }
  return false;
}

}  // namespace orvane::engine::analysis
