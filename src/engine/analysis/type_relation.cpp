// The type relation that needs the file's analysis.
#include "engine/analysis/type_relation.hpp"

#include <algorithm>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/field_mismatches.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/resolution_predicates.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// A comparison of two tables under way on this thread; the context's address keeps
// a nested analysis of another file apart.
struct PairKey {
  const void* context = nullptr;
  // The order counts: a against b under way does not hold back b against a.
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  friend bool operator==(const PairKey&, const PairKey&) = default;
};

// How many times on this thread a comparison was met under way and held without comparing.
thread_local std::uint64_t refusals = 0;

// The comparisons under way on this thread, innermost last (nesting stays shallow).
class InProgress {
 public:
  // False when the key is under way already; otherwise the key holds until the guard ends.
  class Guard {
   public:
    Guard(std::vector<PairKey>& keys, PairKey key) : keys_(keys) {
      // A key already in the list is not pushed again. The caller must test entered() and give its
      // answer without comparing when it is false, or a self-referencing pair would recurse
      // without end.
      entered_ = std::find(keys.begin(), keys.end(), key) == keys.end();
      if (entered_) {
        keys.push_back(key);
      } else {
        ++refusals;
      }
    }
    // The last key is dropped without a look at which it is, so guards on one list must end in the
    // reverse order of their start, as local variables do. A refused guard pushed nothing and must
    // leave the outer guard's key in place.
    ~Guard() {
      if (entered_) keys_.pop_back();
    }
    // A copy would drop a second key when it ends.
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool entered() const noexcept { return entered_; }

   private:
    std::vector<PairKey>& keys_;
    bool entered_ = false;
  };
};

// There are two lists because one pair can be under way in both. Relation::tables enters a pair in
// the table list and may then call conforms_to_field_shape, which enters the same pair in the
// shape list; with one shared list that call would hold at once and no field would be compared.
thread_local std::vector<PairKey> shape_comparisons;
thread_local std::vector<PairKey> table_comparisons;

std::uint8_t enum_kind_of(const AnalysisData& data, const ValueType& t) {
  const std::optional<TableIndex> id = t.table_index();
  return id ? data.table(*id).kind : TABLE_NOT_ENUM;
}

// The type of a positional item: its constant type, else its resolved type.
std::optional<ValueType> item_type(const AnalysisData& data, ResolvedTypes resolved, ExprId item) {
  if (const auto* c = data.expr(item).as<Expr::Constant>()) return c->type;
  // Resolved types are indexed by the file's own expression ids, so a global id or one past the
  // end has no known type.
  if (item.is_global() || item.value() >= resolved.size()) return std::nullopt;
  return resolved[item.value()];
}

// The one field-by-field comparison whose list the caller asked for.
struct Explained {
  TableIndex a;
  TableIndex b;
  // Belongs to the caller and is filled at most once, by no_field_mismatches.
  std::optional<std::vector<FieldMismatch>>& mismatches;
};

// Decides whether one type may stand for another. A question enters through fits or subtype:
// subtype peels wrappers, related chooses by kind, and tables picks the comparison for two table
// records. Those comparisons ask about keys, values and fields through fits again, so the
// recursion runs in a circle that the guard in tables ends for pairs met twice. The struct holds
// no results of its own, and what it refers to must outlive it.
struct Relation {
  const AnalysisData& data;
  ResolvedTypes resolved;
  Explained* explained = nullptr;

  // Both halves are needed, since subtype does not repeat the core test: subtype of number and
  // number is false, and only is_assignable_to accepts that pair.
  bool fits(const ValueType& a, const ValueType& b) const {
    return a.is_assignable_to(b) || subtype(a, b);
  }

