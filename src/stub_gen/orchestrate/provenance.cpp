// Writing the provenance text.
#include "stub_gen/orchestrate/provenance.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <span>

#include "engine/pre_globals/blob/replace_file.hpp"
#include "platform/log.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/utc_timestamp.hpp"
#include "workspace/display_path.hpp"

namespace orvane::stub_gen {

std::string provenance_text(const RegenerationRun& run, std::string_view timestamp, const ProvenanceCounts& counts) {
  std::string text = "# orvane-ls precomputed stubs\n";
  text += fmt::format("# Generated: {}\n", timestamp);
  text += fmt::format("# Source: {} @ {}\n", run.sources.annotations_repo_url, run.annotations_commit);
  for (const auto& [branch, head] : run.ui_source_heads) {
    text += fmt::format("# Source: {} @ {} (branch: {})\n", run.sources.ui_source_repo_url, head, branch);
  }
  for (const auto& [branch, commit] : run.resource_commits) {
    text += fmt::format("# Source: {} @ {} (branch: {})\n", run.sources.resource_repo_url, commit, branch);
  }
  text += fmt::format("# Symbols: {}, Functions: {}, Tables: {}\n", counts.symbols, counts.functions, counts.tables);
  text += fmt::format("# Embedded source files: {}\n", counts.embedded_files);
  return text;
}

platform::Result<void> write_provenance(const RegenerationRun& run, const ProvenanceCounts& counts) {
  const std::string text = provenance_text(run, utc_timestamp_text(std::chrono::system_clock::now()), counts);
  const std::filesystem::path path = run.stubs_root / PROVENANCE_FILE_NAME;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  if (platform::Result<void> put = engine::pre_globals::blob::replace_file(path, std::span(bytes, text.size()));
      !put.ok()) {
    return put;
  }
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Provenance written to: {}", workspace::display_path(path));
  return {};
}

}  // namespace orvane::stub_gen
