// The candidates come from the reference counts on the main loop; only files whose inputs
// changed since their last conversion become work, so a quiet workspace costs one search.
#include <algorithm>
#include <map>

#include "server/lsp/crossfile/crossfile_check.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {
namespace {

using engine::annotations::ExternalGlobal;
using engine::diagnostics::UnusedFunctionCandidate;

// The name's range when the scan recorded one, else the declaration's.
void take_range(UnusedFunctionCandidate& candidate, const ExternalGlobal& global) {
  // An end offset of 0 means that no name range was recorded, as a real name ends after at least
  // one byte.
  if (global.name_end != 0) {
    candidate.start = global.name_start;
    candidate.end = global.name_end;
  } else {
    candidate.start = global.decl_start;
    candidate.end = global.decl_end;
  }
}

// The store's locations may lag behind the file's last scan; the scan's own record wins.
void refine_range(UnusedFunctionCandidate& candidate, const std::vector<ExternalGlobal>& globals) {
  // The first matching global decides. When none matches, the candidate keeps the range the
  // workspace search gave it.
  for (const ExternalGlobal& global : globals) {
    // A member is matched by its qualified name alone. Any other candidate is matched by its plain
    // name, and the global must also declare a function value, so a plain variable of the same
    // name cannot lend its range.
    const bool declares = candidate.is_member
                              ? global.qualified_name() == candidate.name
                              : global.name == candidate.name && engine::diagnostics::declares_function_value(global);
    if (!declares) continue;
    take_range(candidate, global);
    return;
  }
}

}  // namespace

std::optional<std::vector<CrossfileCheckItem>> gather_crossfile_check_inputs(ServerState& state) {
  // Leaving here touches no flag, so a check that is wanted but blocked, for example by a warm-up
  // in flight or a pending file, stays due for a later call.
  if (!state.references_ready || !state.pending_reference_files.empty() || !state.crossfile_wanted ||
      state.crossfile_running || state.warm_in_flight) {
    return std::nullopt;
  }
  // Keyed by path in sorted order, so the work items for files with candidates come out in the
  // same order from run to run.
  std::map<std::string, std::vector<UnusedFunctionCandidate>> groups;
  // Without workspace globals the groups stay empty, and each file with stored inputs then becomes
  // a clearing item below.
  if (state.workspace_globals) {
    const std::shared_ptr<const engine::config::ConfigSet> config = state.shared_config_set();
    const engine::diagnostics::ReferenceExclusion library = [&](std::string_view path) {
      return config->matches_library_patterns(std::filesystem::path(path));
    };
    for (UnusedFunctionCandidate& candidate :
         engine::diagnostics::find_unused_workspace_functions(*state.workspace_globals, state.references_by_file,
                                                              library)) {
      groups[candidate.file].push_back(std::move(candidate));
    }
  }
  for (auto& [path, candidates] : groups) {
    if (const auto globals = state.globals_by_file.find(path); globals != state.globals_by_file.end()) {
      for (UnusedFunctionCandidate& candidate : candidates) refine_range(candidate, globals->second);
    }
    // The comparison with the stored list further down depends on element order, so the order must
    // not vary with the search. Ranges (10,20), (4,9), (10,15) become (4,9), (10,15), (10,20), and
    // equal ranges keep their search order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
      return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
  }
  state.crossfile_wanted = false;
  // Read and reset in one step, so a full warm forces one complete recheck and later gathers are
  // incremental again.
  const bool recheck_all = std::exchange(state.crossfile_recheck_all, false);

  std::vector<CrossfileCheckItem> items;
  // These files had candidates at their last check and have none now. The empty item makes the
  // adopting step erase both their stored inputs and their hints, after which they no longer show
  // up here.
  for (const auto& [path, inputs] : state.unused_check_inputs) {
    if (!groups.contains(path)) items.push_back(CrossfileCheckItem{path, {}, nullptr});
  }
  for (auto& [path, candidates] : groups) {
    std::shared_ptr<const std::string> text;
    if (const auto shared = state.shared_texts_by_file.find(path); shared != state.shared_texts_by_file.end()) {
      text = shared->second;
    }
    if (!recheck_all) {
      const auto last = state.unused_check_inputs.find(path);
      // The texts are compared as pointers, not by content, which costs nothing per file. A newly
      // indexed string therefore counts as a change even if its characters are the same.
      if (last != state.unused_check_inputs.end() && last->second.candidates == candidates && last->second.text == text) {
        continue;
      }
    }
    items.push_back(CrossfileCheckItem{path, std::move(candidates), std::move(text)});
  }
  // An empty list is turned into none so that the caller starts no thread; the flags have been
  // reset all the same.
  if (items.empty()) return std::nullopt;
  return items;
}

}  // namespace orvane::server::lsp