  bool subtype(const ValueType& source, const ValueType& target) const {
    const ValueType* a = &source;
    const ValueType* b = &target;
    while (true) {
      if (a->is(TypeKind::OpaqueAlias)) {
        // Aliases with different texts never match, whatever they wrap. With equal texts, or a
        // target that is no alias, the source is judged by its inner type.
        if (b->is(TypeKind::OpaqueAlias) && b->text() != a->text()) return false;
        a = &a->inner();
        continue;
      }
      // The target's aliases come off before the source's Secret does. A secret holding alias X
      // against alias Y is therefore compared by what lies under both, where the test above would
      // refuse the two names if Y were still in place.
      if (a->is(TypeKind::Secret)) {
        while (b->is(TypeKind::OpaqueAlias)) b = &b->inner();
        a = &a->inner();
        continue;
      }
      while (b->is(TypeKind::OpaqueAlias) || b->is(TypeKind::Secret)) b = &b->inner();
      // The source's literal is first canonicalised against the inner type, then the peeling
      // starts afresh, since that inner type may be wrapped too.
      if (b->is(TypeKind::CaseInsensitive)) {
        const ValueType& inner = b->inner();
        return platform::grow_stack([&] { return subtype(a->canonicalize_string_literal(inner), inner); });
      }
      // Reached only when the target is not case-insensitive; the source's inner type is then
      // compared as it stands.
      if (a->is(TypeKind::CaseInsensitive)) {
        a = &a->inner();
        continue;
      }
      break;
    }
    return platform::grow_stack([&] { return related(*a, *b); });
  }

  // Takes types whose outer wrappers are gone. The order of the tests matters: enum tables come
  // before the table comparison, whose answer is final for two tables with ids, and a pair that no
  // case covers is refused.
  bool related(const ValueType& a, const ValueType& b) const {
    const std::optional<TableIndex> ta = a.table_index();
    const std::optional<TableIndex> tb = b.table_index();
    // Enum tables stand for their values and the other way round.
    if ((a.is(TypeKind::Number) || a.is(TypeKind::NumberLiteral)) && tb && enum_kind_of(data, b) == TABLE_NUMBER_ENUM)
      return true;
    if (a.is(TypeKind::String) && tb && enum_kind_of(data, b) == TABLE_STRING_ENUM) return true;
    // From an enum table only plain number or plain string is reached. A single literal as target
    // is not accepted here, because the table stands for all its values.
    if (ta && b.is(TypeKind::Number) && enum_kind_of(data, a) == TABLE_NUMBER_ENUM) return true;
    if (ta && b.is_plain_string() && enum_kind_of(data, a) == TABLE_STRING_ENUM) return true;
    if (ta && tb) return tables(*ta, *tb, a);

    // Members are tried with subtype, so a plain match such as number against number or nil is
    // left to the core test on the whole union. A source that is itself a union goes on to
    // union_source.
    if (b.is(TypeKind::Union) &&
        (a.is(TypeKind::Number) || a.is(TypeKind::NumberLiteral) || a.is(TypeKind::String) || ta)) {
      return std::any_of(b.members().begin(), b.members().end(), [&](const ValueType& m) { return subtype(a, m); });
    }
    if (b.is(TypeKind::Intersection)) {
      if (a.is(TypeKind::Intersection)) {
        // Each needed member must be met by some member of the source, not always the same one: A
        // & B fits B & A because B is found for B and A for A.
        return std::all_of(b.members().begin(), b.members().end(), [&](const ValueType& need) {
          return std::any_of(a.members().begin(), a.members().end(),
                             [&](const ValueType& have) { return fits(have, need); });
        });
      }
      return std::all_of(b.members().begin(), b.members().end(), [&](const ValueType& need) { return fits(a, need); });
    }
    if (a.is(TypeKind::Intersection)) {
      // One fitting member is enough, since a value of an intersection has all its members' types
      // at once.
      return std::any_of(a.members().begin(), a.members().end(), [&](const ValueType& m) { return fits(m, b); });
    }
    if (a.is(TypeKind::Union)) return union_source(a, b, tb);
    return false;
  }

