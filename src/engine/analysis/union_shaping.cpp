// Shaping unions of table types.
#include "engine/analysis/union_shaping.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/table_operations.hpp"
#include "engine/analysis/type_key_text.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Types compared by value through pointers into a list that does not move.
struct TypePtrHash {
  std::size_t operator()(const ValueType* t) const { return t->hash(); }
};
struct TypePtrEq {
  bool operator()(const ValueType* a, const ValueType* b) const { return *a == *b; }
};
using TypePtrSet = std::unordered_set<const ValueType*, TypePtrHash, TypePtrEq>;

// An unnamed table that only holds keys and values of some types.
bool is_plain_container(const TableInfo& t) {
  // A table with `items` but neither key nor value type is not plain: its shape text would equal
  // that of an empty table, and the two would be merged.
  return t.fields.empty() && t.parents.empty() && !t.builder && !t.base && !t.call_signature && !t.extends &&
         t.kind == TABLE_NOT_ENUM && (t.key_type || t.value_type || t.items.empty());
}

}  // namespace

// Keeps the first of each group of equal members and the order of the rest. Named tables are equal
// when their names are, whatever their ids; plain containers when their key and value types read
// the same; everything else when the types compare equal. A type that is not a union comes back as
// it is.
ValueType dedup_union_tables(const AnalysisData& data, ValueType type) {
  if (!type.is(TypeKind::Union)) return type;
  std::vector<ValueType> members = std::move(type).into_members();
  std::vector<bool> keep(members.size(), false);
  StringSet names;
  StringSet shapes;
  // Holds pointers into `members`, so that list must not grow, shrink or have elements moved out
  // while the set is in use. This is why the loop only marks what to keep and a second loop moves
  // it.
  TypePtrSet kept;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ValueType& m = members[i];
    if (const std::optional<TableIndex> id = m.table_index()) {
      const TableInfo& t = data.table(*id);
      if (t.name) {
        keep[i] = names.insert(*t.name).second;
      } else if (is_plain_container(t)) {
        // Two unnamed tables from string to number give the same text on both sides of the colon,
        // so the second is dropped even though its table id differs.
        std::string key = type_key_text(data, t.key_type, 0);
        key += ':';
        key += type_key_text(data, t.value_type, 0);
        keep[i] = shapes.insert(std::move(key)).second;
      } else {
        keep[i] = !kept.contains(&m);
      }
    } else {
      keep[i] = !kept.contains(&m);
    }
    if (keep[i]) kept.insert(&m);
  }
  std::vector<ValueType> out;
  out.reserve(members.size());
  for (std::size_t i = 0; i < members.size(); ++i)
    if (keep[i]) out.push_back(std::move(members[i]));
  return ValueType::union_of(std::move(out));
}

namespace {

// A table's field names: its own and the file's overlay on it, counted once each.
struct FieldNames {
  // Must be set before `contains` or `within` is called, as both read it unchecked; `overlay` may
  // be null.
  const FieldMap* own = nullptr;
  const FieldMap* overlay = nullptr;
  std::size_t size = 0;

  bool contains(std::string_view name) const { return own->contains(name) || (overlay && overlay->contains(name)); }
  // Every name held by `other`.
  bool within(const FieldNames& other) const {
    // A larger set of names can't lie within a smaller one, which settles many pairs without a
    // lookup. It relies on `size` counting shared names once.
    if (size > other.size) return false;
    for (const auto& entry : *own)
      if (!other.contains(entry.first)) return false;
    if (overlay) {
      for (const auto& entry : *overlay)
        if (!other.contains(entry.first)) return false;
    }
    return true;
  }
};

// The result points into the maps of `data` and copies no names, so it is usable only while those
// maps stay unchanged.
FieldNames field_names(const AnalysisData& data, TableIndex table) {
  FieldNames names{&data.table(table).fields, nullptr, 0};
  names.size = names.own->size();
  if (!data.field_overlay.empty()) {
    if (auto it = data.field_overlay.find(table); it != data.field_overlay.end() && !it->second.empty()) {
      names.overlay = &it->second;
      // Own fields a and b with an overlay of b and c give a size of 3, since b is already
      // counted.
      for (const auto& entry : it->second)
        if (!names.own->contains(entry.first)) ++names.size;
    }
  }
  return names;
}

}  // namespace

