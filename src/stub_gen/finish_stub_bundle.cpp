// Finishing the stub bundle of a regeneration.
#include "stub_gen/finish_stub_bundle.hpp"

#include <cstdint>
#include <utility>

#include "engine/annotations/scan_index_build.hpp"
#include "engine/pre_globals/post_build_registrations.hpp"
#include "platform/log.hpp"

namespace orvane::stub_gen {

// Turns a finished stub pass into the bundle that is returned. Untyped fields that shadow typed
// ancestors are stripped from the store first, then the event types are counted for the log, and
// at the end the store moves into the bundle. The pass is used up: its lists are emptied and its
// store is moved from.
engine::pre_globals::blob::PrecomputedStubs finish_stub_bundle(StubPass&& pass) {
  const auto stripped = engine::pre_globals::strip_untyped_shadowing_fields(pass.store);
  if (!stripped.empty()) {
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Stripped {} untyped field(s) shadowing typed ancestors",
                       stripped.size());
    // Spares the walk over the stripped fields when debug output is off.
    if (platform::log_enabled(platform::LogLevel::Debug, STUB_GEN_ORCHESTRATE_LOG_TARGET)) {
      for (const auto& [class_name, field] : stripped) {
        platform::log_debug(STUB_GEN_ORCHESTRATE_LOG_TARGET, "    {}.{}", class_name, field);
      }
    }
  }

  std::uint64_t events = 0;
  for (const auto& [type, payloads] : pass.store.event_types) events += payloads.size();
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Event types: {} types, {} total events",
                     pass.store.event_types.size(), events);

  engine::pre_globals::blob::PrecomputedStubs bundle;
  // Must run before the lists are emptied below, since the index is built from them.
  bundle.scan_index = engine::annotations::build_stub_scan_index(pass.globals, pass.classes);
  // Nothing later reads the scanned lists.
  pass.globals = {};
  pass.classes = {};
  pass.aliases = {};
  bundle.globals = std::move(pass.store);
  return bundle;
}

}  // namespace orvane::stub_gen
