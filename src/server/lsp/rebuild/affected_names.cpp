// The server state's entry to widening changed names: its merged tables read in place.
#include <vector>

#include "server/lsp/main_loop/state.hpp"
#include "workspace/rebuild/affected_names.hpp"

namespace orvane::server::lsp {

std::set<std::string> ServerState::affected_names(std::set<std::string> changed) const {
  std::vector<const engine::annotations::AliasDeclaration*> aliases;
  for (const auto& [path, list] : aliases_by_file) {
    for (const auto& alias : list) aliases.push_back(&alias);
  }
  auto dependents = workspace::collect_name_referrers(merged_classes, aliases, merged_globals);
  return workspace::expand_affected_names(changed, dependents, stub_index.referrers);
}

}  // namespace orvane::server::lsp