// Drops a table whose field names all occur in another table of the list. Only names are compared,
// not field types. Tables without any fields and types without a table id stay.
std::vector<ValueType> drop_covered_tables(const AnalysisData& data, std::vector<ValueType> types) {
  if (types.size() < 2) return types;
  // Gathered for the whole list up front: the loop below moves types out as it goes, yet later
  // tables are still compared with earlier ones.
  std::vector<std::optional<FieldNames>> names(types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (const std::optional<TableIndex> id = types[i].table_index()) names[i] = field_names(data, *id);
  }
  std::vector<ValueType> out;
  out.reserve(types.size());
  for (std::size_t j = 0; j < types.size(); ++j) {
    bool dropped = false;
    if (names[j] && names[j]->size > 0) {
      for (std::size_t k = 0; k < types.size() && !dropped; ++k) {
        if (k == j || !names[k]) continue;
        // Between tables with the same names the later one survives. For {a}, {a, b}, {a, b} the
        // second covers the first, the third covers the second, and the third is left. A table may
        // be covered by one that is dropped itself, since whatever covers that one covers it too.
        dropped = (j < k || names[j]->size < names[k]->size) && names[j]->within(*names[k]);
      }
    }
    if (!dropped) out.push_back(std::move(types[j]));
  }
  return out;
}

// Types that are neither a table shape nor a table with an id don't count for either side. A list
// with only open or only closed tables is left alone.
void drop_open_tables_when_mixed(const AnalysisData& data, std::vector<ValueType>& types) {
  bool open = false;
  bool closed = false;
  for (const ValueType& t : types) {
    if (!t.is(TypeKind::TableShape) && !t.table_index()) continue;
    (type_is_open_table(data, t) ? open : closed) = true;
  }
  if (open && closed) data.services->retain_types_failing_check(data, types);
}

// Removes a table when a strict subclass of it is in the list, and moves what an intersection adds
// to a base class over to the subclass. With Dog a subclass of Animal and S unrelated, `Animal |
// Dog` becomes `Dog`, and `(Animal & S) | Dog` becomes `Dog & S`.
void fold_ancestor_tables(const AnalysisData& data, std::vector<ValueType>& types) {
  std::vector<TableIndex> a;
  std::vector<TableIndex> b;
  for (const ValueType& t : types) {
    if (const std::optional<TableIndex> id = t.table_index()) {
      a.push_back(*id);
    } else if (t.is(TypeKind::Intersection)) {
      for (const ValueType& m : t.members())
        if (const std::optional<TableIndex> id = m.table_index()) b.push_back(*id);
    }
  }
  // Intersections fold only into tables that stand alone in the list, so without one of those, or
  // with a single table in all, there is nothing to do.
  if (a.empty() || a.size() + b.size() < 2) return;
  auto ancestor_of_some_a = [&](TableIndex g) {
    return std::any_of(a.begin(), a.end(), [&](TableIndex v) { return is_subclass_of(data, v, g); });
  };
  // (subclass, the companions an intersection with one of its ancestors carried)
  std::vector<std::pair<TableIndex, std::vector<ValueType>>> moved;
  // From here on types are moved out of `types`; the subclass tests keep working because `a` and
  // `b` hold copies of the ids.
  std::vector<ValueType> kept;
  kept.reserve(types.size());
  for (ValueType& t : types) {
    if (const std::optional<TableIndex> id = t.table_index()) {
      // The second half keeps a table from being dropped because of itself, or because of one that
      // is its ancestor and descendant at once; without it, such a pair would remove each other.
      auto strictly = [&](TableIndex c) { return is_subclass_of(data, c, *id) && !is_subclass_of(data, *id, c); };
      if (std::any_of(a.begin(), a.end(), strictly) || std::any_of(b.begin(), b.end(), strictly)) continue;
    } else if (t.is(TypeKind::Intersection)) {
      const auto members = t.members();
      const bool folds = std::any_of(members.begin(), members.end(), [&](const ValueType& m) {
        const std::optional<TableIndex> g = m.table_index();
        return g && ancestor_of_some_a(*g);
      });
      if (folds) {
        // What remains of the intersection once the ancestors are taken out, including members
        // that have no table id.
        std::vector<ValueType> companions;
        for (const ValueType& m : members) {
          const std::optional<TableIndex> g = m.table_index();
          if (!g || !ancestor_of_some_a(*g)) companions.push_back(m);
        }
        // Companions are noted for every standalone table below one of the members, even one that
        // is dropped in this loop. With Puppy below Dog below Animal, both get S from `Animal &
        // S`; Dog then goes and Puppy still carries S.
        for (TableIndex v : a) {
          const bool reaches = std::any_of(members.begin(), members.end(), [&](const ValueType& m) {
            const std::optional<TableIndex> w = m.table_index();
            return w && is_subclass_of(data, v, *w);
          });
          if (reaches) moved.emplace_back(v, companions);
        }
        continue;
      }
    }
    kept.push_back(std::move(t));
  }
  // A separate pass, because a subclass may be kept before the intersection that gives it
  // companions is reached.
  for (ValueType& t : kept) {
    const std::optional<TableIndex> f = t.table_index();
    if (!f) continue;
    std::vector<ValueType> parts{t};
    for (const auto& [v, companions] : moved) {
      if (v != *f) continue;
      // Several intersections can bring the same companion to one table; it is added once.
      for (const ValueType& c : companions)
        if (std::find(parts.begin(), parts.end(), c) == parts.end()) parts.push_back(c);
    }
    if (parts.size() >= 2) t = ValueType::intersection(std::move(parts));
  }
  types = std::move(kept);
}

