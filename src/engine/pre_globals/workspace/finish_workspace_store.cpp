// The workspace store made from the builder.
#include "engine/pre_globals/workspace/finish_workspace_store.hpp"

namespace orvane::engine::pre_globals::workspace {

model::PreResolvedGlobals finish_workspace_store(WorkspaceBuilder&& builder,
                                                 std::span<const annotations::ClassDeclaration>,
                                                 std::span<const annotations::ExternalGlobal>) {
  model::PreResolvedGlobals store;
  store.scopes = std::move(builder.scopes);
  store.symbols = std::move(builder.symbols);
  store.functions = std::move(builder.functions);
  store.exprs = std::move(builder.exprs);
  store.tables = std::move(builder.tables);
  store.classes = std::move(builder.classes);
  store.scope0_symbols = std::move(builder.scope0_symbols);
  store.framexml_scope0_symbols = std::move(builder.framexml_scope0_symbols);
  return store;
}

}  // namespace orvane::engine::pre_globals::workspace
