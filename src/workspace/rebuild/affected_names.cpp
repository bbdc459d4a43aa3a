// Widening changed names to their dependants.
#include "workspace/rebuild/affected_names.hpp"

namespace orvane::workspace {

// Follows both referrer relations from the changed names with a work list until no new name turns
// up. If B mentions A and C mentions B, changing A gives A, B and C.
std::set<std::string> expand_affected_names(const std::set<std::string>& changed, const NameReferrers& dependents,
                                            const engine::annotations::Referrers& stub_referrers) {
  std::set<std::string> result;
  std::vector<std::string> work(changed.begin(), changed.end());
  while (!work.empty()) {
    std::string name = std::move(work.back());
    work.pop_back();
    // A name can be queued several times before its first visit, for instance through two
    // referrers.
    if (result.contains(name)) continue;
    if (auto it = dependents.find(name); it != dependents.end()) {
      for (const std::string& referrer : it->second) {
        if (!result.contains(referrer)) work.push_back(referrer);
      }
    }
    for (std::uint32_t position : stub_referrers.lookup(name)) {
      const std::string& referrer = stub_referrers.names[position];
      if (!result.contains(referrer)) work.push_back(referrer);
    }
    result.insert(std::move(name));
  }
  return result;
}

}  // namespace orvane::workspace
