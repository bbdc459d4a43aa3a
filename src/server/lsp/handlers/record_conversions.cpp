// LSP records that several handlers share.
#include "server/lsp/handlers/record_conversions.hpp"

namespace orvane::server::lsp {

// Shapes text edits into the `changes` map of a workspace edit, with to_json found by nlohmann's
// argument-dependent lookup so that TextEdit values convert on their own, and cuts a global's name
// out of its message.
void to_json(nlohmann::json& j, const TextEdit& edit) {
  j = nlohmann::json{{"range", edit.range}, {"newText", edit.new_text}};
}

nlohmann::json build_workspace_edit(const std::string& uri, const std::vector<TextEdit>& edits) {
  nlohmann::json changes = nlohmann::json::object();
  if (!edits.empty()) changes[uri] = edits;
  return nlohmann::json{{"changes", std::move(changes)}};
}

nlohmann::json rename_workspace_edit(const std::vector<Location>& locations, const std::string& new_name) {
  nlohmann::json changes = nlohmann::json::object();
  for (const auto& location : locations) {
    auto& edits = changes[location.uri];
    // operator[] creates a null entry for a URI met for the first time; it is made an array here,
    // and later edits for that URI join it.
    if (edits.is_null()) edits = nlohmann::json::array();
    edits.push_back(TextEdit{location.range, new_name});
  }
  return nlohmann::json{{"changes", std::move(changes)}};
}

std::optional<std::string_view> undefined_global_name(std::string_view message) {
  constexpr std::string_view prefix = "undefined global '";
  // The + 1 asks for a closing quote besides the prefix's own. The bare prefix has 18 characters
  // and ends in a quote too, so without it the length 18 - 18 - 1 would wrap around.
  if (message.size() < prefix.size() + 1 || !message.starts_with(prefix) || message.back() != '\'') return std::nullopt;
  return message.substr(prefix.size(), message.size() - prefix.size() - 1);
}

}  // namespace orvane::server::lsp
