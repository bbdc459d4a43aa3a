// Members of table locals published through aliases: each deferred function record of a table
// local is copied once per registration, under the global that publishes the table.
#include <utility>

#include "engine/annotations/scan_state.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

void copy_table_local_members(ScanState& state) {
  if (state.table_local_members.empty()) return;
  const MemberWalkState& walk = state.member_walk;
  for (const std::string& table : walk.alias_targets) {
    auto members = state.table_local_members.find(table);
    if (members == state.table_local_members.end()) continue;
    // Every alias target was registered together with its first registration.
    auto registrations = walk.member_walk_aliases.find(table);
    platform::invariant(registrations != walk.member_walk_aliases.end(), "no entry found for key");
    for (const MemberAlias& alias : registrations->second) {
      for (const ExternalGlobal& member : members->second) {
        const auto* method = member.kind.as<global_kind::Method>();
        if (!method) continue;
        ExternalGlobal copy = member;
        copy.name = alias.owner;
        std::vector<std::string> owner_path = alias.path;
        owner_path.insert(owner_path.end(), method->owner_path.begin(), method->owner_path.end());
        copy.kind = global_kind::Method{std::move(owner_path), method->name, method->is_method};
        copy.edit_working().owner_label = alias.owner_label;
        copy.via_alias = true;
        state.globals.push_back(std::move(copy));
      }
    }
  }
}

}  // namespace orvane::engine::annotations
