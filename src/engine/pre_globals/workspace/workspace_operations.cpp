// Small operations the workspace passes share.
#include "engine/pre_globals/workspace/workspace_operations.hpp"

#include "core/path_key.hpp"

namespace orvane::engine::pre_globals::workspace {

bool annotation_mentions_name(const annotations::AnnotationType&, const model::StringSet&) { return false; }
void push_unique_location(std::vector<core::ExternalLocation>& locations, const core::ExternalLocation& location) {
  for (const core::ExternalLocation& held : locations)
    if (held.start == location.start && core::path_key_equal(held.path, location.path)) return;
  locations.push_back(location);
}
void retarget_self_params(WorkspaceBuilder&, TableIndex, TableIndex) {}
std::optional<core::ValueType> resolve_in_layer(WorkspaceBuilder&, const annotations::AnnotationType&) {
  return std::nullopt;
}
std::vector<DefinitionSite> definition_sites(const annotations::ExternalGlobal&, std::string_view) { return {}; }

}  // namespace orvane::engine::pre_globals::workspace
