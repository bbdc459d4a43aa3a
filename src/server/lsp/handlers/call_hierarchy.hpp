// Call hierarchy answers: items that carry their document and offset in `data`, incoming calls
// gathered from the request document, the other open documents and the workspace files on
// disk, and outgoing calls from the function's own body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/call_hierarchy.hpp"
#include "engine/analysis/queries/references.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "server/lsp/positions.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

// A `CallHierarchyItem` for a function of this document (its own, or the store's copy of one
// defined here); none for a function without a source range in this document.
std::optional<Json> build_call_hierarchy_item(const engine::analysis::FileAnalysis& analysis,
                                              core::FunctionIndex function, const std::string& name,
                                              const std::string& uri, std::string_view text,
                                              const syntax::SyntaxTree* tree, bool utf8);

// Incoming calls grouped by caller (a function, or a file's top level), groups in the order
// of their first call.
struct CallerGroups {
  struct Group {
    Json from;
    std::vector<Range> ranges;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, std::size_t> by_key;
};

void add_incoming_calls(const engine::analysis::FileAnalysis& analysis,
                        const std::vector<engine::analysis::queries::IncomingCall>& calls, const std::string& uri,
                        std::string_view text, const syntax::SyntaxTree* tree, bool utf8, CallerGroups& groups);

// The text after the last ":", else after the last ".", else the whole name.
std::string_view short_function_name(std::string_view name);

// The first symbol named `name` one of whose versions holds the function.
std::optional<engine::analysis::queries::ReferenceTarget> symbol_holding_function(
    const engine::analysis::FileAnalysis& analysis, core::FunctionIndex function, const std::string& name);

// The function the first function-valued version of a shared symbol key holds.
std::optional<core::FunctionIndex> shared_function_of_symbol(const engine::analysis::FileAnalysis& analysis,
                                                             const engine::analysis::queries::ReferenceTarget& key);

// The store's function for a method of a class: the field `name` of the store's class of the
// method's owner name.
std::optional<core::FunctionIndex> shared_method_function(const engine::analysis::FileAnalysis& analysis,
                                                          core::FunctionIndex function, const std::string& name);

// The handlers: null (none) for an unusable document, offset or item.
std::optional<Json> prepare_call_hierarchy(const RequestContext& ctx, const std::string& uri, Position position);
std::optional<Json> call_hierarchy_incoming(const Json& params, const OpenDocuments& documents,
                                            const ServerState& state, bool utf8);
std::optional<Json> call_hierarchy_outgoing(const Json& params, const OpenDocuments& documents,
                                            const ServerState& state, bool utf8);

}  // namespace orvane::server::lsp
