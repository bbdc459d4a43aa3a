// ExternalGlobal: one scanned declaration that a Lua file makes visible to other files.
#include "engine/annotations/external_global.hpp"

#include "engine/annotations/annotation_summary.hpp"
#include "engine/annotations/name_paths.hpp"

namespace orvane::engine::annotations {

std::optional<std::string> ExternalGlobal::qualified_name() const {
  const auto* method = kind.as<global_kind::Method>();
  // A hidden method has no display path here, though `full_path` still returns one.
  if (!method || is_hidden) return std::nullopt;
  // Sized exactly once: the text grows piece by piece otherwise, past the short-string room.
  const bool in_namespace = name == ADDON_NS_ROOT;
  // Each owner segment and the root name count one extra character for the separator after them.
  // Root `T`, path `p` and method `m` give 1 + 2 + 2 = 5, the length of `T.p:m`; in the namespace
  // table the root is dropped and `p.m` takes 3.
  std::size_t size = method->name.size() + (in_namespace ? 0 : name.size() + 1);
  for (const std::string& segment : method->owner_path) size += segment.size() + 1;
  std::string out;
  out.reserve(size);
  // This form joins with dots throughout and does not consult `is_method`.
  if (in_namespace) {
    for (const std::string& segment : method->owner_path) {
      out += segment;
      out += '.';
    }
    out += method->name;
    return out;
  }
  out += name;
  for (const std::string& segment : method->owner_path) {
    out += '.';
    out += segment;
  }
  out += method->is_method ? ':' : '.';
  out += method->name;
  return out;
}

std::optional<std::string> ExternalGlobal::full_path() const {
  // A plain function's path is its own name; kinds other than Function and Method have none.
  if (kind.kind() == GlobalKind::Kind::Function) return name;
  const auto* method = kind.as<global_kind::Method>();
  if (!method) return std::nullopt;
  std::string out = name;
  for (const std::string& segment : method->owner_path) {
    out += '.';
    out += segment;
  }
  out += '.';
  out += method->name;
  return out;
}

void ExternalGlobal::collect_type_names(std::unordered_set<std::string>& out) const {
  const RareGlobalFacts& r = rare();
  // The builder type is passed by pointer, null when the record declares none.
  detail::collect_signature_type_names(params, r.types, r.overloads, r.builds_field ? &r.builds_field->second : nullptr, out);
}

}  // namespace orvane::engine::annotations
