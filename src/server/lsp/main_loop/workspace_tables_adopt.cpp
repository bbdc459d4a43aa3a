// Taking a freshly built workspace index into the server state.
#include <unordered_set>

#include "workspace/rebuild/change_tests.hpp"
#include "server/lsp/main_loop/workspace_tables.hpp"

namespace orvane::server::lsp {

// Moves a finished workspace build into the server state and updates the configuration from it.
// adopt_workspace_index moves the tables first, then uses global_patterns_union to flatten the
// per-file patterns; first sight decides the order, so lists X, Y and Y, Z give X, Y, Z. The
// merged tables are refreshed last, once tables and configuration are both in place.
std::vector<std::string> global_patterns_union(const workspace::PathTable<std::vector<std::string>>& patterns_by_file) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto& [path, patterns] : patterns_by_file) {
    for (const std::string& pattern : patterns) {
      if (seen.insert(pattern).second) out.push_back(pattern);
    }
  }
  return out;
}

void adopt_workspace_index(ServerState& state, workspace::WorkspaceIndexBuild&& build, std::vector<std::string> earlier_patterns) {
  workspace::WorkspaceIndex& index = build.index;
  // The casts limit the move to the table part; `index` is still read below.
  static_cast<workspace::WorkspaceTables&>(state) = std::move(static_cast<workspace::WorkspaceTables&>(index));
  state.unreadable_files = std::move(build.unreadable_files);
  for (workspace::UnreadableFile& file : index.unreadable) {
    // Added after the assignment above, which replaces the whole container.
    state.unreadable_files.emplace(file.path, std::move(file.error));
  }
  state.shared_texts_by_file = std::move(build.texts);
  // The hashes a later on-disk change is compared against.
  state.file_hashes.clear();
  for (const auto& [path, text] : state.shared_texts_by_file) {
    // A null text has nothing to hash and gets no entry.
    if (text && path.ends_with(".lua")) state.file_hashes.emplace(path, workspace::hash_text_ignoring_line_endings(*text));
  }

  std::vector<std::string> patterns = global_patterns_union(state.global_patterns_by_file);
  if (patterns.empty()) patterns = std::move(earlier_patterns);
  if (!patterns.empty() || !index.xml_mixin_names.empty()) {
    // Edits a copy, so holders of the shared set never see it half changed.
    engine::config::ConfigSet changed = *state.shared_config_set();
    if (!patterns.empty()) changed.replace_index_globals(std::move(patterns));
    if (!index.xml_mixin_names.empty()) {
      changed.replace_declared_globals({index.xml_mixin_names.begin(), index.xml_mixin_names.end()});
    }
    state.replace_config_set(std::move(changed));
  }
  state.refresh_merged_tables();
}

}  // namespace orvane::server::lsp
