// Context-free tests, name collection and rewrites of annotation types.
#include "engine/annotations/type_queries.hpp"

#include <algorithm>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/type_rebuild.hpp"

namespace orvane::engine::annotations {

// Leading VarArgs wrappers are peeled first, so a vararg of `string|nil` counts as containing nil.
// After that only union members are searched; a nil inside a tuple, an intersection or type
// arguments gives false.
bool contains_nil(const AnnotationType& type) {
  const AnnotationType* t = &type;
  while (const auto* va = t->as<ty::VarArgs>()) t = &*va->inner;
  if (t->is_simple("nil")) return true;
  if (const auto* u = t->as<ty::Union>()) {
    return detail::deep_call([&] {
      return std::any_of(u->members.begin(), u->members.end(), [](const AnnotationType& m) { return contains_nil(m); });
    });
  }
  return false;
}

// NonNil wrappers are peeled before the test, and again at each level of the recursion through
// unions, intersections and tuple positions. Any other kind ends the search with false, VarArgs
// included.
bool contains_backtick(const AnnotationType& type) {
  const AnnotationType* t = &type;
  while (const auto* nn = t->as<ty::NonNil>()) t = &*nn->inner;
  if (t->kind() == AnnotationKind::Backtick) return true;
  return detail::deep_call([&] {
    auto any = [](const std::vector<AnnotationType>& l) {
      return std::any_of(l.begin(), l.end(), [](const AnnotationType& m) { return contains_backtick(m); });
    };
    if (const auto* u = t->as<ty::Union>()) return any(u->members);
    if (const auto* i = t->as<ty::Intersection>()) return any(i->members);
    if (const auto* tup = t->as<ty::Tuple>()) {
      return std::any_of(tup->positions.begin(), tup->positions.end(),
                         [](const TuplePosition& p) { return contains_backtick(p.typ); });
    }
    return false;
  });
}

bool is_tuple_form(const AnnotationType& type) {
  if (type.kind() == AnnotationKind::Tuple) return true;
  const auto* u = type.as<ty::Union>();
  // `all_of` is true for an empty list, so a union without members has to be turned away here.
  if (!u || u->members.empty()) return false;
  return std::all_of(u->members.begin(), u->members.end(),
                     [](const AnnotationType& m) { return m.kind() == AnnotationKind::Tuple; });
}

// Replaces the type only when it is itself a simple name: with `T` mapped, `T` is replaced but
// `T|nil` comes back unchanged. The replacement is not looked up again, so chained entries are not
// followed.
AnnotationType substitute_named_type(const AnnotationType& type,
                                     const std::unordered_map<std::string, AnnotationType>& names) {
  if (const std::string* s = type.simple_text()) {
    auto it = names.find(*s);
    if (it != names.end()) return it->second;
  }
  return type;
}

// Adds to `out` without clearing it, so one set can gather the names of several types. Built-in
// simple names such as `nil` go in too.
void collect_names(const AnnotationType& type, std::unordered_set<std::string>& out) {
  detail::deep_call([&] {
    if (const std::string* s = type.simple_text()) {
      out.insert(*s);
      return;
    }
    if (const auto* k = type.as<ty::KeyOf>()) {
      out.insert(k->name);
      return;
    }
    // These kinds hold a name of their own besides their child types, so the walk goes on after
    // the insert.
    if (const auto* p = type.as<ty::Parameterized>()) out.insert(p->name);
    if (const auto* ia = type.as<ty::IndexedAccess>()) out.insert(ia->name);
    detail::for_each_child(type, [&](const AnnotationType& c) { collect_names(c, out); });
  });
}

bool annotation_mentions_name(std::string_view name, const AnnotationType& type) {
  std::unordered_set<std::string> names;
  collect_names(type, names);
  return names.contains(std::string(name));
}

// Compares simple types only: unlike `collect_names`, it does not test the name a Parameterized,
// IndexedAccess or KeyOf holds itself. An empty `names` gives false.
bool contains_any_of(const AnnotationType& type, std::span<const std::string> names) {
  return detail::deep_call([&] {
    if (const std::string* s = type.simple_text()) return std::find(names.begin(), names.end(), *s) != names.end();
    bool found = false;
    // The child visit has no early exit; once `found` is set, `||` skips the recursion for the
    // remaining children.
    detail::for_each_child(type, [&](const AnnotationType& c) { found = found || contains_any_of(c, names); });
    return found;
  });
}

}  // namespace orvane::engine::annotations
