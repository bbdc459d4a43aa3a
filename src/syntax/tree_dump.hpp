// Text dump of a syntax tree: one line per node and token, indented by depth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_sink.hpp"
#include "syntax/tree.hpp"

namespace orvane::syntax {

// Writes the dump of `node` and everything below it, starting at `depth`, line by
// line as it is made (deep indentation in bounded pieces), so the dump is never
// held whole. Stops early and returns false when the sink refuses a piece.
bool dump_tree(const SyntaxTree& tree, std::uint32_t node, std::uint32_t depth, platform::TextSink& out);
std::string dump_tree(const SyntaxTree& tree);

// The token text as a double-quoted literal with \" \\ \n \r \t \0 and \u{hex} escapes.
std::string quote_token_text(std::string_view text);

}  // namespace orvane::syntax
