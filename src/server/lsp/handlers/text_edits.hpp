// Protocol ranges of byte spans, and applying content changes to a document text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

nlohmann::json range_json(std::string_view text, const LineTable& lines,
                          std::uint32_t start, std::uint32_t end, bool utf8);

// Applies the changes in order to `text`; fails on a range whose end lies
// before its start or a change that does not read.
platform::Result<std::string> apply_document_changes(std::string text, const nlohmann::json& changes,
                                                    bool utf8, std::optional<EditLines>& edit_lines);

}  // namespace orvane::server::lsp
