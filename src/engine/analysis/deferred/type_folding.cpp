// Writer-type union, the uninformative test and the store-table rewrites of harvested types.
#include "engine/analysis/deferred/type_folding.hpp"

#include <algorithm>

#include "engine/analysis/deferred/answer_filters.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::deferred {

using core::TypeKind;

namespace {

bool is_union_or_intersection(const ValueType& t) { return t.is(TypeKind::Union) || t.is(TypeKind::Intersection); }

// The entry itself, or for a union each member (one level deep).
template <class Test>
bool entry_or_member(const ValueType& entry, Test test) {
  if (entry.is(TypeKind::Union)) return std::any_of(entry.members().begin(), entry.members().end(), test);
  return test(entry);
}

std::vector<ValueType> members_without_nil(const ValueType& t) {
  std::vector<ValueType> out;
  for (const ValueType& m : t.members()) {
    if (!m.is(TypeKind::Nil)) out.push_back(m);
  }
  return out;
}

// A table without fields whose value type is any or holds any in a member.
bool is_any_valued_empty_shape(const ValueType& t) {
  if (!t.is(TypeKind::TableShape)) return false;
  const core::TableShape& shape = t.table_shape();
  // One named field is enough to make the shape informative. The key type plays no part in the
  // test.
  if (!shape.fields.empty() || !shape.value_type) return false;
  const ValueType& value = *shape.value_type;
  if (value.is(TypeKind::Any)) return true;
  // The outer any_of looks at direct members, while contains_any decides for each member whether
  // it holds any.
  return is_union_or_intersection(value) &&
         std::any_of(value.members().begin(), value.members().end(), [](const ValueType& m) { return m.contains_any(); });
}

bool says_less_than_structure(const ValueType& t) { return t.is_plain_table() || is_any_valued_empty_shape(t); }

// Member-wise over a union, rebuilt with union_of.
template <class Rewrite>
ValueType rewrite_members(const ValueType& t, Rewrite rewrite) {
  std::vector<ValueType> members;
  members.reserve(t.members().size());
  // The rewrite can recurse into nested unions, so each step goes through grow_stack to keep deep
  // types from exhausting the stack.
  for (const ValueType& m : t.members()) members.push_back(platform::grow_stack([&] { return rewrite(m); }));
  return ValueType::union_of(std::move(members));
}

}  // namespace

std::optional<ValueType> union_writer_types(std::vector<ValueType> types, bool strip_nil) {
  if (types.empty()) return std::nullopt;
  // Both scans must finish before the types are moved into the union below. They also look inside
  // union entries, so a single entry that unites a bare table with an indexed one counts as a mix
  // too.
  const bool bare = std::any_of(types.begin(), types.end(), [](const ValueType& t) {
    return entry_or_member(t, [](const ValueType& m) { return m.is_plain_table(); });
  });
  const bool known = std::any_of(types.begin(), types.end(), [](const ValueType& t) {
    return entry_or_member(t, [](const ValueType& m) { return m.is(TypeKind::Table) && m.table_index(); });
  });
  // One writer says "some table", another names it: neither wins.
  if (bare && known) return std::nullopt;
  ValueType united = ValueType::union_of(std::move(types));
  // Tested before nil is stripped, so a list of nothing but nil gives no type whatever `strip_nil`
  // says. For string and nil together the result keeps nil, or loses it when `strip_nil` is set.
  if (united.is(TypeKind::Nil)) return std::nullopt;
  if (strip_nil && united.is(TypeKind::Union)) united = ValueType::union_of(members_without_nil(united));
  if (is_uninformative(united)) return std::nullopt;
  return united;
}

bool is_uninformative(const ValueType& type) {
  if (type.is(TypeKind::Any)) return true;
  if (type.is(TypeKind::Intersection)) {
    const auto members = type.members();
    // The pair is matched by position, function first and table second. Neither of the two is
    // uninformative alone, so the general test below would not accept it.
    if (members.size() == 2 && members[0].is_plain_function() && members[1].is_plain_table()) return true;
    return std::all_of(members.begin(), members.end(),
                       [](const ValueType& m) { return platform::grow_stack([&] { return is_uninformative(m); }); });
  }
  if (type.is(TypeKind::Union)) {
    // Tells a union of any and nil, which says nothing, from one holding nil alone, which returns
    // false. A single informative member is enough for false: any united with string is not
    // uninformative.
    bool other_than_nil = false;
    for (const ValueType& m : type.members()) {
      if (m.is(TypeKind::Nil)) continue;
      other_than_nil = true;
      if (!platform::grow_stack([&] { return is_uninformative(m); })) return false;
    }
    return other_than_nil;
  }
  return false;
}

