// Fields the workspace assigns from calls, references and literals, and the closing steps.
#include "engine/pre_globals/workspace/workspace_globals.hpp"

namespace orvane::engine::pre_globals::workspace {

void resolve_assigned_fields(WorkspaceBuilder&, std::span<const annotations::ExternalGlobal>, const BuildContext&,
                             WorkspaceGlobalsRun&) {}

}  // namespace orvane::engine::pre_globals::workspace
