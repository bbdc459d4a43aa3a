// The names a doc-comment type position accepts, as completion items, and the field names
// that neighbouring `---@field` lines of a doc block declare.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// The trailing word of the text before the cursor: Unicode letters and digits, "_" and ".",
// so a dotted class name is one word. Empty when the text ends in anything else.
std::string_view completion_word_before(std::string_view text);

// The text after a leading `private`, `protected` or `public` that white space follows, its
// white space removed; the text unchanged otherwise (a keyword alone stays).
std::string_view strip_visibility_keyword(std::string_view text);

// Each builder appends one item (label and kind only) per name of its map that begins with
// `prefix` and that no builder of the request met before (`seen` holds those). The item order
// within one map is the map's; callers sort.
void add_class_items(const ClassView& classes, std::string_view prefix, CompletionItemKind kind, StringSet& seen,
                     std::vector<CompletionItem>& out);
void add_shared_class_items(const StringMap<TableIndex>& classes, std::string_view prefix, CompletionItemKind kind,
                            StringSet& seen, std::vector<CompletionItem>& out);
void add_alias_items(const AliasView& aliases, std::string_view prefix, CompletionItemKind kind, StringSet& seen,
                     std::vector<CompletionItem>& out);
void add_shared_alias_items(const StringMap<core::ValueType>& aliases, std::string_view prefix,
                            CompletionItemKind kind, StringSet& seen, std::vector<CompletionItem>& out);
void add_parameterized_alias_items(const StringMap<ParameterizedAlias>& aliases, std::string_view prefix,
                                   CompletionItemKind kind, StringSet& seen, std::vector<CompletionItem>& out);

enum class TokenWalk : std::uint8_t { Forward, Backward };

// The field names of the `---@field` lines met walking from token `start` in `direction`,
// nearest first; the walk ends at a code token or an empty line. Empty without a tree.
std::vector<std::string> neighbour_field_names(const syntax::SyntaxTree* tree, std::uint32_t start,
                                               TokenWalk direction);

}  // namespace orvane::engine::analysis::queries
