// The workspace's global tables, class globals and assigned fields.
#include "engine/pre_globals/workspace/workspace_tables.hpp"

namespace orvane::engine::pre_globals::workspace {

void build_workspace_tables(WorkspaceBuilder&, std::span<const annotations::ExternalGlobal>,
                            std::span<const annotations::ClassDeclaration>, const BuildContext&) {}

}  // namespace orvane::engine::pre_globals::workspace
