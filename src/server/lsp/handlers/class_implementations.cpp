// Direct subclasses of a class across the workspace index.
#include "server/lsp/handlers/class_implementations.hpp"

namespace orvane::server::lsp {
namespace {

// "Base<T>" names Base; spaces around the text do not count.
std::string_view parent_class_name(std::string_view parent) {
  while (!parent.empty() && parent.front() == ' ') parent.remove_prefix(1);
  if (auto angle = parent.find('<'); angle != std::string_view::npos) parent = parent.substr(0, angle);
  while (!parent.empty() && parent.back() == ' ') parent.remove_suffix(1);
  return parent;
}

}  // namespace

std::vector<Location> class_implementation_locations(const ServerState& state, std::string_view class_name,
                                                     LocationResolver& resolver) {
  std::vector<Location> out;
  for (const auto& [path, classes] : state.classes_by_file) {
    for (const auto& declaration : classes) {
      if (!declaration.class_line) continue;
      bool derives = false;
      for (const auto& parent : declaration.parents) derives = derives || parent_class_name(parent) == class_name;
      if (!derives) continue;
      core::ExternalLocation at;
      at.path = path;
      at.start = declaration.class_line->start;
      at.end = declaration.class_line->end;
      if (auto location = target_to_location(resolver, at, state.pinned_file_texts.get())) {
        out.push_back(std::move(*location));
      }
    }
  }
  return out;
}

}  // namespace orvane::server::lsp
