// The signature text of the function type that an annotation names through function aliases.
#include "engine/annotations/fun_alias_text.hpp"

#include "engine/annotations/deep_call.hpp"

namespace orvane::engine::annotations {

// Each step either ends with a text or nothing, or follows one alias and recurses. `visited`
// belongs to the caller and keeps its marks after the return, so a second call with the same set
// does not follow those names again.
std::optional<std::string> expand_fun_alias_text(const AnnotationType& type, const NameLookup<AnnotationType>& file_aliases,
                                                 const NameLookup<AnnotationType>& store_aliases,
                                                 std::unordered_set<std::string>& visited) {
  if (type.kind() == AnnotationKind::Fun) return type.to_text();
  const std::string* name = type.simple_text();
  if (!name) return std::nullopt;
  if (name->starts_with("fun(")) return *name;
  if (visited.contains(*name)) return std::nullopt;
  const AnnotationType* aliased = file_aliases.find(*name);
  // The store is asked only when the file has no alias of that name, so a file's alias hides the
  // store's.
  if (!aliased) aliased = store_aliases.find(*name);
  if (!aliased) return std::nullopt;
  // Marked before the recursion, so an alias that leads back to itself ends with nothing.
  visited.insert(*name);
  return detail::deep_call([&] { return expand_fun_alias_text(*aliased, file_aliases, store_aliases, visited); });
}

}  // namespace orvane::engine::annotations
