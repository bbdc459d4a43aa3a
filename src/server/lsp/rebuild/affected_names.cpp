// Widening changed names to their dependants, and the server state's entry to it.
#include "server/lsp/rebuild/affected_names.hpp"

#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/type_queries.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {
namespace {

void add_referrer(NameReferrers& out, const std::unordered_set<std::string>& mentioned, const std::string& referrer) {
  for (const std::string& name : mentioned) {
    if (name != referrer) out[name].insert(referrer);
  }
}

template <class Classes, class Globals>
NameReferrers referrers_of(const Classes& classes,
                           std::span<const engine::annotations::AliasDeclaration* const> aliases,
                           const Globals& globals) {
  NameReferrers out;
  std::unordered_set<std::string> mentioned;
  for (const auto& declaration : classes) {
    mentioned.clear();
    engine::annotations::collect_doc_type_names(declaration, mentioned);
    add_referrer(out, mentioned, declaration.name);
  }
  for (const auto* alias : aliases) {
    mentioned.clear();
    engine::annotations::collect_names(alias->typ, mentioned);
    add_referrer(out, mentioned, alias->name);
  }
  for (const auto& global : globals) {
    mentioned.clear();
    global.collect_type_names(mentioned);
    add_referrer(out, mentioned, global.name);
  }
  return out;
}

}  // namespace

NameReferrers collect_name_referrers(std::span<const engine::annotations::ClassDeclaration> classes,
                                     std::span<const engine::annotations::AliasDeclaration* const> aliases,
                                     std::span<const engine::annotations::ExternalGlobal> globals) {
  return referrers_of(classes, aliases, globals);
}

std::set<std::string> expand_affected_names(const std::set<std::string>& changed, const NameReferrers& dependents,
                                            const engine::annotations::Referrers& stub_referrers) {
  std::set<std::string> result;
  std::vector<std::string> work(changed.begin(), changed.end());
  while (!work.empty()) {
    std::string name = std::move(work.back());
    work.pop_back();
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

std::set<std::string> ServerState::affected_names(std::set<std::string> changed) const {
  std::vector<const engine::annotations::AliasDeclaration*> aliases;
  for (const auto& [path, list] : aliases_by_file) {
    for (const auto& alias : list) aliases.push_back(&alias);
  }
  auto dependents = referrers_of(merged_classes, aliases, merged_globals);
  return expand_affected_names(changed, dependents, stub_index.referrers);
}

}  // namespace orvane::server::lsp
