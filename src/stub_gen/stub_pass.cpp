// The scan-and-build pass of a stub regeneration.
#include "stub_gen/stub_pass.hpp"

#include <fmt/format.h>

#include <utility>

#include "engine/annotations/alias_order.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/scan_index.hpp"
#include "engine/pre_globals/post_build_registrations.hpp"
#include "engine/pre_globals/stub_store_builder.hpp"
#include "platform/log.hpp"
#include "stub_gen/scanned_globals.hpp"
#include "stub_gen/stub_type_aliases.hpp"
#include "stub_gen/unreadable_files.hpp"
#include "syntax/source_text.hpp"
#include "workspace/scan/discover_workspace_classes.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Scans the stub files, reshapes the scanned declarations and builds the store from them. The
// order matters: type aliases, flavor bits, pruning and the event aliases must all be applied
// before build_stub_store reads the lists, and the events are registered on the finished store.
// The timer gets exactly two checkpoints, scan then build, and pack_stubs reads them as laps 0 and
// 1, so another checkpoint in between would shift its figures.
StubPass scan_and_build_stub_pass(const std::vector<fs::path>& stub_files, const PathSet& override_paths,
                                  const FlavorMap& flavor_map, int pass, std::vector<std::string>& source_failures,
                                  StubTimer& timer) {
  // Stub files are scanned bare: no configuration, no stub index and no global creators yet.
  const engine::annotations::StubScanIndex no_index;
  const engine::annotations::GlobalCreators no_creators;
  workspace::WorkspaceClassScan scan =
      workspace::discover_workspace_classes(stub_files, override_paths, nullptr, no_index, no_creators);

  // record_unreadable_files takes the syntax type, so the scan's entries are converted, their
  // paths and errors moved out.
  std::vector<syntax::UnreadableFile> unreadable;
  unreadable.reserve(scan.unreadable.size());
  for (workspace::UnreadableFile& file : scan.unreadable) {
    unreadable.push_back(syntax::UnreadableFile{std::move(file.path), 0, std::move(file.error)});
  }
  record_unreadable_files(unreadable, source_failures);

  StubPass out;
  // Only these three lists leave the scan; its events stay behind and are used twice below.
  out.globals = std::move(scan.globals);
  out.classes = std::move(scan.classes);
  out.aliases = std::move(scan.aliases);
  stub_type_aliases(out.globals, out.classes);
  timer.checkpoint(fmt::format("scan_paths_with_overrides (pass {})", pass));

  apply_flavor_bitmask(out.globals, flavor_map);
  prune_scanned_globals(out.globals);
  engine::annotations::merge_file_annotation_indexes(out.aliases, scan.events);
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Building PreResolvedGlobals (pass {})...", pass);
  // The lists stay in the result beside the store, because pack_stubs takes its global and class
  // counts from them.
  out.store = engine::pre_globals::build_stub_store(out.globals, out.classes, out.aliases, {}, {});
  engine::pre_globals::add_event_types(out.store, scan.events);
  timer.checkpoint(fmt::format("PreResolvedGlobals::build (pass {})", pass));
  return out;
}

}  // namespace orvane::stub_gen
