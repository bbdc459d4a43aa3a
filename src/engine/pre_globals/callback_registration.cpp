// Callback registries and the argument positions of callback event names, from the callback scans.
#include <algorithm>
#include <map>

#include "engine/pre_globals/post_build_registrations.hpp"

namespace orvane::engine::pre_globals {

namespace {

struct RegistryCandidate {
  model::StringSet events;
  bool complete = false;
};

bool same_event_set(const model::StringSet& a, const model::StringSet& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const std::string& e) { return b.contains(e); });
}

}  // namespace

void add_callback_registries(model::PreResolvedGlobals& store,
                             std::span<const annotations::EventRegistration> registrations,
                             std::span<const annotations::EventTable> event_lists) {
  if (registrations.empty()) return;
  model::StringMap<const annotations::EventTable*> lists;
  for (const annotations::EventTable& list : event_lists) lists.try_emplace(list.path, &list);

  // Grouped by registry in first-seen order; the outcome does not depend on it.
  std::map<std::string, std::vector<RegistryCandidate>, std::less<>> candidates;
  for (const annotations::EventRegistration& r : registrations) {
    RegistryCandidate c;
    c.events.insert(r.events.begin(), r.events.end());
    c.complete = r.complete;
    if (r.events_table) {
      auto it = lists.find(*r.events_table);
      if (it != lists.end()) {
        c.events.insert(it->second->events.begin(), it->second->events.end());
        c.complete = c.complete && it->second->complete;
      } else {
        c.complete = false;
      }
    }
    if (c.events.empty()) c.complete = false;
    candidates[r.registry].push_back(std::move(c));
  }

  for (auto& [registry, list] : candidates) {
    model::CallbackRegistry entry;
    bool complete = true;
    for (const RegistryCandidate& c : list) {
      complete = complete && c.complete && same_event_set(c.events, list.front().events);
      entry.events.insert(c.events.begin(), c.events.end());
    }
    entry.complete = complete && !entry.events.empty();
    store.callback_registries.insert_or_assign(registry, std::move(entry));
  }
}

void add_callback_event_args(model::PreResolvedGlobals& store, std::span<const annotations::ExternalGlobal> globals) {
  for (const annotations::ExternalGlobal& g : globals) {
    if (!g.rare().callback_event_arg) continue;
    std::string key;
    if (const auto* method = g.kind.as<annotations::global_kind::Method>()) {
      key = method->name;
    } else {
      const std::size_t dot = g.name.rfind('.');
      key = dot == std::string::npos ? g.name.str() : g.name.substr(dot + 1);
    }
    store.callback_event_args.insert_or_assign(std::move(key), *g.rare().callback_event_arg);
  }
}

}  // namespace orvane::engine::pre_globals
