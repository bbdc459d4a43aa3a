// The dotted name of a function definition.
#include "engine/annotations/dotted_definitions.hpp"

namespace orvane::engine::annotations {

// Gives nothing for any other node kind, or when the definition has no name child.
std::optional<DottedDefinitionEntry> dotted_definition_entry(const syntax::SyntaxNode& definition) {
  if (definition.kind() != syntax::SyntaxKind::FunctionDefinition) return std::nullopt;
  const std::optional<syntax::SyntaxNode> name = definition.first_var_child();
  if (!name) return std::nullopt;
  std::vector<std::string> segments;
  name->static_path_segments(segments);
  // `f` yields one segment and is refused; `a.b` yields two and passes, root first.
  if (segments.size() < 2) return std::nullopt;
  return DottedDefinitionEntry{std::move(segments), definition};
}

}  // namespace orvane::engine::annotations
