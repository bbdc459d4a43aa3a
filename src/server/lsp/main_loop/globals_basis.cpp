// Capturing the index tables behind a workspace layer and comparing the tables with them.
#include "server/lsp/main_loop/globals_basis.hpp"

#include <algorithm>
#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {
namespace {

// The table's entries against `paths` (both in path order); false when a path is missing.
// Paths share long prefixes: one three-way comparison per step.
template <class T>
bool basis_capture_entries(const workspace::PathTable<T>& table, const std::vector<std::string>& paths, BasisEntries<T>& out) {
  out.reserve(table.size());
  std::uint32_t position = 0;
  for (const auto& [path, value] : table) {
    int order = -1;
    while (position < paths.size() && (order = paths[position].compare(path)) < 0) ++position;
    if (position == paths.size() || order != 0) return false;
    out.emplace_back(position, value);
  }
  return true;
}

// The entries of the table `paths` was taken from: each one at its own position.
template <class T>
void basis_capture_own_entries(const workspace::PathTable<T>& table, BasisEntries<T>& out) {
  out.reserve(table.size());
  std::uint32_t position = 0;
  for (const auto& [path, value] : table) out.emplace_back(position++, value);
}

template <class T>
bool basis_same_value(const workspace::SharedList<T>& a, const workspace::SharedList<T>& b) {
  return &a.vector() == &b.vector() || a.vector() == b.vector();
}
bool basis_same_value(const std::string& a, const std::string& b) { return a == b; }

template <class T>
bool basis_same_entries(const workspace::PathTable<T>& table, const BasisEntries<T>& then, const std::vector<std::string>& paths) {
  if (table.size() != then.size()) return false;
  auto it = then.begin();
  for (const auto& [path, value] : table) {
    if (paths[it->first] != path || !basis_same_value(value, it->second)) return false;
    ++it;
  }
  return true;
}

// The table against its entries then, the one path's entry left out of the comparison and
// both of its values (empty where the table has none) given back; false when the tables hold
// other paths or another entry differs.
template <class T>
bool basis_same_entries_but(const workspace::PathTable<workspace::SharedList<T>>& table, const BasisEntries<workspace::SharedList<T>>& then,
                            const std::vector<std::string>& paths, const std::string& skipped,
                            workspace::SharedList<T>& skipped_then, workspace::SharedList<T>& skipped_now) {
  // The entries then are told from the skipped one by position (the paths are unique and in
  // order), so each step compares one pair of paths.
  const auto found = std::lower_bound(paths.begin(), paths.end(), skipped);
  const std::uint32_t skipped_at =
      found != paths.end() && *found == skipped ? static_cast<std::uint32_t>(found - paths.begin()) : UINT32_MAX;
  auto it = then.begin();
  for (const auto& [path, value] : table) {
    int order = 1;
    while (it != then.end() && (order = paths[it->first].compare(path)) < 0) {
      if (it->first != skipped_at) return false;
      skipped_then = it->second;
      ++it;
    }
    const bool known = it != then.end() && order == 0;
    if (known ? it->first == skipped_at : path == skipped) {
      skipped_now = value;
      if (known) skipped_then = (it++)->second;
      continue;
    }
    if (!known || !basis_same_value(value, it->second)) return false;
    ++it;
  }
  for (; it != then.end(); ++it) {
    if (it->first != skipped_at) return false;
    skipped_then = it->second;
  }
  return true;
}

// The one path whose entry differs between the table and its entries then (held by one side
// alone included); none when no path or more than one does.
template <class T>
std::optional<std::string> basis_changed_path(const workspace::PathTable<workspace::SharedList<T>>& table, const BasisEntries<workspace::SharedList<T>>& then,
                                              const std::vector<std::string>& paths) {
  std::optional<std::string> found;
  bool single = true;
  auto note = [&](const std::string& path) {
    if (found && *found != path) single = false;
    found = path;
  };
  auto it = then.begin();
  for (const auto& [path, value] : table) {
    for (; it != then.end() && paths[it->first] < path; ++it) note(paths[it->first]);
    if (it != then.end() && paths[it->first] == path) {
      if (!basis_same_value(value, it->second)) note(path);
      ++it;
    } else {
      note(path);
    }
  }
  for (; it != then.end(); ++it) note(paths[it->first]);
  if (!single) return std::nullopt;
  return found;
}

namespace basis_ws = engine::pre_globals::workspace;

// The digest of each entry: the one of the entry before that holds the very same list (a
// digest depends on the list alone), else made anew, the new ones on the pool. Both lists are in
// path order and mostly alike, so the entry before is followed in step, by path only past a
// difference.
template <class T>
basis_ws::MentionDigestRow basis_entry_digests(const BasisEntries<workspace::SharedList<T>>& entries,
                                               const std::vector<std::string>& paths, const GlobalsBasis* before,
                                               BasisEntries<workspace::SharedList<T>> GlobalsBasis::*list_member,
                                               basis_ws::MentionDigestRow GlobalsBasis::*digest_member) {
  // Each entry's source: the entry before's position, or -1 - its place in `made`.
  std::vector<std::int64_t> source(entries.size());
  std::vector<std::size_t> made;
  static const BasisEntries<workspace::SharedList<T>> none;
  const BasisEntries<workspace::SharedList<T>>& then = before ? before->*list_member : none;
  const bool inherit = before && (before->*digest_member).size() == then.size();
  std::size_t at = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (inherit) {
      if (at < then.size() && !then[at].second.shares_with(entries[i].second)) {
        const std::string& path = paths[entries[i].first];
        while (at < then.size() && before->paths[then[at].first] < path) ++at;
      }
      if (at < then.size() && then[at].second.shares_with(entries[i].second)) {
        source[i] = static_cast<std::int64_t>(at++);
        continue;
      }
    }
    source[i] = -1 - static_cast<std::int64_t>(made.size());
    made.push_back(i);
  }
  std::vector<basis_ws::MentionDigest> fresh(made.size());
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, made.size(), 8),
                    [&](const tbb::blocked_range<std::size_t>& range) {
                      for (std::size_t k = range.begin(); k != range.end(); ++k) {
                        fresh[k] = basis_ws::MentionDigest::of(std::span<const T>(entries[made[k]].second.vector()));
                      }
                    });
  basis_ws::MentionDigestRow row;
  std::size_t words = 0;
  for (std::int64_t from : source) {
    words += from >= 0 ? (before->*digest_member).words(static_cast<std::size_t>(from))
                       : fresh[static_cast<std::size_t>(-1 - from)].bits().size();
  }
  row.reserve(entries.size(), words);
  for (std::int64_t from : source) {
    if (from >= 0) {
      row.push_back(before->*digest_member, static_cast<std::size_t>(from));
    } else {
      row.push_back(fresh[static_cast<std::size_t>(-1 - from)]);
    }
  }
  return row;
}

