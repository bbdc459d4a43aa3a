// Completion items in the protocol's JSON form, and the data object a client sends back.
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

#include "engine/analysis/queries/completion/completion_item.hpp"

namespace orvane::server::lsp {

// The item's set fields under the protocol's keys; an absent field writes no key.
nlohmann::json completion_item_to_json(const engine::analysis::queries::CompletionItem& item);

// The data object of an item being resolved; none when `data` is not an object. "offset"
// is a non-negative integer, anything else reads 0, and one past the byte range clamps to
// its largest value (past every text, so nothing resolves there). "scope" and "member" are
// set only by JSON true; the replacement offsets only by integers in range.
std::optional<engine::analysis::queries::CompletionData> completion_data_from_json(const nlohmann::json& data);

}  // namespace orvane::server::lsp
