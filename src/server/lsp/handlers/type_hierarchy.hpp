// Type hierarchy answers: a class is known by its name alone, from the workspace's class
// declarations and the game API stubs; items carry the name so follow-ups keep no state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/scan_index.hpp"
#include "server/lsp/handlers/locations.hpp"
#include "server/lsp/handlers/request_context.hpp"
#include "server/lsp/jsonrpc.hpp"
#include "server/lsp/positions.hpp"

namespace orvane::server::lsp {

struct WorkspaceClassSite {
  const std::string* path = nullptr;
  const engine::annotations::ClassDeclaration* declaration = nullptr;
};

// What one request looks classes up in.
struct TypeHierarchyIndex {
  const ServerState* state = nullptr;
  // The first workspace declaration of each name, files in table order.
  std::unordered_map<std::string_view, WorkspaceClassSite> workspace_classes;
  const engine::annotations::ScanIndex* stub_sites = nullptr;
  LocationResolver resolver;
};

TypeHierarchyIndex build_type_hierarchy_index(const OpenDocuments& documents, const ServerState& state, bool utf8);

// None when no source gives the class a declaration location.
std::optional<Json> build_type_hierarchy_item(TypeHierarchyIndex& index, const std::string& class_name);

// The parent text names the class: its part before any "<" (generic arguments), spaces
// around it ignored.
bool parent_names_class(std::string_view parent, std::string_view class_name);

// A workspace declaration range as a location: against the index's text of the file when it
// has one, else the file on disk.
std::optional<Location> workspace_class_location(LocationResolver& resolver, const ServerState& state,
                                                 const std::string& path, syntax::TextRange range);

std::optional<Json> prepare_type_hierarchy(const RequestContext& ctx, const std::string& uri, Position position);
// Always a list: an unknown class has no parents and no subclasses.
Json type_hierarchy_supertypes(const Json& params, const OpenDocuments& documents, const ServerState& state, bool utf8);
Json type_hierarchy_subtypes(const Json& params, const OpenDocuments& documents, const ServerState& state, bool utf8);

}  // namespace orvane::server::lsp