  // Every member fits, except that a map-keyed member may ride along with a list
  // target that some other member fits.
  bool union_source(const ValueType& a, const ValueType& b, std::optional<TableIndex> tb) const {
    std::optional<bool> tolerant;
    for (const ValueType& m : a.members()) {
      if (fits(m, b)) continue;
      // Worked out at the first member that does not fit and kept for the rest. With a target
      // keyed by number, a union of a fitting list and a table keyed by string passes: the list
      // fits, and the string key is not assignable to number. A misfit without a table id or
      // without a key type still fails the union.
      if (!tolerant) tolerant = tolerates_map_members(a, b, tb);
      if (!*tolerant) return false;
      const std::optional<TableIndex> tm = m.table_index();
      if (!tm) return false;
      const std::optional<ValueType>& key = data.table(*tm).key_type;
      if (!key || key->is_assignable_to(ValueType::number())) return false;
    }
    return true;
  }

  bool tolerates_map_members(const ValueType& a, const ValueType& b, std::optional<TableIndex> tb) const {
    if (!tb) return false;
    const TableInfo& bt = data.table(*tb);
    // A list is a table whose key type is exactly number or that has positional items. At least
    // one member must fit it, or a union made only of maps would pass.
    const bool list_target = (bt.key_type && *bt.key_type == ValueType::number()) || !bt.items.empty();
    if (!list_target) return false;
    return std::any_of(a.members().begin(), a.members().end(), [&](const ValueType& m) { return fits(m, b); });
  }

  bool tables(TableIndex a, TableIndex b, const ValueType& a_type) const {
    // The inheritance, stub_mark and open_fields tests settle a pair before it is entered as under
    // way, so they add nothing to the refusals count.
    if (is_subclass_of(data, a, b)) return true;
    const TableInfo& bt = data.table(b);
    if (bt.stub_mark) return true;
    const TableInfo& at = data.table(a);
    if (at.open_fields) return true;
    // Tables that reach each other through their key, value or field types: a pair
    // met again while it is compared holds.
    InProgress::Guard guard(table_comparisons, PairKey{&data, a.value(), b.value()});
    // Take a with a field next of type a, and b with a field next of type b. Comparing next meets
    // the same pair again and holds, so the outcome rests on their other fields.
    if (!guard.entered()) return true;
    if (bt.name) {
      // A named target also takes what its value type takes: a table assignable to that type or a
      // subclass of it.
      if (const std::optional<ValueType> v = value_type_with_parent_fallback(data, b)) {
        if (a_type.is_assignable_to(*v)) return true;
        if (const std::optional<TableIndex> vt = v->table_index(); vt && is_subclass_of(data, a, *vt)) return true;
      }
    }
    if (at.name) return instance_to_table(a, b, at, bt);
    if (bt.name) return anonymous_to_class(a, b, at);
    return anonymous_to_anonymous(a, b, at, bt);
  }

  // Both key_type and value_type of the target must be set; each caller tests that before the
  // call.
  bool key_value_fit(const ValueType& key, const ValueType& value, const TableInfo& bt) const {
    return fits(key, *bt.key_type) && fits(value, *bt.value_type);
  }

  bool instance_to_table(TableIndex a, TableIndex b, const TableInfo& at, const TableInfo& bt) const {
    // Two named tables are not compared by their fields. Inheritance and the target's value type,
    // tested in tables, are their only ways to match.
    if (bt.name) return false;
    if (!bt.key_type && !bt.value_type) {
      return !bt.fields.empty() && conforms_to_field_shape(data, resolved, a, b);
    }
    if (!bt.key_type || !bt.value_type) return false;
    if (bt.key_type->is(TypeKind::TypeVariable) || bt.value_type->is(TypeKind::TypeVariable)) return true;
    // A source with a key type is judged by its key and value types alone, and fails without a
    // value type.
    if (at.key_type) {
      return at.value_type && key_value_fit(*at.key_type, *at.value_type, bt);
    }
    if (at.fields.empty()) return false;
    // The fields are read as a map from string to the union of their types. Fields x of number and
    // y of string fit a target keyed by string with value number or string. Fields of unknown type
    // are left out, and if none is known the union is none and the pair fails.
    std::vector<ValueType> known;
    for (const auto& [name, field] : at.fields) {
      if (std::optional<ValueType> t = field_value_type(data, field, resolved)) known.push_back(std::move(*t));
    }
    const std::optional<ValueType> value = union_of_narrowed_members(std::move(known));
    return value && key_value_fit(ValueType::string(), *value, bt);
  }

