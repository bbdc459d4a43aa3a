// The index tables a workspace layer was built from, held by reference, and the test that
// finds a later edit touching only one file's global records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/annotations/declarations.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/scan_callback.hpp"
#include "engine/pre_globals/workspace/function_id_index.hpp"
#include "engine/pre_globals/workspace/mention_digest.hpp"
#include "workspace/globals/pre_resolved_globals.hpp"
#include "workspace/scan/workspace_index.hpp"

namespace orvane::workspace {
class ConfigView;
}  // namespace orvane::workspace

namespace orvane::server::lsp {

struct ServerState;

// One table's entries in path order: the position of the path in `GlobalsBasis::paths` and the
// value. The lists are the tables' own, shared: nothing is copied until a table replaces one.
template <class T>
using BasisEntries = std::vector<std::pair<std::uint32_t, T>>;

struct GlobalsBasis {
  // The layer built from these tables; a layer put in place by another path ends the basis.
  std::weak_ptr<const workspace::PreResolvedGlobals> layer;
  std::shared_ptr<const workspace::ConfigView> config;
  workspace::StoreRef stub_store;
  std::optional<std::filesystem::path> primary_root;
  std::unordered_set<std::string> index_names;
  // The paths of `globals_by_file`; every other table's paths are among them.
  std::vector<std::string> paths;
  BasisEntries<workspace::SharedList<engine::annotations::ExternalGlobal>> globals;
  BasisEntries<workspace::SharedList<engine::annotations::ClassDeclaration>> classes;
  BasisEntries<workspace::SharedList<engine::annotations::AliasDeclaration>> aliases;
  BasisEntries<workspace::SharedList<engine::annotations::ClassDeclaration>> pattern_classes;
  BasisEntries<workspace::SharedList<engine::annotations::EventDeclaration>> events;
  BasisEntries<std::string> global_scan_texts;
  BasisEntries<workspace::SharedList<engine::annotations::DiscoveredSelfField>> self_fields;
  BasisEntries<workspace::SharedList<engine::annotations::ExternalGlobal>> self_field_globals;
  BasisEntries<workspace::SharedList<engine::annotations::EventRegistration>> callback_registrations;
  BasisEntries<workspace::SharedList<engine::annotations::EventTable>> self_calls;
  // The digests of the `globals` and `classes` lists, entry by entry: the mention test before a
  // patch passes over a list its digest rules the names out of. A list the basis before shared
  // keeps that basis's digest.
  engine::pre_globals::workspace::MentionDigestRow global_digests;
  engine::pre_globals::workspace::MentionDigestRow class_digests;
  // Per entry of `globals`: every record of the list that has a source path has the entry's
  // own, so none shares a declaration's place with a record of another file. Taken like the
  // digests: a list the basis before shared keeps its flag.
  std::vector<bool> globals_from_own_path;
  // Which function, scope and expression ids the layer's records hold, for the renumbering
  // walks of an added or removed function: kept from the basis before while the layer still
  // holds most of the records it read, made anew otherwise (on the pool).
  std::shared_ptr<const engine::pre_globals::workspace::FunctionIdIndex> function_ids;
};

// The state's tables and settings as the layer `built` was built from them; none when a
// table holds a path the globals table lacks. The digests of lists the state's basis holds too
// are taken from it; the others are made on the pool.
std::optional<GlobalsBasis> capture_globals_basis(const ServerState& state,
                                                  const std::shared_ptr<const workspace::PreResolvedGlobals>& built);

// One file whose global records changed since the basis, every other input equal but that
// file's class declarations, which may differ too (both lists empty when they do not).
struct GlobalsEdit {
  std::string path;
  workspace::SharedList<engine::annotations::ExternalGlobal> before;
  workspace::SharedList<engine::annotations::ExternalGlobal> after;
  workspace::SharedList<engine::annotations::ClassDeclaration> classes_before;
  workspace::SharedList<engine::annotations::ClassDeclaration> classes_after;
};

// The edit, when the state's current layer is the basis's and the only inputs that differ
// from it are one file's global records and its class declarations, or its class declarations
// alone (its records then both lists of the edit), or nothing at all (no path, every list
// empty); none otherwise.
std::optional<GlobalsEdit> single_globals_edit(const ServerState& state, const GlobalsBasis& basis);

}  // namespace orvane::server::lsp
