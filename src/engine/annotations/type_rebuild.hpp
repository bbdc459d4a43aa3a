// Internal: copies an annotation type with every direct child type mapped by a function.
#pragma once

#include <utility>

#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::annotations::detail {

// Names, keys, flags and descriptions are copied unchanged; only child types pass through `f`.
template <class F>
AnnotationType rebuild_children(const AnnotationType& t, F&& f) {
  return t.visit(
      [&](const auto& v) -> AnnotationType {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ty::Simple> || std::is_same_v<V, ty::KeyOf>) {
          return v;
        } else if constexpr (std::is_same_v<V, ty::Union> || std::is_same_v<V, ty::Intersection>) {
          V out;
          out.members.reserve(v.members.size());
          for (const auto& m : v.members) out.members.push_back(f(m));
          return out;
        } else if constexpr (std::is_same_v<V, ty::Array> || std::is_same_v<V, ty::Backtick> ||
                             std::is_same_v<V, ty::NonNil> || std::is_same_v<V, ty::VarArgs>) {
          return V{f(*v.inner)};
        } else if constexpr (std::is_same_v<V, ty::Parameterized>) {
          ty::Parameterized out{v.name, {}};
          out.args.reserve(v.args.size());
          for (const auto& a : v.args) out.args.push_back(f(a));
          return out;
        } else if constexpr (std::is_same_v<V, ty::Fun>) {
          ty::Fun out;
          out.is_vararg = v.is_vararg;
          out.params.reserve(v.params.size());
          for (const auto& p : v.params) out.params.push_back({p.name, f(p.typ), p.optional, p.description});
          out.returns.reserve(v.returns.size());
          for (const auto& r : v.returns) out.returns.push_back(f(r));
          return out;
        } else if constexpr (std::is_same_v<V, ty::TableLiteral>) {
          ty::TableLiteral out;
          out.entries.reserve(v.entries.size());
          for (const auto& e : v.entries) out.entries.push_back({e.key, f(e.typ)});
          return out;
        } else if constexpr (std::is_same_v<V, ty::IndexedAccess>) {
          return ty::IndexedAccess{v.name, f(*v.key)};
        } else {
          static_assert(std::is_same_v<V, ty::Tuple>);
          ty::Tuple out;
          out.description = v.description;
          out.positions.reserve(v.positions.size());
          for (const auto& p : v.positions) out.positions.push_back({f(p.typ), p.name});
          return out;
        }
      });
}

// Calls f on every direct child type, in payload order.
template <class F>
void for_each_child(const AnnotationType& t, F&& f) {
  t.visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, ty::Union> || std::is_same_v<V, ty::Intersection>) {
          for (const auto& m : v.members) f(m);
        } else if constexpr (std::is_same_v<V, ty::Array> || std::is_same_v<V, ty::Backtick> ||
                             std::is_same_v<V, ty::NonNil> || std::is_same_v<V, ty::VarArgs>) {
          f(*v.inner);
        } else if constexpr (std::is_same_v<V, ty::Parameterized>) {
          for (const auto& a : v.args) f(a);
        } else if constexpr (std::is_same_v<V, ty::Fun>) {
          for (const auto& p : v.params) f(p.typ);
          for (const auto& r : v.returns) f(r);
        } else if constexpr (std::is_same_v<V, ty::TableLiteral>) {
          for (const auto& e : v.entries) f(e.typ);
        } else if constexpr (std::is_same_v<V, ty::IndexedAccess>) {
          f(*v.key);
        } else if constexpr (std::is_same_v<V, ty::Tuple>) {
          for (const auto& p : v.positions) f(p.typ);
        }
      });
}

}  // namespace orvane::engine::annotations::detail
