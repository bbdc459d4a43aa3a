// The protocol's relative encoding of classified semantic tokens.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/semantic_tokens.hpp"

namespace orvane::server::lsp {

// Five numbers per token, in input order: deltaLine, deltaStartChar, length, type, modifiers.
// The tokens must be sorted by start; none is sorted, merged or dropped here.
std::vector<std::uint32_t> encode_semantic_tokens(std::span<const engine::analysis::queries::SemanticToken> tokens,
                                                  std::string_view text, bool utf8);

}  // namespace orvane::server::lsp