ValueType intersect_with_global_table(const ValueType& type, core::TableIndex table) {
  // Nil is remembered and taken off first, then united again at the end, so that it is not drawn
  // into the intersection. For string or nil and table 7 the result is table 7 intersected with
  // string, united with nil.
  const bool had_nil = type.includes_nil();
  ValueType rest = type.is(TypeKind::Nil)     ? ValueType::union_of({})
                   : type.is(TypeKind::Union) ? ValueType::union_of(members_without_nil(type))
                                              : type;
  const ValueType global = ValueType::table(table);
  std::vector<ValueType> members;
  if (rest.is(TypeKind::Intersection)) {
    if (std::any_of(rest.members().begin(), rest.members().end(), [&](const ValueType& m) { return m.eq(global); })) {
      // The table is already a direct member, so the original type is returned with its nil, and
      // repeating the call does not add the table twice.
      return type;
    }
    // Existing members are listed beside the table instead of nesting one intersection in another:
    // A and B become table, A, B.
    members.push_back(global);
    for (const ValueType& m : rest.members()) members.push_back(m);
  } else {
    members = {global, std::move(rest)};
  }
  ValueType both = ValueType::intersection(std::move(members));
  if (had_nil) return ValueType::union_of({std::move(both), ValueType::nil()});
  return both;
}

std::vector<ValueType> drop_bare_tables_if_structured(std::vector<ValueType> types,
                                                      const model::PreResolvedGlobals& store) {
  // One informative table anywhere in the list, also as a union member, is enough to filter the
  // whole list. Without one the bare tables stay, being the most that is known.
  const bool structured = std::any_of(types.begin(), types.end(), [&](const ValueType& t) {
    return entry_or_member(t, [&](const ValueType& m) { return table_value_is_informative(store, m); });
  });
  if (!structured) return types;
  return filter_structured_types(std::move(types));
}

std::vector<ValueType> filter_structured_types(std::vector<ValueType> types) {
  std::vector<ValueType> kept;
  for (ValueType& t : types) {
    if (says_less_than_structure(t)) continue;
    // says_less_than_structure judges a type as a whole and does not look into a union, so the
    // members are filtered here. The rebuilt union keeps its entry's place in the list.
    if (t.is(TypeKind::Union)) {
      std::vector<ValueType> members;
      for (const ValueType& m : t.members()) {
        if (!says_less_than_structure(m)) members.push_back(m);
      }
      kept.push_back(ValueType::union_of(std::move(members)));
      continue;
    }
    kept.push_back(std::move(t));
  }
  return kept;
}

ValueType widen_shape_nil_fields(const ValueType& type) {
  if (type.is(TypeKind::Union)) return rewrite_members(type, widen_shape_nil_fields);
  if (!type.is(TypeKind::TableShape)) return type;
  const auto& fields = type.table_shape().fields;
  // Returns early so that the shape is copied only when a field will change. The test is for a
  // field typed exactly nil: one typed string or nil stays as it is, and shapes nested inside
  // fields are not visited.
  if (std::none_of(fields.begin(), fields.end(), [](const auto& f) { return f.type.is(TypeKind::Nil); })) return type;
  ValueType copy = type;
  for (core::TableShapeField& f : copy.table_shape_mut().fields) {
    if (f.type.is(TypeKind::Nil)) f.type = ValueType::any();
  }
  return copy;
}

ValueType add_string_index(const ValueType& type, const ValueType& value) {
  if (type.is(TypeKind::Union)) {
    return rewrite_members(type, [&](const ValueType& m) { return add_string_index(m, value); });
  }
  if (!type.is(TypeKind::TableShape)) return type;
  const core::TableShape& shape = type.table_shape();
  // Either half of an index is enough to leave the shape alone, so an existing key or value type
  // is never overwritten.
  if (shape.key_type || shape.value_type) return type;
  ValueType copy = type;
  core::TableShape& out = copy.table_shape_mut();
  out.key_type = ValueType::string();
  out.value_type = value;
  return copy;
}

bool has_untyped_part(const ValueType& type) {
  if (type.is(TypeKind::Any) || type.is_plain_function()) return true;
  if (!is_union_or_intersection(type)) return false;
  // One untyped member is enough, unlike in is_uninformative: any united with string is true here
  // and false there. The search follows unions and intersections but does not enter the fields of
  // a shape.
  return std::any_of(type.members().begin(), type.members().end(),
                     [](const ValueType& m) { return platform::grow_stack([&] { return has_untyped_part(m); }); });
}

ValueType widen_with_table(const ValueType& type, core::TableIndex table) {
  // Nil alone has no table part to replace, so it goes straight to the intersection.
  if (!type.is(TypeKind::Nil)) {
    const ValueType base = type.is(TypeKind::Union) ? ValueType::union_of(members_without_nil(type)) : type;
    // A bare table is replaced rather than intersected, since the store table already says that
    // the value is a table. For table 7, a bare table or nil becomes table 7 or nil, while string
    // becomes table 7 intersected with string.
    if (base.is_plain_table()) {
      if (type.is(TypeKind::Union) && type.includes_nil()) {
        return ValueType::union_of({ValueType::table(table), ValueType::nil()});
      }
      return ValueType::table(table);
    }
  }
  // Receives the original type rather than `base`, because intersect_with_global_table does its
  // own removal and restoring of nil.
  return intersect_with_global_table(type, table);
}

}  // namespace orvane::engine::analysis::deferred
