// The incremental rebuild of one file's index entries, with the change tests that keep edits
// of bodies and descriptions from re-analysing the workspace.
#include "server/lsp/rebuild/rebuild_cross_file_index.hpp"

#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/log.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/rebuild/rebuild_class_discovery.hpp"
#include "server/lsp/workspace_membership.hpp"
#include "workspace/failure_isolation.hpp"
#include "workspace/rebuild/declaration_equivalence.hpp"
#include "workspace/rebuild/declaration_scans.hpp"
#include "workspace/rebuild/names_by_position.hpp"
#include "workspace/scan/build_workspace_index.hpp"

namespace orvane::server::lsp {
namespace {

namespace ann = engine::annotations;

// Rebuilds one file's index entries from a fresh syntax tree and reports how far the change
// reaches. The tree is scanned into globals, classes, aliases and events, each list is compared
// with the one stored under the file's path, and then the new lists take the old ones' place. The
// comparison yields the answer: unchanged, a set of names, or a full pass. The order matters
// throughout, since the stored lists are the only record of the previous state and the new ones
// are moved into the tables. A second entry point makes the same comparison without writing.
constexpr std::string_view REBUILD_LOG_TARGET = "orvane_lsp::lsp::main_loop::rebuild";

// An entry in the globals table is enough, and a rebuild leaves one even for a file with no
// globals, so the membership test is needed only for files not yet stored.
bool is_indexed_workspace_file(const ServerState& state, const std::filesystem::path& path) {
  if (state.globals_by_file.contains(path.string())) return true;
  return is_workspace_file(path, state.scan.lua_files, state.roots, state.config.get());
}

// Errors marked `not_analyzed` do not count: a tree holding nothing but those yields false.
bool has_syntax_errors(const syntax::SyntaxTree& tree) {
  for (const auto& error : tree.errors()) {
    if (!error.not_analyzed) return true;
  }
  return false;
}

// A file new to the index that declares nothing changes nothing other files see: rebuilding
// the workspace globals for it would only re-analyse every open document.
template <class T>
bool list_changed_from(const workspace::PathTable<workspace::SharedList<T>>& table, const std::string& key, const std::vector<T>& fresh) {
  auto it = table.find(key);
  // A missing entry counts as an empty list: no fresh records means unchanged, one record means
  // changed.
  if (it == table.end()) return !fresh.empty();
  return !workspace::lists_equivalent(it->second.vector(), fresh);
}

// Equal old records with different display texts: only the display refresh has work.
template <class T>
bool display_changed(const workspace::PathTable<workspace::SharedList<T>>& table, const std::string& key, const std::vector<T>& fresh) {
  auto it = table.find(key);
  // Without an old entry there is no earlier text to differ from, so the answer is false.
  return it != table.end() && !workspace::list_display_texts_equal(it->second.vector(), fresh);
}

// Names whose records differ between the old and the new list; moving records between
// positions keeps a name out as long as its own records stay equal, in order.
template <class T>
void add_changed_names(const workspace::PathTable<workspace::SharedList<T>>& table, const std::string& key, const std::vector<T>& fresh,
                       std::set<std::string>& out) {
  auto it = table.find(key);
  if (it == table.end()) {
    for (const auto& record : fresh) out.insert(record.name);
    return;
  }
  const std::vector<T>& old = it->second;
  auto old_names = workspace::group_indices_by_name(old);
  auto new_names = workspace::group_indices_by_name(fresh);
  // Compares a name's records pairwise by occurrence, not by position in the file. With `foo` at
  // old positions 0 and 2 and new positions 1 and 3, old 0 is checked against new 1 and old 2
  // against new 3. A name found on one side only, or a differing number of records, is a
  // difference.
  auto same = [&](const std::string& name) {
    auto o = old_names.find(name);
    auto n = new_names.find(name);
    if (o == old_names.end() || n == new_names.end() || o->second.size() != n->second.size()) return false;
    for (std::size_t k = 0; k < o->second.size(); ++k) {
      if (!workspace::declarations_equivalent(old[o->second[k]], fresh[n->second[k]])) return false;
    }
    return true;
  };
  for (const auto& [name, positions] : old_names) {
    if (!same(name)) out.insert(name);
  }
  // The first loop cannot see names that exist only in the new list. Names found in both lists are
  // tested twice, which the set absorbs.
  for (const auto& [name, positions] : new_names) {
    if (!same(name)) out.insert(name);
  }
}

// Stores the file's computed-name patterns; a change replaces the configuration's workspace
// globals with the union over all files.
void update_global_patterns(ServerState& state, const std::string& key, std::vector<std::string> patterns) {
  auto it = state.global_patterns_by_file.find(key);
  // With no stored entry, an empty list is no change; otherwise the vectors must match in order
  // and content. Returning here spares the union over all files and the new configuration.
  if (it == state.global_patterns_by_file.end() ? patterns.empty() : it->second == patterns) return;
  if (patterns.empty()) {
    state.global_patterns_by_file.erase(key);
  } else {
    state.global_patterns_by_file[key] = std::move(patterns);
  }
  // The change is made on a copy, which then replaces the state's set as a whole.
  engine::config::ConfigSet changed = *state.shared_config_set();
  changed.replace_index_globals(workspace::collect_workspace_global_patterns(state.global_patterns_by_file));
  state.replace_config_set(std::move(changed));
}

const char* flag_text(bool b) { return b ? "true" : "false"; }

// The file's declaration scans with the marks the index stores on its records; none when the
// scan failed.
std::optional<workspace::DeclarationScans> scan_indexed_records(const ServerState& state,
                                                                const std::filesystem::path& path,
                                                                const syntax::SyntaxTree& tree) {
  // Both the comparing and the storing path scan through this function, so fresh records carry the
  // same marks as stored ones. A mark set in only one of them could make an untouched file look
  // changed.
  const auto settings = state.shared_config_set();
  const bool flag_a = settings->correlated_return_overloads_for(path);
  const bool flag_b = settings->implicit_protected_prefix_for(path);
  auto scanned = workspace::run_isolated(workspace::IsolationPhase::scanning_declarations(), path, [&] {
    return workspace::run_declaration_scans(tree, path, flag_a, flag_b, state.global_creators);
  });
  if (!scanned) return std::nullopt;
  auto& annotations = scanned->annotations;
  if (annotations.is_meta) {
    for (auto& global : scanned->globals.globals) global.meta_file = true;
  }
  // Only records with a source line get the path as origin; the others keep what the scan gave
  // them. Aliases and events follow the same rule.
  for (auto& c : annotations.classes) {
    if (c.class_line) c.origin = path;
  }
  for (auto& a : annotations.aliases) {
    if (a.alias_line) a.origin = path;
  }
  for (auto& e : annotations.events) {
    if (e.event_line) e.origin = path;
  }
  return std::move(*scanned);
}

}  // namespace

std::optional<bool> declarations_match_index(const ServerState& state, const std::filesystem::path& path,
                                             const syntax::SyntaxTree& tree) {
  auto scanned = scan_indexed_records(state, path, tree);
  if (!scanned) return std::nullopt;
  const std::string key = path.string();
  const auto& annotations = scanned->annotations;
  // Only these four lists decide. A difference in the computed-name patterns, the callable classes
  // or the display texts alone still gives true.
  return !list_changed_from(state.globals_by_file, key, scanned->globals.globals) &&
         !list_changed_from(state.classes_by_file, key, annotations.classes) &&
         !list_changed_from(state.aliases_by_file, key, annotations.aliases) &&
         !list_changed_from(state.events_by_file, key, annotations.events);
}

// Drops `declarations_stored`, so a caller that must tell a failed scan from an unchanged file
// needs `rebuild_file_index`.
workspace::WarmScope rebuild_cross_file_index(ServerState& state, const std::filesystem::path& path,
                                   const syntax::SyntaxTree& tree) {
  return rebuild_file_index(state, path, tree).scope;
}

FileRebuild rebuild_file_index(ServerState& state, const std::filesystem::path& path, const syntax::SyntaxTree& tree) {
  if (!is_indexed_workspace_file(state, path)) return {};
  const std::string key = path.string();
  // Read before the patterns step below, which may replace the configuration.
  const bool flag_b = state.shared_config_set()->implicit_protected_prefix_for(path);
  auto scanned = scan_indexed_records(state, path, tree);
  // A failed scan keeps every entry of the file as it was.
  if (!scanned) return {};
  auto& globals = scanned->globals.globals;
  auto& annotations = scanned->annotations;

  if (scanned->globals.namespace_class) {
    state.global_scan_texts_by_file[key] = *scanned->globals.namespace_class;
  } else {
    state.global_scan_texts_by_file.erase(key);
  }
  update_global_patterns(state, key, std::move(scanned->patterns));

  // All four comparisons must come before the tables are written below, because afterwards the old
  // lists are gone and the fresh ones moved from.
  const bool globals_changed = list_changed_from(state.globals_by_file, key, globals);
  const bool classes_changed = list_changed_from(state.classes_by_file, key, annotations.classes);
  const bool aliases_changed = list_changed_from(state.aliases_by_file, key, annotations.aliases);
  const bool events_flag = list_changed_from(state.events_by_file, key, annotations.events);

  // The request is only ever raised here, never withdrawn, so one left by an earlier file
  // survives. A list whose records changed does not raise it.
  if (!state.display_refresh_wanted) {
    state.display_refresh_wanted = (!globals_changed && display_changed(state.globals_by_file, key, globals)) ||
                                   (!classes_changed && display_changed(state.classes_by_file, key, annotations.classes)) ||
                                   (!events_flag && display_changed(state.events_by_file, key, annotations.events));
  }

  // Renaming global `foo` to `bar` puts both names here, so users of either are covered. Events
  // add no names because a change in them leads to a full scope anyway.
  std::set<std::string> names;
  if (globals_changed) add_changed_names(state.globals_by_file, key, globals, names);
  if (classes_changed) add_changed_names(state.classes_by_file, key, annotations.classes, names);
  if (aliases_changed) add_changed_names(state.aliases_by_file, key, annotations.aliases, names);

  state.globals_by_file[key] = std::move(globals);
  {
    // The lock covers the lookup in the editor's texts. Only open documents keep a shared text
    // here; a closed file's entry is dropped.
    std::shared_lock lock(state.open_texts->mutex);
    if (state.open_texts->texts.contains(key)) {
      state.shared_texts_by_file[key] = std::make_shared<const std::string>(tree.source());
    } else {
      state.shared_texts_by_file.erase(key);
    }
  }
  state.classes_by_file[key] = std::move(annotations.classes);
  state.aliases_by_file[key] = std::move(annotations.aliases);
  if (annotations.callable_classes.empty()) {
    state.annotation_names_by_file.erase(key);
  } else {
    state.annotation_names_by_file[key] = std::move(annotations.callable_classes);
  }
  if (annotations.events.empty()) {
    state.events_by_file.erase(key);
  } else {
    state.events_by_file[key] = std::move(annotations.events);
  }

  const bool declarations_changed = globals_changed || classes_changed || aliases_changed;
  // Runs once the per-file tables hold the new lists, so the merge sees this file's current
  // records.
  if (declarations_changed || events_flag) state.refresh_merged_tables();

  // Called even when the lists are equal, since its findings can change on their own and widen the
  // scope.
  auto discovered = rebuild_class_discovery(
      state, ClassDiscoveryInput{tree, path, flag_b, declarations_changed, has_syntax_errors(tree)});

  // The entries were rewritten with equivalent records, hence an unchanged scope together with
  // true.
  if (!declarations_changed && !events_flag && !discovered.any()) return {workspace::WarmScope::unchanged(), true};
  platform::log_info(REBUILD_LOG_TARGET,
                     "Workspace rebuild triggered by {} (globals={} classes={} aliases={} defclasses={} "
                     "self_fields={} events={})",
                     path.string(), flag_text(globals_changed), flag_text(classes_changed), flag_text(aliases_changed),
                     flag_text(discovered.pattern_classes), flag_text(discovered.self_fields), flag_text(events_flag));
  // The full scope wins over names: one changed global plus one changed event discards the
  // collected set.
  if (discovered.any() || events_flag) return {workspace::WarmScope::full(), true};
  return {workspace::WarmScope::incremental(std::move(names)), true};
}

}  // namespace orvane::server::lsp
