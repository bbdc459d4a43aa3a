// The dotted name of a function definition (`function a.b() end`, `function a:b() end`),
// one step of the list of dotted definitions.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

struct DottedDefinitionEntry {
  // Two or more names, the root first.
  std::vector<std::string> segments;
  syntax::SyntaxNode definition;
  friend bool operator==(const DottedDefinitionEntry&, const DottedDefinitionEntry&) = default;
};

// The entry of a function definition whose name has two or more static names; none
// for a plain name, an anonymous function or a name with a computed key.
std::optional<DottedDefinitionEntry> dotted_definition_entry(const syntax::SyntaxNode& definition);

}  // namespace orvane::engine::annotations