  // Whether the table has none of the class's field mismatches; for the asked pair the whole
  // list is kept. The pair is under way while its fields are compared, so a nested
  // comparison meeting it holds where a fresh list would compare it: a list made while any
  // comparison was held is not kept.
  bool no_field_mismatches(TableIndex a, TableIndex b) const {
    if (!explained || explained->mismatches || explained->a != a || explained->b != b)
      return has_no_field_mismatches(data, resolved, a, b);
    // The count only grows, so an equal count afterwards proves that no comparison was held in
    // between at any depth. If it went from 5 to 6 the list is dropped, but its emptiness still
    // gives the answer.
    const std::uint64_t held_before = refusals;
    std::vector<FieldMismatch> found = field_mismatches(data, resolved, a, b);
    const bool none = found.empty();
    if (refusals == held_before) explained->mismatches = std::move(found);
    return none;
  }

  bool anonymous_to_class(TableIndex a, TableIndex b, const TableInfo& at) const {
    if (!at.fields.empty() || !at.items.empty() || (!at.key_type && !at.value_type)) {
      if (no_field_mismatches(a, b)) return true;
    }
    // What can still pass is a table without fields that has both a key and a value type, read as
    // a record whose field names are its literal keys.
    if (!at.fields.empty() || !at.key_type || !at.value_type) return false;
    const std::optional<StringSet> keys = string_literal_key_set(*at.key_type);
    if (!keys) return false;
    std::vector<TypedField> own;
    // Keys "x" or "y" with value number fit a class whose x and y take number. A further field z
    // of that class must be one that may be absent, or the pair fails.
    for (const TypedField& f : table_fields_in(data, resolved, b, own)) {
      if (!keys->empty() && keys->contains(f.name)) {
        if (!fits(*at.value_type, f.type)) return false;
        continue;
      }
      // Functions count as absent-able, so a class's methods need not be among the keys.
      const bool may_be_absent = f.optional || (f.type.is(TypeKind::Union) && f.type.includes_nil()) ||
                                 f.type.is(TypeKind::Function) || f.type.is(TypeKind::FunctionSig);
      if (!may_be_absent) return false;
    }
    return true;
  }

  bool anonymous_to_anonymous(TableIndex a, TableIndex b, const TableInfo& at, const TableInfo& bt) const {
    // A target without key type, value type or annotated field puts no demand on the source.
    if (!bt.key_type && !bt.value_type &&
        std::none_of(bt.fields.begin(), bt.fields.end(), [](const auto& entry) { return entry.second.annotation.has_value(); })) {
      return true;
    }
    std::optional<ValueType> key;
    std::optional<ValueType> value;
    if (at.key_type) {
      key = at.key_type;
      value = at.value_type;
    } else if (!at.items.empty()) {
      std::vector<ValueType> distinct;
      // One item of unknown type accepts the pair at once. Otherwise items of types number, number
      // and string give key number and value number or string, as each distinct type enters the
      // union once.
      for (ExprId item : at.items) {
        std::optional<ValueType> t = item_type(data, resolved, item);
        if (!t) return true;
        if (std::find(distinct.begin(), distinct.end(), *t) == distinct.end()) distinct.push_back(std::move(*t));
      }
      key = ValueType::number();
      value = union_of_narrowed_members(std::move(distinct));
    } else if (!at.value_type && bt.key_type) {
      return true;
    }
    // Keys and values decide only when both sides have both; in all other cases the target's
    // fields do, and a target without fields is refused.
    if (key && value && bt.key_type && bt.value_type) return key_value_fit(*key, *value, bt);
    return !bt.fields.empty() && has_no_field_mismatches(data, resolved, a, b);
  }
};

}  // namespace