// The list comes back unchanged without a shared store, without a candidate in the store's set, or
// when the field is found on no candidate outside the set and `force` is off. Otherwise
// `shared_name_filter` decides on each candidate.
std::vector<TableIndex> filter_field_owner_candidates(const AnalysisData& data, std::vector<TableIndex> candidates,
                                                      std::string_view name, bool force) {
  if (!data.shared) return candidates;
  const PreResolvedGlobals& store = data.store();
  auto in_set = [&](TableIndex t) { return store.has_symbol_name_id(t); };
  if (std::none_of(candidates.begin(), candidates.end(), in_set)) return candidates;
  // A field is firm when it has a type and is not weak; a weak one still counts if it has a
  // signature text.
  auto firm = [&](const TableInfo& t) {
    const FieldInfo* f = t.fields.find(name);
    return f && f->ty && !(f->weak && !f->signature_text);
  };
  // Candidates inside the set can't vouch for the field. For the others, their own fields and
  // those of their direct parents are tried.
  const bool firmly_declared = std::any_of(candidates.begin(), candidates.end(), [&](TableIndex c) {
    if (in_set(c)) return false;
    const TableInfo& t = data.table(c);
    if (firm(t)) return true;
    return std::any_of(t.parents.begin(), t.parents.end(), [&](TableIndex p) { return firm(data.table(p)); });
  });
  if (!firmly_declared && !force &&
      std::none_of(candidates.begin(), candidates.end(),
                   [&](TableIndex c) { return !in_set(c) && find_field(data, c, name); })) {
    return candidates;
  }
  std::erase_if(candidates, [&](TableIndex c) { return !shared_name_filter(data, c, firmly_declared, force, name); });
  return candidates;
}

namespace {

// Whether the main rule leaves the value expression out: there are other expressions and
// either only they count or the value is the store's placeholder for them.
bool assigned_value_left_out(const AnalysisData& data, ExprId value, std::span<const ExprId> others,
                             bool others_only) {
  // Without other expressions the value counts even when `others_only` is set, so the list is not
  // left empty.
  if (others.empty()) return false;
  if (others_only) return true;
  if (!value.is_global()) return false;
  const auto* constant = data.expr(value).as<Expr::Constant>();
  return constant && constant->type.is(TypeKind::Any) &&
         std::any_of(others.begin(), others.end(), [](ExprId e) { return !e.is_global(); });
}

}  // namespace

