// Listing the stub store's globals.
#include "doc/stub_globals.hpp"

#include <algorithm>

#include "doc/doc_type.hpp"

namespace orvane::doc {

// Walks both name maps into one list and sorts it at the end, so the maps' own iteration order
// never shows in the output.
std::vector<std::pair<std::string, std::string>> list_stub_globals(
    const engine::analysis::model::PreResolvedGlobals& store) {
  std::vector<std::pair<std::string, std::string>> globals;
  for (const auto* names : {&store.scope0_symbols, &store.framexml_scope0_symbols}) {
    for (const auto& [key, id] : *names) {
      const std::string* name = key.text();
      // Keys without text and ids that are not global are skipped; the latter's position would not
      // refer to the store's symbol list.
      if (!name || !id.is_global()) continue;
      const auto& versions = store.symbols.get(id.position()).versions;
      const bool typed = !versions.empty() && versions.back().resolved;
      globals.emplace_back(*name, typed ? render_doc_type(*versions.back().resolved, store) : "?");
    }
  }
  std::sort(globals.begin(), globals.end());
  return globals;
}

}  // namespace orvane::doc