// Leaves out the core assignability test; type_fits makes both.
bool is_subtype(const AnalysisData& data, ResolvedTypes resolved, const ValueType& a, const ValueType& b) {
  return Relation{data, resolved}.subtype(a, b);
}

bool is_table_subtype_explained(const AnalysisData& data, ResolvedTypes resolved, const ValueType& a,
                                const ValueType& b, std::optional<std::vector<FieldMismatch>>& mismatches) {
  // Cleared first, so a list from an earlier call cannot be taken for this one's. Only bare tables
  // with ids can fill it: a wrapped table is still compared, but without a list.
  mismatches.reset();
  const std::optional<TableIndex> ta = a.is(TypeKind::Table) ? a.table_index() : std::nullopt;
  const std::optional<TableIndex> tb = b.is(TypeKind::Table) ? b.table_index() : std::nullopt;
  if (!ta || !tb) return is_subtype(data, resolved, a, b);
  Explained explained{*ta, *tb, mismatches};
  return Relation{data, resolved, &explained}.subtype(a, b);
}

bool type_fits(const AnalysisData& data, ResolvedTypes resolved, const ValueType& a, const ValueType& b) {
  return Relation{data, resolved}.fits(a, b);
}

bool conforms_to_field_shape(const AnalysisData& data, ResolvedTypes resolved, TableIndex a, TableIndex b) {
  InProgress::Guard guard(shape_comparisons, PairKey{&data, a.value(), b.value()});
  if (!guard.entered()) return true;
  const Relation relation{data, resolved};
  auto display_type = [&](ExprId e) {
    VisitedSet visited;
    return data.services->display_type_of_expr(data, resolved, e, visited, 0);
  };
  for (const auto& [name, field] : data.table(b).fields) {
    // The declared type comes first, then the type of the value. A field for which neither is
    // known demands nothing.
    const std::optional<ValueType> wanted = field.ty ? field.ty : display_type(field.value_expr);
    if (!wanted) continue;
    const FieldInfo* have = find_field(data, a, name);
    if (field.optional) {
      // An optional field fails only when the source declares a type for it that does not fit.
      if (!have || !have->ty || relation.fits(*have->ty, *wanted)) continue;
      return false;
    }
    if (!have) {
      if (wanted->includes_nil()) continue;
      return false;
    }
    if (have->ty) {
      if (relation.fits(*have->ty, *wanted)) continue;
      return false;
    }
    // The source has the field without a declared type, so its assigned expressions are tried, and
    // one that fits or has no known type is enough. With number wanted and a string and a number
    // assigned, the number lets it pass.
    if (wanted->includes_nil()) continue;
    auto value_fits = [&](ExprId e) {
      const std::optional<ValueType> t = display_type(e);
      return !t || relation.fits(*t, *wanted);
    };
    if (value_fits(have->value_expr) || std::any_of(have->other_exprs.begin(), have->other_exprs.end(), value_fits))
      continue;
    return false;
  }
  return true;
}

// All members of a union must be literals: "a" or "b" gives both texts, while "a" or number gives
// none. Nested unions are taken apart by the recursion, and a text met twice is kept once.
std::optional<StringSet> string_literal_key_set(const ValueType& type) {
  const ValueType* t = &type;
  while (t->is(TypeKind::CaseInsensitive)) t = &t->inner();
  if (const std::string* text = t->string_text()) return StringSet{*text};
  if (!t->is(TypeKind::Union) || t->members().empty()) return std::nullopt;
  StringSet out;
  for (const ValueType& m : t->members()) {
    std::optional<StringSet> part = string_literal_key_set(m);
    if (!part) return std::nullopt;
    out.merge(*part);
  }
  return out;
}

}  // namespace orvane::engine::analysis
