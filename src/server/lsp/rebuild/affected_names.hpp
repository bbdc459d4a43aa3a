// Which declaration names depend on a set of changed ones, through the annotations that
// mention them (workspace and stubs alike).
#pragma once

#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_index.hpp"

namespace orvane::server::lsp {

// Mentioned type name -> the declarations whose annotations mention it.
using NameReferrers = std::unordered_map<std::string, std::unordered_set<std::string>>;

// A declaration never counts as its own referrer.
NameReferrers collect_name_referrers(std::span<const engine::annotations::ClassDeclaration> classes,
                                     std::span<const engine::annotations::AliasDeclaration* const> aliases,
                                     std::span<const engine::annotations::ExternalGlobal> globals);

// The changed names and every name that reaches them through either relation; cycles end
// because a name is visited once.
std::set<std::string> expand_affected_names(const std::set<std::string>& changed, const NameReferrers& dependents,
                                            const engine::annotations::Referrers& stub_referrers);

}  // namespace orvane::server::lsp
