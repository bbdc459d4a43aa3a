// Tests and rewrites of annotations that the builds share.
#include "engine/pre_globals/annotation_predicates.hpp"

#include <algorithm>
#include <utility>

#include "engine/annotations/external_global.hpp"
#include "engine/annotations/type_rebuild.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::pre_globals {

using annotations::AnnotationType;
namespace ty = annotations::ty;

// Reads and rewrites annotation trees and enum tables for the builds through four separate helpers
// that share no state. The name test and the renaming walk a type recursively inside the stack
// guard, since annotations can nest deeply. Renaming runs in two phases: the constructor turns the
// second map round into names by id, then `apply` rebuilds a type from that index. The enum helper
// instead works in place on a table of the store.
bool has_meaningful_annotations(const annotations::ExternalGlobal& global) {
  for (const annotations::ParamInfo& p : global.params)
    if (!p.typ.is_simple("")) return true;
  for (const AnnotationType& declared : global.rare().types) {
    const auto* varargs = declared.as<ty::VarArgs>();
    const AnnotationType& judged = varargs ? *varargs->inner : declared;
    if (!judged.is_simple("any") && !judged.is_simple("nil")) return true;
  }
  return false;
}

bool mentions_any_of(const AnnotationType& type, std::span<const std::string> names) {
  if (names.empty()) return false;
  auto listed = [&](std::string_view name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  return platform::grow_stack([&] {
    if (const std::string* s = type.simple_text()) return listed(*s);
    if (const auto* k = type.as<ty::KeyOf>()) return listed(k->name);
    // Unlike the two cases above, a miss here doesn't end the search: the children of the indexed
    // access are still tested below.
    if (const auto* i = type.as<ty::IndexedAccess>(); i && listed(i->name)) return true;
    bool found = false;
    annotations::detail::for_each_child(type, [&](const AnnotationType& child) {
      // The visit goes on after a hit, so the short circuit spares the remaining children the
      // recursion.
      found = found || mentions_any_of(child, names);
    });
    return found;
  });
}

// `first_` keeps a reference, so the caller's map must outlive this object, while the names of
// `second` are copied.
SimpleNameRenaming::SimpleNameRenaming(const model::StringMap<std::uint64_t>& first,
                                       const model::StringMap<std::uint64_t>& second)
    : first_(first) {
  if (first.empty()) return;
  for (const auto& [name, id] : second) {
    auto [it, inserted] = names_by_id_.try_emplace(id, name);
    // Keeping the smaller name makes the result independent of the map's iteration order.
    if (!inserted && name < it->second) it->second = name;
  }
}

// With `A` at 7 in `first` and `B` at 7 in `second`, `A` becomes `B`. Null means the name stays.
const std::string* SimpleNameRenaming::replacement(std::string_view name) const {
  if (first_.empty() || names_by_id_.empty()) return nullptr;
  auto id = first_.find(name);
  if (id == first_.end()) return nullptr;
  auto renamed = names_by_id_.find(id->second);
  return renamed == names_by_id_.end() ? nullptr : &renamed->second;
}

AnnotationType SimpleNameRenaming::apply(const AnnotationType& type) const {
  return platform::grow_stack([&] {
    // Children are rebuilt first, then the node's own name is replaced once, so a new name isn't
    // looked up again.
    AnnotationType out = annotations::detail::rebuild_children(type, [&](const AnnotationType& c) { return apply(c); });
    if (auto* s = out.as<ty::Simple>()) {
      if (const std::string* name = replacement(s->text)) s->text = *name;
    } else if (auto* k = out.as<ty::KeyOf>()) {
      if (const std::string* name = replacement(k->name)) k->name = *name;
    } else if (auto* i = out.as<ty::IndexedAccess>()) {
      if (const std::string* name = replacement(i->name)) i->name = *name;
    }
    return out;
  });
}

AnnotationType rename_simple_names(const AnnotationType& type, const model::StringMap<std::uint64_t>& first,
                                   const model::StringMap<std::uint64_t>& second) {
  return SimpleNameRenaming(first, second).apply(type);
}

void infer_enum_value_kind(Tables& tables, std::uint64_t index) {
  bool text = false;
  bool other = false;
  for (const auto& [name, field] : tables.get(index).fields) {
    if (!field.ty) continue;
    switch (field.ty->kind()) {
      case core::TypeKind::Any:
      case core::TypeKind::Nil: break;
      case core::TypeKind::String: text = true; break;
      default: other = true; break;
    }
  }
  // One string field and one number field give the number kind, as does a table without typed
  // fields.
  const std::uint8_t kind = text && !other ? model::TABLE_STRING_ENUM : model::TABLE_NUMBER_ENUM;
  if (tables.get(index).kind != kind) tables.get_mut(index).kind = kind;
}

}  // namespace orvane::engine::pre_globals