// The value comes first and the others follow in their order. `field_assigned_exprs_match`
// compares against exactly this order, so the two must change together.
FieldAssignedExprs field_assigned_exprs(const AnalysisData& data, ExprId value, std::span<const ExprId> others,
                                        bool others_only) {
  FieldAssignedExprs out;
  out.value_left_out = assigned_value_left_out(data, value, others, others_only);
  if (out.value_left_out) {
    out.exprs.assign(others.begin(), others.end());
  } else {
    out.exprs.push_back(value);
    out.exprs.insert(out.exprs.end(), others.begin(), others.end());
  }
  if (!data.transparent_exprs.empty()) {
    std::vector<ExprId> expanded;
    // Each expression is replaced by its sources in turn. `value_left_out` was settled before this
    // and still speaks of the unexpanded value.
    for (ExprId e : out.exprs) expr_value_sources(data, e, expanded);
    out.exprs = std::move(expanded);
  }
  return out;
}

std::optional<bool> field_assigned_exprs_match(const AnalysisData& data, ExprId value, std::span<const ExprId> others,
                                               bool others_only, std::span<const ExprId> exprs) {
  if (!data.transparent_exprs.empty()) {
    const FieldAssignedExprs main = field_assigned_exprs(data, value, others, others_only);
    if (!std::equal(exprs.begin(), exprs.end(), main.exprs.begin(), main.exprs.end())) return std::nullopt;
    return main.value_left_out;
  }
  // Compares in place. With value 7 and others 8 and 9, the list 7, 8, 9 matches and gives false;
  // with `others_only` the list 8, 9 matches and gives true. Any other order or length gives none.
  const bool left_out = assigned_value_left_out(data, value, others, others_only);
  std::span<const ExprId> rest = exprs;
  if (!left_out) {
    if (rest.empty() || rest.front() != value) return std::nullopt;
    rest = rest.subspan(1);
  }
  if (!std::equal(rest.begin(), rest.end(), others.begin(), others.end())) return std::nullopt;
  return left_out;
}

// Applies to an unnamed literal against named tables only. None covers both a fit and a case that
// can't be compared, so a caller can't tell these apart from the result.
std::optional<std::vector<FieldMismatch>> compare_table_shapes(const AnalysisData& data, ResolvedTypes resolved,
                                                               const ValueType& literal,
                                                               const ValueType& class_type) {
  const std::optional<TableIndex> te = literal.table_index();
  if (!te) return std::nullopt;
  auto named = [&](const ValueType& t) -> std::optional<TableIndex> {
    const std::optional<TableIndex> id = t.table_index();
    return id && data.table(*id).name ? id : std::nullopt;
  };
  const bool anonymous = !data.table(*te).name;
  if (class_type.is(TypeKind::Table)) {
    const std::optional<TableIndex> ta = named(class_type);
    if (!anonymous || !ta) return std::nullopt;
    std::vector<FieldMismatch> report = field_mismatches(data, resolved, *te, *ta);
    if (report.empty()) return std::nullopt;
    return report;
  }
  if (!anonymous) return std::nullopt;
  if (class_type.is(TypeKind::Union)) {
    std::optional<std::vector<FieldMismatch>> best;
    auto wrong_types = [](const std::vector<FieldMismatch>& r) {
      return std::count_if(r.begin(), r.end(),
                           [](const FieldMismatch& m) { return m.kind == FieldMismatch::Kind::WrongType; });
    };
    for (const ValueType& m : class_type.members()) {
      const std::optional<TableIndex> ta = named(m);
      if (!ta) continue;
      std::vector<FieldMismatch> report = field_mismatches(data, resolved, *te, *ta);
      // Fitting one member is enough for a union, so mismatches found with earlier members are
      // discarded.
      if (report.empty()) return std::nullopt;
      // The closest member is reported: the fewest mismatches, then the fewest wrong types among
      // them, then the earlier member. Of two members with two mismatches each, one with a single
      // wrong type beats one with two.
      if (!best || report.size() < best->size() ||
          (report.size() == best->size() && wrong_types(report) < wrong_types(*best))) {
        best = std::move(report);
      }
    }
    return best;
  }
  if (class_type.is(TypeKind::Intersection)) {
    // The literal has to fit every named member, so the mismatches of all of them are joined;
    // unnamed members are skipped.
    std::vector<FieldMismatch> joined;
    for (const ValueType& m : class_type.members()) {
      const std::optional<TableIndex> ta = named(m);
      if (!ta) continue;
      std::vector<FieldMismatch> report = field_mismatches(data, resolved, *te, *ta);
      std::move(report.begin(), report.end(), std::back_inserter(joined));
    }
    if (joined.empty()) return std::nullopt;
    return joined;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::analysis
