// Whether an old and a new declaration record say the same to other files: locations and
// display texts never count; display texts are compared on their own.
#pragma once

#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/self_fields.hpp"

namespace orvane::workspace {

// Every field but the description texts and the source positions.
bool declarations_equivalent(const engine::annotations::ExternalGlobal& a, const engine::annotations::ExternalGlobal& b);
// Every field but the description, the see-also texts, the field descriptions, the file path and
// the source sites.
bool declarations_equivalent(const engine::annotations::ClassDeclaration& a,
                             const engine::annotations::ClassDeclaration& b);
// Name, generic names and constraints, type and both flags.
bool declarations_equivalent(const engine::annotations::AliasDeclaration& a,
                             const engine::annotations::AliasDeclaration& b);
// Every field but the description, the file path and the source site.
bool declarations_equivalent(const engine::annotations::EventDeclaration& a,
                             const engine::annotations::EventDeclaration& b);
// Class, field, type and both flags; the name's range does not count.
bool declarations_equivalent(const engine::annotations::DiscoveredSelfField& a,
                             const engine::annotations::DiscoveredSelfField& b);

// The texts shown to users that `declarations_equivalent` leaves out.
bool display_texts_equal(const engine::annotations::ExternalGlobal& a, const engine::annotations::ExternalGlobal& b);
bool display_texts_equal(const engine::annotations::ClassDeclaration& a,
                         const engine::annotations::ClassDeclaration& b);
bool display_texts_equal(const engine::annotations::EventDeclaration& a,
                         const engine::annotations::EventDeclaration& b);

// Same length and equivalent at every position.
template <class T>
bool lists_equivalent(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!declarations_equivalent(a[i], b[i])) return false;
  }
  return true;
}

// Same length and equal display texts at every position; only meaningful for equivalent lists.
template <class T>
bool list_display_texts_equal(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!display_texts_equal(a[i], b[i])) return false;
  }
  return true;
}

}  // namespace orvane::workspace
