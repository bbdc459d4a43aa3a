// The services a running server uses: the real analyzer, index, configuration, stubs and upkeep.
#include "server/lsp/seams/services.hpp"

namespace orvane::server::lsp {

ServerServices default_services() {
  return {make_pipeline_analyzer(),
          workspace::make_workspace_indexer(),
          workspace::make_project_config_loader(),
          workspace::make_packed_stub_provider(),
          make_sandbox_plugin_host(),
          make_analyzing_warm_runner(),
          make_index_upkeep()};
}

}  // namespace orvane::server::lsp
