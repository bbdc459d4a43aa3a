// Which declaration names depend on a set of changed ones, through the annotations that
// mention them (workspace and stubs alike).
#pragma once

#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/annotations/declaration_merge.hpp"
#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::workspace {

// Mentioned type name -> the declarations whose annotations mention it.
using NameReferrers = std::unordered_map<std::string, std::unordered_set<std::string>>;

// A declaration never counts as its own referrer. The class and global lists are any ranges
// of records, so the server's merged lists are read in place.
template <class Classes, class Globals>
NameReferrers collect_name_referrers(const Classes& classes,
                                     std::span<const engine::annotations::AliasDeclaration* const> aliases,
                                     const Globals& globals) {
  NameReferrers out;
  auto add_referrer = [&out](const std::unordered_set<std::string>& mentioned, const std::string& referrer) {
    for (const std::string& name : mentioned) {
      if (name != referrer) out[name].insert(referrer);
    }
  };
  std::unordered_set<std::string> mentioned;
  for (const auto& declaration : classes) {
    mentioned.clear();
    engine::annotations::collect_doc_type_names(declaration, mentioned);
    add_referrer(mentioned, declaration.name);
  }
  for (const auto* alias : aliases) {
    mentioned.clear();
    engine::annotations::collect_names(alias->typ, mentioned);
    add_referrer(mentioned, alias->name);
  }
  for (const auto& global : globals) {
    mentioned.clear();
    global.collect_type_names(mentioned);
    add_referrer(mentioned, global.name);
  }
  return out;
}

// The changed names and every name that reaches them through either relation; cycles end
// because a name is visited once.
std::set<std::string> expand_affected_names(const std::set<std::string>& changed, const NameReferrers& dependents,
                                            const engine::annotations::Referrers& stub_referrers);

}  // namespace orvane::workspace
