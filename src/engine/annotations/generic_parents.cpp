// Generic parents of class declarations and their index signatures.
#include "engine/annotations/generic_parents.hpp"

#include <algorithm>

#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::annotations {

// Reads the parent texts of class declarations, such as `Base<A, B>`. This function splits a text
// into base name and arguments; generic_parent_arguments uses it to resolve parents to registered
// classes with lowered arguments. generic_index_signature instead looks for a `table<K, V>`
// parent, then for a bracketed member, to find the key and value types of a generic class.
std::optional<TypeHead> parse_annotation_type_text(std::string_view text) {
  // A bare `table` is the built-in type, never the class of the table library's global.
  if (text == "table") return std::nullopt;
  if (text.find('<') == std::string_view::npos) return TypeHead{std::string(text), {}};
  AnnotationType t = parse_annotation_type(text);
  auto* p = t.as<ty::Parameterized>();
  if (!p || p->name == "table") return std::nullopt;
  return TypeHead{std::move(p->name), std::move(p->args)};
}

std::vector<ParentInstantiation> generic_parent_arguments(std::span<const std::string> parents,
                                                          std::span<const std::string> generic_names,
                                                          const ClassLookup& classes, const GenericLowering& lower) {
  std::vector<GenericDecl> generics;
  generics.reserve(generic_names.size());
  for (const std::string& g : generic_names) generics.push_back({g, std::nullopt});
  std::vector<ParentInstantiation> out;
  for (const std::string& parent : parents) {
    auto head = parse_annotation_type_text(parent);
    // Parents without arguments have nothing to instantiate and are left out, as are those whose
    // base is not registered.
    if (!head || head->args.empty()) continue;
    auto id = classes(head->base);
    if (!id) continue;
    // The first instantiation of a class wins; a later parent that resolves to the same id is
    // ignored.
    if (std::any_of(out.begin(), out.end(), [&](const ParentInstantiation& p) { return p.class_id == *id; })) continue;
    ParentInstantiation inst{*id, {}};
    // An argument that cannot be lowered becomes any, so args keeps the count and order of the
    // written arguments.
    for (const AnnotationType& arg : head->args) inst.args.push_back(lower(arg, generics).value_or(core::ValueType::any()));
    out.push_back(std::move(inst));
  }
  return out;
}

std::optional<std::pair<AnnotationType, AnnotationType>> generic_index_signature(const ClassDeclaration& d) {
  if (d.generic_names.empty()) return std::nullopt;
  std::span<const std::string> g(d.generic_names);
  // Searches from the back, so the last two-argument table parent decides. If it mentions no
  // generic, the result is none and the members are not consulted.
  for (auto it = d.parents.rbegin(); it != d.parents.rend(); ++it) {
    if (it->find('<') == std::string::npos) continue;
    AnnotationType t = parse_annotation_type(*it);
    const auto* p = t.as<ty::Parameterized>();
    if (!p || p->name != "table" || p->args.size() != 2) continue;
    if (contains_any_of(p->args[0], g) || contains_any_of(p->args[1], g)) return std::make_pair(p->args[0], p->args[1]);
    return std::nullopt;
  }
  for (auto it = d.members.rbegin(); it != d.members.rend(); ++it) {
    const std::string& key = it->name;
    if (key.size() < 2 || key.front() != '[' || key.back() != ']') continue;
    // `[string]` has 8 characters, so the 6 from index 1 are the key. Keys other than string,
    // number or a generic's name are passed over.
    std::string inner = key.substr(1, key.size() - 2);
    if (inner != "string" && inner != "number" && std::find(g.begin(), g.end(), inner) == g.end()) continue;
    AnnotationType k = AnnotationType::simple(inner);
    // `[K]` qualifies through its key, `[string]` only when its value type mentions a generic. The
    // last member with an accepted key decides alone.
    if (contains_any_of(k, g) || contains_any_of(it->typ, g)) return std::make_pair(std::move(k), it->typ);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace orvane::engine::annotations
