// Completion on Lua documents: the snippet switches, the query's items, the finished
// `CompletionList`, and the type detail filled in on resolve.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/config/config_set.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

// Proposals beyond this are dropped and the list is marked incomplete.
inline constexpr std::size_t kCompletionListCap = 100;

struct CompletionSwitches {
  bool snippets = true;
  bool call_snippets = true;
};

// Call snippets are never on while snippets are off; a client without snippet support turns
// both off whatever the settings say.
CompletionSwitches completion_switches(const engine::config::ConfigSet& config, const std::filesystem::path& path,
                                       bool snippet_support);

// The query's items as the protocol writes them; nothing when the document is not open, not
// analysed or nothing is offered at the position.
std::optional<Json> complete_lua_document(const RequestContext& ctx, const std::string& uri, Position position,
                                          CompletionSwitches switches);

// The `CompletionList` of `items` (a JSON array): each data object tagged with the document
// key, replacement ranges as text edits over `text` (null: the document is not open),
// missing insert texts filled from the label, cut at the cap.
Json finish_completion_list(Json items, const std::string& key, const std::string* text, Position request_position,
                            bool utf8);

// The client's item with its `detail` set when its document is open and analysed and the
// type is known; every other field as the client sent it.
Json resolve_completion(const RequestContext& ctx, Json item);

}  // namespace orvane::server::lsp
