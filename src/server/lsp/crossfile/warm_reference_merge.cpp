// A warm-up analysed the disk text, so for an open document the record collected from the
// editor's analysis is the newer one and the warm's is dropped.
#include "server/lsp/crossfile/warm_reference_merge.hpp"

#include "core/path_key.hpp"
#include "server/lsp/main_loop/state.hpp"

namespace orvane::server::lsp {

void merge_warm_references(ServerState& state, const workspace::WarmReferences& references) {
  core::PathSet seen;
  for (const auto& [path, record] : references.records) {
    seen.insert(path);
    if (state.open_document_references.contains(path)) continue;
    if (engine::diagnostics::update_file_references(state.references_by_file, path, record)) {
      state.crossfile_wanted = true;
    }
  }
  for (const std::string& path : references.unrecorded_paths) {
    seen.insert(path);
    if (state.open_document_references.contains(path) || state.references_by_file.files.contains(path)) continue;
    state.pending_reference_files.insert(path);
  }
  if (!references.complete) return;

  std::vector<std::string> gone;
  for (const auto& [path, record] : state.references_by_file.files) {
    if (!seen.contains(path) && !state.open_document_references.contains(path)) gone.push_back(path);
  }
  for (const std::string& path : gone) engine::diagnostics::remove_file_references(state.references_by_file, path);
  std::erase_if(state.pending_reference_files, [&](const std::string& path) { return seen.contains(path); });
  state.references_ready = true;
  state.crossfile_wanted = true;
  state.crossfile_recheck_all = true;
}

}  // namespace orvane::server::lsp
