// Name tests on annotation types: whether a type mentions a name, and which listed name a backtick type spells.
#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/deep_call.hpp"

namespace orvane::engine::annotations {

// Looks through unions, intersections and non-nil markers only. A name used inside an array, a
// type argument or a function signature does not count, so `Foo[]` does not mention Foo.
bool AnnotationType::mentions_name(std::string_view name) const {
  if (const auto* simple = as<ty::Simple>()) return simple->text == name;
  const std::vector<AnnotationType>* members = nullptr;
  if (const auto* u = as<ty::Union>()) members = &u->members;
  if (const auto* i = as<ty::Intersection>()) members = &i->members;
  if (members) {
    for (const AnnotationType& member : *members) {
      if (detail::deep_call([&] { return member.mentions_name(name); })) return true;
    }
    return false;
  }
  if (const auto* non_nil = as<ty::NonNil>()) return detail::deep_call([&] { return non_nil->inner->mentions_name(name); });
  return false;
}

// Only a backtick type around a simple name can match; a plain `Foo` never does. Unlike
// `mentions_name`, this does not look into intersections. In a union the members are tried in
// order, and one whose name is not listed does not stop the search.
std::optional<std::string> AnnotationType::is_one_of_names(std::span<const std::string> names) const {
  if (const auto* non_nil = as<ty::NonNil>()) return detail::deep_call([&] { return non_nil->inner->is_one_of_names(names); });
  if (const auto* backtick = as<ty::Backtick>()) {
    const std::string* inner = backtick->inner->simple_text();
    if (!inner) return std::nullopt;
    for (const std::string& name : names) {
      if (name == *inner) return name;
    }
    return std::nullopt;
  }
  if (const auto* u = as<ty::Union>()) {
    for (const AnnotationType& member : u->members) {
      if (auto found = detail::deep_call([&] { return member.is_one_of_names(names); })) return found;
    }
  }
  return std::nullopt;
}

// Walks the type as `is_one_of_names` does, but accepts whatever name the first matching backtick
// spells. The returned view points into text held by this type, so it must not outlive it.
std::optional<std::string_view> AnnotationType::backtick_name() const {
  if (const auto* non_nil = as<ty::NonNil>()) return detail::deep_call([&] { return non_nil->inner->backtick_name(); });
  if (const auto* backtick = as<ty::Backtick>()) {
    const std::string* inner = backtick->inner->simple_text();
    return inner ? std::optional<std::string_view>(*inner) : std::nullopt;
  }
  if (const auto* u = as<ty::Union>()) {
    for (const AnnotationType& member : u->members) {
      if (auto found = detail::deep_call([&] { return member.backtick_name(); })) return found;
    }
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
