// Direct subclasses of a class across the workspace index.
#include "server/lsp/handlers/class_implementations.hpp"

#include "server/lsp/handlers/type_hierarchy.hpp"

namespace orvane::server::lsp {

// Scans each class declaration of the workspace index and keeps those with a parent that
// `parent_names_class` matches to the wanted name, so descendants further down are not followed. A
// class gives one location even when several parents match, and a match whose location cannot be
// resolved is dropped.
std::vector<Location> class_implementation_locations(const ServerState& state, std::string_view class_name,
                                                     LocationResolver& resolver) {
  std::vector<Location> out;
  for (const auto& [path, classes] : state.classes_by_file) {
    for (const auto& declaration : classes) {
      if (!declaration.class_line) continue;
      bool derives = false;
      for (const auto& parent : declaration.parents) derives = derives || parent_names_class(parent, class_name);
      if (!derives) continue;
      if (auto location = workspace_class_location(resolver, state, path, *declaration.class_line)) {
        out.push_back(std::move(*location));
      }
    }
  }
  return out;
}

}  // namespace orvane::server::lsp
