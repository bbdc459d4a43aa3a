// The definition-site indexes of a finished workspace store.
#include "engine/pre_globals/workspace/workspace_definition_sites.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/path_key.hpp"

#include "engine/pre_globals/workspace/dense_id_order.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

// Kinds that define the global itself; members, fields and field paths only write below it.
bool definition_site_defines_global(const annotations::ExternalGlobal& global) {
  switch (global.kind.kind()) {
    case annotations::GlobalKindIndex::Function:
    case annotations::GlobalKindIndex::Table:
    case annotations::GlobalKindIndex::Value:
    case annotations::GlobalKindIndex::Alias:
      return true;
    default:
      return false;
  }
}

core::ExternalLocation definition_site_at(std::string path, syntax::TextSize start, syntax::TextSize end) {
  core::ExternalLocation location;
  location.path = std::move(path);
  location.start = start;
  location.end = end;
  return location;
}

// The function a member field of the owner table holds instead of `function`, when both have a
// recorded location.
std::optional<FunctionIndex> definition_site_replaced_function(const model::PreResolvedGlobals& store,
                                                               FunctionIndex function,
                                                               const model::FunctionOwner& owner) {
  if (!owner.table.is_global() || owner.table.position() >= store.tables.len()) return std::nullopt;
  const model::FieldInfo* field = store.tables.get(owner.table.position()).fields.find(owner.member);
  if (!field || !field->value_expr.is_global() || field->value_expr.position() >= store.exprs.len())
    return std::nullopt;
  const auto* literal = store.exprs.get(field->value_expr.position()).as<model::Expr::FunctionLiteral>();
  if (!literal || literal->function == function) return std::nullopt;
  if (!store.function_locations.get(literal->function)) return std::nullopt;
  return literal->function;
}

// `push_unique_location` for lists that may grow long (one global declared in thousands of
// places): past a few entries the (path, start) pairs a list holds are indexed, so each append
// stays constant time; short lists, the usual case, are scanned.
class DefinitionSiteIndex {
 public:
  void push(std::vector<core::ExternalLocation>& list, core::ExternalLocation location) {
    if (list.size() < SCAN_LIMIT && (held_.empty() || !held_.contains(&list))) {
      push_unique_location(list, std::move(location));
      return;
    }
    auto [held, first_use] = held_.try_emplace(&list);
    if (first_use) {
      for (const core::ExternalLocation& earlier : list) held->second[earlier.path].insert(earlier.start);
    }
    if (held->second[location.path].insert(location.start).second) list.push_back(std::move(location));
  }

 private:
  static constexpr std::size_t SCAN_LIMIT = 16;
  // Keyed by list address: the lists live in node-based maps, so they do not move.
  std::unordered_map<const void*, core::PathMap<std::unordered_set<syntax::TextSize>>> held_;
};

}  // namespace

std::optional<core::ExternalLocation> global_definition_site(const annotations::ExternalGlobal& global) {
  if (!global.source_path) return std::nullopt;
  return definition_site_at(global.source_path->string(), global.decl_start, global.decl_end);
}

DeclaredDefinitionSites declared_definition_sites(const annotations::GlobalLists& globals,
                                                  std::span<const annotations::AliasDeclaration> aliases) {
  DeclaredDefinitionSites out;
  DefinitionSiteIndex index;
  // Sized for every site at once: growing, it hashed each name again at every step.
  std::size_t defining = 0;
  for (const annotations::ExternalGlobal& global : globals)
    defining += definition_site_defines_global(global) && global.source_path ? 1 : 0;
  out.global_sites.reserve(defining);
  out.defining = defining;
  for (const annotations::ExternalGlobal& global : globals) {
    if (!definition_site_defines_global(global) || !global.source_path) continue;
    out.any_global_site = true;
    index.push(out.global_sites[global.name], *global_definition_site(global));
  }
  for (const annotations::AliasDeclaration& alias : aliases) {
    if (!alias.origin || !alias.alias_line) continue;
    index.push(out.alias_sites[alias.name],
               definition_site_at(alias.origin->string(), alias.alias_line->start, alias.alias_line->end));
  }
  return out;
}

void record_definition_sites(model::PreResolvedGlobals& store, const annotations::GlobalLists& globals,
                             std::span<const annotations::AliasDeclaration> aliases,
                             const PendingFunctionSites& pending_sites) {
  record_definition_sites(store, declared_definition_sites(globals, aliases), pending_sites);
}

void record_definition_sites(model::PreResolvedGlobals& store, DeclaredDefinitionSites&& declared,
                             const PendingFunctionSites& pending_sites) {
  // The store's map is written only when some global has a site: writing unshares the map. A
  // store without sites (a finished build's) takes the made map whole.
  if (declared.any_global_site) {
    if (store.workspace_global_sites.empty()) {
      store.workspace_global_sites = std::move(declared.global_sites);
    } else {
      auto& own = store.workspace_global_sites.write();
      own.reserve(own.size() + declared.defining);
      for (auto& [name, sites] : declared.global_sites)
        for (core::ExternalLocation& site : sites) push_unique_location(own[name], std::move(site));
    }
  }
  if (store.workspace_alias_sites.empty()) {
    store.workspace_alias_sites = std::move(declared.alias_sites);
  } else {
    for (auto& [name, sites] : declared.alias_sites)
      for (core::ExternalLocation& site : sites) push_unique_location(store.workspace_alias_sites[name], std::move(site));
  }

  // Few owners' members hold another function: those are found in the owner map's order and
  // only they are put in id order (two owners may add to the same function's list), where
  // ordering every owner first cost more than the test of each.
  std::vector<std::pair<FunctionIndex, FunctionIndex>> replacing;
  for (const auto& [function, owner] : store.function_owners) {
    const std::optional<FunctionIndex> replaced = definition_site_replaced_function(store, function, owner);
    if (replaced && store.function_locations.get(function)) replacing.emplace_back(function, *replaced);
  }
  order_by_dense_id(replacing, [](const auto& entry) { return entry.first.value(); });
  for (const auto& [function, replaced] : replacing) {
    core::ExternalLocation replaced_at = *store.function_locations.get(replaced);
    core::ExternalLocation own_at = *store.function_locations.get(function);
    std::vector<core::ExternalLocation>& sites = store.workspace_function_sites[replaced];
    push_unique_location(sites, std::move(replaced_at));
    push_unique_location(sites, std::move(own_at));
  }

  for (const auto& [function, location] : pending_sites) {
    const core::ExternalLocation* recorded = store.function_locations.get(function);
    if (!recorded) continue;
    core::ExternalLocation recorded_at = *recorded;
    std::vector<core::ExternalLocation>& sites = store.workspace_function_sites[function];
    push_unique_location(sites, std::move(recorded_at));
    push_unique_location(sites, location);
  }
}

}  // namespace orvane::engine::pre_globals::workspace
