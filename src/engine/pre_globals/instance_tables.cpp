// Instance table normalisation.
#include "engine/pre_globals/instance_tables.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/class_lineage.hpp"

namespace orvane::engine::pre_globals {

using core::TypeKind;
using core::ValueType;

namespace {

// The type without nil: nil alone is the union of no members.
ValueType non_nil_part(const ValueType& type) {
  if (type.kind() == TypeKind::Nil) return ValueType::empty_union();
  if (type.kind() != TypeKind::Union) return type;
  std::vector<ValueType> members;
  for (const ValueType& m : type.members())
    if (m.kind() != TypeKind::Nil) members.push_back(m);
  return ValueType::union_of(std::move(members));
}

// Gives none for a type of another kind, and also for a table type that carries no index, so
// callers test a single optional for both cases.
std::optional<TableIndex> table_id_of(const ValueType& type) {
  if (type.kind() != TypeKind::Table) return std::nullopt;
  return type.table_index();
}

class Normalizer {
 public:
  Normalizer(Tables& tables, const Exprs& exprs, const DeclaredClassFields& declared_class_fields,
             FieldLocations& field_locations, std::uint64_t first)
      : tables_(tables),
        exprs_(exprs),
        declared_class_fields_(declared_class_fields),
        field_locations_(field_locations),
        first_(first) {}

  // The worklist starts with the tables that are instances already and grows while it is walked,
  // since normalize appends the nested tables it converts. The loop therefore goes by index: an
  // iterator would dangle once push_back reallocates. It ends because a conversion gives a name to
  // an anonymous table, which then can't be converted again.
  void run() {
    std::vector<std::uint64_t> worklist;
    for (std::uint64_t i = first_; i < tables_.len(); ++i)
      if (is_instance(tables_.get(i))) worklist.push_back(i);
    for (std::size_t w = 0; w < worklist.size(); ++w) normalize(TableIndex::global(worklist[w]), worklist);
  }

 private:
  struct Conversion {
    std::string field;
    TableIndex nested;
    TableIndex cls;
    bool nil = false;
  };

  // An instance shares its name with its first parent, the class table. A class table whose first
  // parent has another name is therefore not taken for one.
  bool is_instance(const model::TableInfo& table) const {
    if (!table.name || table.parents.empty()) return false;
    const model::TableInfo& first = table_at(tables_, table.parents.front());
    return first.name == table.name;
  }
  // Tables below `first_` may be read here, but they are not converted or counted.
  bool owned(TableIndex id) const { return id.is_global() && id.position() >= first_; }

  // Works in two phases: the loop over `info.fields` only reads and collects, and the writes
  // follow it. Changing the table inside the loop would alter the field map being walked.
  void normalize(TableIndex table, std::vector<std::uint64_t>& worklist) {
    const model::TableInfo& info = table_at(tables_, table);
    // Own parents keep their places and their parents' parents are appended without duplicates:
    // [A, B] with A's parents [B, C] becomes [A, B, C]. One level is read, so a deeper ancestor
    // appears only if a parent's own list names it.
    std::vector<TableIndex> flattened = info.parents;
    for (TableIndex parent : info.parents) {
      for (TableIndex above : table_at(tables_, parent).parents)
        if (std::find(flattened.begin(), flattened.end(), above) == flattened.end()) flattened.push_back(above);
    }
    std::vector<std::string> removed;
    std::vector<std::string> unlocated;
    std::vector<Conversion> conversions;
    for (const auto& [name, field] : info.fields) {
      const model::Expr* value = store_expr(exprs_, field.value_expr);
      // A function written on the instance itself stays, even when the class has a member of that
      // name.
      if (value && value->as<model::Expr::FunctionLiteral>()) continue;
      // Searches the flattened list, which is not stored yet, so members of the added ancestors
      // count as inherited too. A field without an inherited counterpart is left as it is.
      const model::FieldInfo* inherited = find_inherited_field(tables_, declared_class_fields_, flattened, name);
      if (!inherited) continue;
      // Recorded before the field's fate is decided: a field that stays or is converted loses its
      // own location just like a removed one.
      unlocated.push_back(name);
      std::optional<TableIndex> cls;
      if (inherited->ty) {
        cls = table_id_of(non_nil_part(*inherited->ty));
        // A table type without a name is not a class that the nested table could become an
        // instance of.
        if (cls && !table_at(tables_, *cls).name) cls.reset();
      }
      std::optional<TableIndex> nested;
      if (const ValueType* held = constant_type(exprs_, field.value_expr)) {
        nested = table_id_of(*held);
        if (nested && !owned(*nested)) nested.reset();
      }
      if (!cls || !nested) {
        removed.push_back(name);
        continue;
      }
      const model::TableInfo& t = table_at(tables_, *nested);
      // The nested table is already an instance of exactly this class, so the field stays and
      // nothing needs converting.
      if (t.name && !t.parents.empty() && t.parents.front() == *cls && table_at(tables_, *cls).name == t.name) continue;
      // The count includes this very field, so 1 means that nobody else refers to the table and
      // naming it can't change what another field sees. With a count of 2 the field is removed
      // instead.
      if (!t.name && reference_count(*nested) == 1) {
        conversions.push_back({name, *nested, *cls, inherited->ty && inherited->ty->includes_nil()});
      } else {
        removed.push_back(name);
      }
    }

    // The list can only have grown, so equal sizes mean no ancestor was added and the table needs
    // no write.
    if (flattened.size() > info.parents.size()) table_mut(tables_, table).parents = std::move(flattened);
    if (!removed.empty()) {
      model::TableInfo& target = table_mut(tables_, table);
      for (const std::string& name : removed) target.fields.erase(name);
    }
    for (const std::string& name : unlocated) {
      // Looks before asking for a mutable entry, so a table without a location for this name is
      // not touched.
      const model::StringMap<core::ExternalLocation>* located = field_locations_.get(table);
      if (located && located->contains(name)) field_locations_.get_mut_copy(table).erase(name);
    }
    for (const Conversion& c : conversions) {
      std::vector<TableIndex> lineage = table_lineage(tables_, c.cls);
      model::TableInfo& nested = table_mut(tables_, c.nested);
      nested.name = table_at(tables_, c.cls).name;
      nested.parents = std::move(lineage);
      // The inherited type allowed nil, and the nested table alone would lose that. If the class
      // declares `C | nil` and the field holds table 40, the field's type becomes `table 40 |
      // nil`.
      if (c.nil && table_at(tables_, table).fields.contains(c.field)) {
        table_mut(tables_, table).fields.find(c.field)->ty =
            ValueType::union_of({ValueType::table(c.nested), ValueType::nil()});
      }
      // The new instance has parents now, so its own fields must be checked against the class in a
      // later round.
      worklist.push_back(c.nested.position());
    }
  }

