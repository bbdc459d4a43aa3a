// Event types registered as string aliases, and the dependency order in which aliases are registered.
#include "engine/annotations/alias_order.hpp"

#include <algorithm>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/type_queries.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

// Puts a string alias for each undeclared event name into the alias list, and works out an order
// in which an alias follows the ones its type names. The order comes from a depth-first walk: the
// aliases a type mentions are expanded before its own index is added, with `expanded` shared by
// the whole walk so that each name is handled once.
void merge_file_annotation_indexes(std::vector<AliasDeclaration>& aliases, std::span<const EventDeclaration> events) {
  if (events.empty()) return;
  std::unordered_set<std::string> alias_names;
  for (const AliasDeclaration& a : aliases) alias_names.insert(a.name);
  std::unordered_set<std::string> seen;
  std::vector<AliasDeclaration> added;
  for (const EventDeclaration& e : events) {
    if (!seen.insert(e.name).second) continue;
    if (alias_names.contains(e.name)) continue;
    AliasDeclaration a;
    a.name = e.name;
    a.typ = AnnotationType::simple("string");
    added.push_back(std::move(a));
  }
  if (added.empty()) return;
  // Inserting at the front shifts the existing positions, so indexes taken by
  // `index_generic_names` earlier no longer fit.
  aliases.insert(aliases.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

std::vector<std::size_t> index_generic_names(std::span<const AliasDeclaration> aliases) {
  std::unordered_map<std::string, std::vector<std::size_t>> name_index;
  for (std::size_t i = 0; i < aliases.size(); ++i) name_index[aliases[i].name].push_back(i);
  std::unordered_set<std::string> expanded;
  std::vector<std::size_t> order;
  order.reserve(aliases.size());
  for (const AliasDeclaration& a : aliases) expand_generic_references(a.name, aliases, name_index, expanded, order);
  return order;
}

void expand_generic_references(const std::string& name, std::span<const AliasDeclaration> aliases,
                               const std::unordered_map<std::string, std::vector<std::size_t>>& name_index,
                               std::unordered_set<std::string>& expanded, std::vector<std::size_t>& order) {
  // The name is recorded before its types are read, which ends cycles: if A and B name each other
  // and A comes first, B finds A already entered, and the order is B, A.
  if (!expanded.insert(name).second) return;
  auto it = name_index.find(name);
  if (it == name_index.end()) platform::invariant_stop("no entry found for key");
  for (std::size_t i : it->second) {
    std::unordered_set<std::string> mentioned;
    collect_names(aliases[i].typ, mentioned);
    std::vector<std::string> kept;
    for (const std::string& m : mentioned) {
      if (name_index.contains(m)) kept.push_back(m);
    }
    // A hash set has no fixed order; sorting makes the result the same on each run.
    std::sort(kept.begin(), kept.end());
    for (const std::string& k : kept) {
      detail::deep_call([&] { expand_generic_references(k, aliases, name_index, expanded, order); });
    }
    order.push_back(i);
  }
}

}  // namespace orvane::engine::annotations
