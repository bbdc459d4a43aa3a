// Member functions and methods of the workspace's tables.
#include "engine/pre_globals/workspace/workspace_members.hpp"

namespace orvane::engine::pre_globals::workspace {

void attach_workspace_members(WorkspaceBuilder&, std::span<const annotations::ExternalGlobal>,
                              std::span<const annotations::ClassDeclaration>, const BuildContext&, MemberContext&,
                              bool) {}

}  // namespace orvane::engine::pre_globals::workspace