// Whether every record of the list that has a source path has `path`.
bool basis_records_from(const workspace::SharedList<engine::annotations::ExternalGlobal>& list, const std::string& path) {
  return std::all_of(list.begin(), list.end(), [&](const engine::annotations::ExternalGlobal& record) {
    return !record.source_path || record.source_path->native() == path;
  });
}

// The `globals_from_own_path` flags of the entries, followed in step with the basis before as
// the digests are.
std::vector<bool> basis_own_path_flags(const BasisEntries<workspace::SharedList<engine::annotations::ExternalGlobal>>& entries,
                                       const std::vector<std::string>& paths, const GlobalsBasis* before) {
  std::vector<bool> flags(entries.size());
  const bool inherit = before && before->globals_from_own_path.size() == before->globals.size();
  std::size_t at = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& path = paths[entries[i].first];
    if (inherit) {
      const auto& then = before->globals;
      if (at < then.size() && !then[at].second.shares_with(entries[i].second)) {
        while (at < then.size() && before->paths[then[at].first] < path) ++at;
      }
      if (at < then.size() && then[at].second.shares_with(entries[i].second)) {
        flags[i] = before->globals_from_own_path[at++];
        continue;
      }
    }
    flags[i] = basis_records_from(entries[i].second, path);
  }
  return flags;
}

}  // namespace

