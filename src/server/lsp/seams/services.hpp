// The collaborators the server core calls through narrow interfaces.
#pragma once

#include <memory>

#include "server/lsp/seams/background_warm.hpp"
#include "workspace/config/config_source.hpp"
#include "server/lsp/seams/document_analyzer.hpp"
#include "server/lsp/seams/plugin_host.hpp"
#include "workspace/stubs/stub_provider.hpp"
#include "workspace/scan/workspace_indexer.hpp"
#include "server/lsp/seams/workspace_upkeep.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"

namespace orvane::server::lsp {

// Groups the collaborators as shared pointers to const interfaces, so copies of the struct share
// the same instances and callers can use only their const methods. Every member but `upkeep` is
// null until it is assigned.
struct ServerServices {
  std::shared_ptr<const DocumentAnalyzer> analyzer;
  std::shared_ptr<const workspace::WorkspaceIndexer> indexer;
  std::shared_ptr<const workspace::ConfigLoader> config_loader;
  std::shared_ptr<const workspace::StubProvider> stubs;
  std::shared_ptr<const PluginHost> plugins;
  std::shared_ptr<const WarmRunner> warm_runner;
  // Starts as the inert upkeep, so services filled in by hand without one still have an object to
  // call.
  std::shared_ptr<const WorkspaceUpkeep> upkeep = make_inert_workspace_upkeep();
};

ServerServices default_services();

}  // namespace orvane::server::lsp
