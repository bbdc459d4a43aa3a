// The dump-stubs command: the stub store's globals, one "name<TAB>type" line each.
#include "cli/dump_stubs.hpp"

#include <cstdio>

#include "doc/stub_globals.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/guard.hpp"
#include "platform/text_sink.hpp"

namespace orvane::cli {

platform::Result<void> run_dump_stubs() {
  const engine::pre_globals::blob::PrecomputedStubs stubs = engine::pre_globals::blob::load_precomputed_stubs_or_exit();
  // A store whose ids point nowhere fails the command instead of the process.
  auto listed = platform::run_guarded("dump-stubs", [&] { return doc::list_stub_globals(stubs.globals); });
  if (!listed.ok()) return platform::fail(listed.failure().message);
  platform::FileSink out(stdout, "standard output");
  for (const auto& [name, text] : listed.value()) {
    if (!out.write(name + "\t" + text + "\n")) break;
  }
  return out.finish();
}

}  // namespace orvane::cli
