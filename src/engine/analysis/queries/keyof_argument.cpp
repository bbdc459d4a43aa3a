// The argument index, not the parameter index, keys the call's key-of tables.
#include "engine/analysis/queries/keyof_argument.hpp"

#include <string_view>

#include "engine/analysis/queries/call_argument_position.hpp"

namespace orvane::engine::analysis::queries {

// Finds the call argument that the token belongs to, looks its index up in the resolved call's
// key-of tables, and only then cuts the key out of the token's text. A step that finds nothing
// ends the lookup with none.
std::optional<KeyofArgument> keyof_argument_at(const FileAnalysis& file, const syntax::SyntaxTree& tree,
                                               std::uint32_t token) {
  const std::optional<CallArgumentPosition> position = call_argument_position(file, tree, token);
  if (!position) return std::nullopt;
  const auto table = position->resolved_call->keyof_classes.find(position->argument_index);
  if (table == position->resolved_call->keyof_classes.end()) return std::nullopt;
  std::string_view text = syntax::SyntaxToken(&tree, token).text();
  if (text.empty() || (text.front() != '"' && text.front() != '\'')) return std::nullopt;
  const std::size_t first = text.find_first_not_of("\"'");
  if (first == std::string_view::npos) return std::nullopt;
  // For "name" in quotes the first other character is at 1 and the last at 4, so the length is 4 +
  // 1 - 1 = 4.
  text = text.substr(first, text.find_last_not_of("\"'") + 1 - first);
  return KeyofArgument{table->second, std::string(text)};
}

}  // namespace orvane::engine::analysis::queries
