// What every completion context shares: the sort-text groups, the deprecation tag and the
// final stable order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_data.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"

namespace orvane::engine::analysis::queries {

// "0"/"1" for locals, keywords, members and fields; "2"/"3" for globals: the odd group
// when the name begins with "_", so such names list after the others.
std::string local_sort_text(std::string_view name);
std::string global_sort_text(std::string_view name);

// [Deprecated] for a function value whose function is deprecated, unless it is a game-API
// function the file's flavors still have in a classic flavor; none otherwise (and for null).
std::optional<std::vector<CompletionItemTag>> deprecated_tags(const AnalysisData& data,
                                                              const core::ValueType* type);

// Stable by sort text: items without one first, then bytewise.
void sort_by_sort_text(std::vector<CompletionItem>& items);

// The ASCII lower-case form of `name` begins with `prefix` (itself lower case); an empty
// prefix matches everything.
bool matches_lower_prefix(std::string_view name, std::string_view prefix);

// The lower-cased run of identifier bytes that ends at `offset`, and where it starts.
struct TypedWord {
  std::string prefix;
  TextSize start = 0;
};
TypedWord typed_word_before(std::string_view source, TextSize offset);

// The innermost scope at a position; a position that no scope range holds (the blanks and
// comments after the file's last statement, where scope ranges end) is at file level.
std::optional<ScopeIndex> completion_scope_at(const AnalysisData& data, TextSize position);

// ASCII letter, digit or "_".
constexpr bool is_identifier_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace orvane::engine::analysis::queries
