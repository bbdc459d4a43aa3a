// LSP records that several handlers share: text edits packed into a workspace edit, rename
// locations as one, and the global's name read from an undefined-global message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/lsp/handlers/references_cache.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

struct TextEdit {
  Range range;
  std::string new_text;
  bool operator==(const TextEdit&) const = default;
};
void to_json(nlohmann::json& j, const TextEdit& edit);

// Only `changes` is filled: the URI to the edits in their order (an empty list gives an
// empty map).
nlohmann::json build_workspace_edit(const std::string& uri, const std::vector<TextEdit>& edits);

// Each location an edit to `new_name`, listed under its URI in the input's order.
nlohmann::json rename_workspace_edit(const std::vector<Location>& locations, const std::string& new_name);

// The name between the quotes of "undefined global '<name>'", which may be empty; none for
// any other shape.
std::optional<std::string_view> undefined_global_name(std::string_view message);

}  // namespace orvane::server::lsp