std::optional<GlobalsBasis> capture_globals_basis(const ServerState& state,
                                                  const std::shared_ptr<const workspace::PreResolvedGlobals>& built) {
  GlobalsBasis basis;
  basis.layer = built;
  basis.config = state.config;
  basis.stub_store = state.stub_store;
  basis.primary_root = state.primary_root;
  basis.index_names = state.index_names;
  basis.paths.reserve(state.globals_by_file.size());
  for (const auto& [path, list] : state.globals_by_file) basis.paths.push_back(path);
  const auto& paths = basis.paths;
  basis_capture_own_entries(state.globals_by_file, basis.globals);
  const bool captured =
      basis_capture_entries(state.classes_by_file, paths, basis.classes) &&
      basis_capture_entries(state.aliases_by_file, paths, basis.aliases) &&
      basis_capture_entries(state.pattern_classes_by_file, paths, basis.pattern_classes) &&
      basis_capture_entries(state.events_by_file, paths, basis.events) &&
      basis_capture_entries(state.global_scan_texts_by_file, paths, basis.global_scan_texts) &&
      basis_capture_entries(state.self_fields_by_file, paths, basis.self_fields) &&
      basis_capture_entries(state.self_field_globals_by_file, paths, basis.self_field_globals) &&
      basis_capture_entries(state.callback_registrations_by_file, paths, basis.callback_registrations) &&
      basis_capture_entries(state.self_calls_by_file, paths, basis.self_calls);
  if (!captured) return std::nullopt;
  const GlobalsBasis* before = state.globals_basis.get();
  basis.global_digests =
      basis_entry_digests(basis.globals, paths, before, &GlobalsBasis::globals, &GlobalsBasis::global_digests);
  basis.class_digests =
      basis_entry_digests(basis.classes, paths, before, &GlobalsBasis::classes, &GlobalsBasis::class_digests);
  basis.globals_from_own_path = basis_own_path_flags(basis.globals, paths, before);
  if (built && state.stub_store) {
    namespace patch_ws = engine::pre_globals::workspace;
    if (before && before->function_ids && patch_ws::function_id_index_fits(*before->function_ids, *built)) {
      basis.function_ids = before->function_ids;
    } else {
      basis.function_ids = patch_ws::index_function_ids(*state.stub_store, *built);
    }
  }
  return basis;
}

std::optional<GlobalsEdit> single_globals_edit(const ServerState& state, const GlobalsBasis& basis) {
  if (!state.workspace_globals || basis.layer.lock() != state.workspace_globals) return std::nullopt;
  if (state.config != basis.config || state.stub_store != basis.stub_store ||
      state.primary_root != basis.primary_root || state.index_names != basis.index_names)
    return std::nullopt;
  const auto& paths = basis.paths;
  if (state.globals_by_file.size() != basis.globals.size()) return std::nullopt;
  std::optional<GlobalsEdit> edit;
  auto then = basis.globals.begin();
  for (const auto& [path, list] : state.globals_by_file) {
    if (paths[then->first] != path) return std::nullopt;
    if (!basis_same_value(list, then->second)) {
      if (edit) return std::nullopt;
      edit = GlobalsEdit{path, then->second, list, {}, {}};
    }
    ++then;
  }
  if (!edit) {
    // No file's global records changed: one file's class declarations alone may have (a class
    // no record follows moved), that file's records taken as equal to themselves.
    const std::optional<std::string> path = basis_changed_path(state.classes_by_file, basis.classes, paths);
    if (!path) {
      // Or none changed at all (an edit undone before the rebuild): the edit names no file.
      if (!basis_same_entries(state.classes_by_file, basis.classes, paths)) return std::nullopt;
      edit = GlobalsEdit{};
    } else {
      const auto globals = state.globals_by_file.find(*path);
      if (globals == state.globals_by_file.end()) return std::nullopt;
      edit = GlobalsEdit{*path, globals->second, globals->second, {}, {}};
    }
  }
  const bool rest_equal = basis_same_entries_but(state.classes_by_file, basis.classes, paths, edit->path,
                                                 edit->classes_before, edit->classes_after) &&
                          basis_same_entries(state.aliases_by_file, basis.aliases, paths) &&
                          basis_same_entries(state.pattern_classes_by_file, basis.pattern_classes, paths) &&
                          basis_same_entries(state.events_by_file, basis.events, paths) &&
                          basis_same_entries(state.global_scan_texts_by_file, basis.global_scan_texts, paths) &&
                          basis_same_entries(state.self_fields_by_file, basis.self_fields, paths) &&
                          basis_same_entries(state.self_field_globals_by_file, basis.self_field_globals, paths) &&
                          basis_same_entries(state.callback_registrations_by_file, basis.callback_registrations, paths) &&
                          basis_same_entries(state.self_calls_by_file, basis.self_calls, paths);
  if (!rest_equal) return std::nullopt;
  if (basis_same_value(edit->classes_before, edit->classes_after)) {
    edit->classes_before = workspace::SharedList<engine::annotations::ClassDeclaration>();
    edit->classes_after = workspace::SharedList<engine::annotations::ClassDeclaration>();
  }
  return edit;
}

}  // namespace orvane::server::lsp
