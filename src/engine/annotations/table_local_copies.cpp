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
    // Nothing reads a table's members after this: the last registration takes them instead of a copy.
    const std::vector<MemberAlias>& aliases = registrations->second;
    for (std::size_t r = 0; r < aliases.size(); ++r) {
      const MemberAlias& alias = aliases[r];
      const bool last = r + 1 == aliases.size();
      for (ExternalGlobal& member : members->second) {
        const auto* method = member.kind.as<global_kind::Method>();
        if (!method) continue;
        // In one block of its exact size, not a list made aside and then converted.
        core::SharedList<std::string> owner_path;
        owner_path.reserve(alias.path.size() + method->owner_path.size());
        for (const std::string& segment : alias.path) owner_path.push_back(segment);
        for (const std::string& segment : method->owner_path) owner_path.push_back(segment);
        std::string name = method->name;
        const bool is_method = method->is_method;
        // Made in the list itself: a record is large, and moving one in costs nearly a copy.
        ExternalGlobal& copy = last ? state.globals.emplace_back(std::move(member)) : state.globals.emplace_back(member);
        copy.name = alias.owner;
        copy.kind = global_kind::Method{std::move(owner_path), std::move(name), is_method};
        // A box opens only for a label to set or one to clear: the scan drops a blank box at its end.
        if (alias.owner_label || copy.working_box.allocated()) copy.edit_working().owner_label = alias.owner_label;
        copy.via_alias = true;
      }
    }
  }
}

}  // namespace orvane::engine::annotations