  // How many fields hold or declare each of the build's own anonymous tables; counted once,
  // the first time it is asked.
  std::uint64_t reference_count(TableIndex table) {
    if (!counts_) {
      counts_.emplace();
      // Shared base tables without a copy predate the build: they hold no id of its own.
      // Without copies there is nothing to look at below `start`.
      const std::uint64_t start = first_ >= tables_.base_len() ? tables_.base_len() : 0;
      // With a base length of 100 and `first_` at 120, `start` is 100: below it only overridden
      // tables are counted, from it on every table. With `first_` at 80, `start` is 0 and the
      // second loop alone covers everything.
      if (tables_.copy_count() != 0) {
        for (std::uint64_t i = 0; i < start; ++i)
          if (tables_.is_overridden(i)) count_fields(tables_.get(i));
      }
      for (std::uint64_t i = start; i < tables_.len(); ++i) count_fields(tables_.get(i));
    }
    auto it = counts_->find(table);
    return it == counts_->end() ? 0 : it->second;
  }
  // A field counts once per table, not once per mention: value and type both naming table 7 add
  // one to it, while value 7 with type 9 adds one to each.
  void count_fields(const model::TableInfo& table) {
    for (const auto& [name, field] : table.fields) {
      std::optional<TableIndex> x;
      if (const ValueType* held = constant_type(exprs_, field.value_expr)) x = table_id_of(non_nil_part(*held));
      std::optional<TableIndex> y;
      if (field.ty) y = table_id_of(non_nil_part(*field.ty));
      const bool x_counts = x && counts(*x);
      if (x_counts) ++(*counts_)[*x];
      if (y && counts(*y) && !(x_counts && *y == *x)) ++(*counts_)[*y];
    }
  }
  bool counts(TableIndex id) const { return owned(id) && !table_at(tables_, id).name; }

  Tables& tables_;
  const Exprs& exprs_;
  const DeclaredClassFields& declared_class_fields_;
  FieldLocations& field_locations_;
  const std::uint64_t first_;
  // Empty until the first count, which keeps "not counted yet" apart from "counted, nothing
  // found".
  std::optional<model::IdMap<TableIndex, std::uint64_t>> counts_;
};

}  // namespace

void normalize_instance_tables(Tables& tables, const Exprs& exprs, const DeclaredClassFields& declared_class_fields,
                               FieldLocations& field_locations, std::uint64_t first) {
  // The object lives for one call, so its cached counts can't go stale across calls.
  Normalizer(tables, exprs, declared_class_fields, field_locations, first).run();
}

}  // namespace orvane::engine::pre_globals
