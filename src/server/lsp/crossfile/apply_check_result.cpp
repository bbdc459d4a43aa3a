// Adopting a check's result: the stored inputs make the next check incremental, and a file
// whose hints went away loses its entry so the editor clears them.
#include <any>

#include "server/lsp/crossfile/crossfile_check.hpp"
#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {

bool apply_crossfile_check_result(ServerState& state, CrossFileResult result) {
  state.crossfile_running = false;
  auto* message = std::any_cast<CrossfileCheckResult>(&result.payload);
  if (!message || !*message) return false;
  bool changed = false;
  for (CrossfileCheckFileResult& file : **message) {
    const std::string& path = file.item.path;
    if (file.item.candidates.empty()) {
      state.unused_check_inputs.erase(path);
    } else {
      state.unused_check_inputs[path] = UnusedCheckInputs{file.item.candidates, file.item.text};
    }
    const std::optional<std::string> uri = path_to_file_uri(path);
    if (!uri) continue;
    if (file.diagnostics.empty()) {
      changed |= state.unused_function_diagnostics.erase(*uri) > 0;
      continue;
    }
    auto [entry, inserted] = state.unused_function_diagnostics.try_emplace(*uri, file.diagnostics);
    if (inserted) {
      changed = true;
    } else if (entry->second != file.diagnostics) {
      entry->second = std::move(file.diagnostics);
      changed = true;
    }
  }
  return changed;
}

}  // namespace orvane::server::lsp
