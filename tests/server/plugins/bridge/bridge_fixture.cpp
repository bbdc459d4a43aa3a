// The bridge test helpers.
#include "server/plugins/bridge/bridge_fixture.hpp"

#include <gtest/gtest.h>

#include "server/plugins/bridge/handles.hpp"
#include "server/plugins/sandbox/sandbox_fixture.hpp"

namespace orvane::server::plugins::bridge {

// The full size stands before the cut text, so two messages that share their first 80 bytes but
// differ in length can still be told apart in a failure.
void PrintTo(const PluginDiagnostic& diagnostic, std::ostream* out) {
  *out << diagnostic.code << " s" << diagnostic.severity << " " << diagnostic.start << ".." << diagnostic.end << " ("
       << diagnostic.message.size() << " bytes) " << diagnostic.message.substr(0, 80);
}

}  // namespace orvane::server::plugins::bridge

namespace orvane::server::plugins::bridge::testing {

namespace {

std::optional<std::string> test_path_to_uri(std::string_view path) {
  if (path.find("nouri") != std::string_view::npos) return std::nullopt;
  return "file://" + std::string(path);
}

// select('#', ...) counts nil arguments too, so out prints them instead of stopping early. The
// prelude is placed before the body in the same function text, and out reports through ctx, so it
// needs a ctx that has an info method.
constexpr std::string_view kSessionPrelude = R"lua(
local function out(...)
  local parts = {}
  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end
  ctx:info({ start = 0, ['end'] = 0 }, table.concat(parts, ' '))
end
local function try(f, ...)
  local ok, e = pcall(f, ...)
  if ok then return 'ok' end
  return (string.match(tostring(e), '^[^\n]*'))
end
)lua";

}  // namespace

BridgeFile::BridgeFile(std::string_view source) : BridgeFile(source, query::testing::plain_store()) {}

// The snapshot is built from file_, so file_ has to stay declared before snapshot_ in the class:
// members are initialised in declaration order.
BridgeFile::BridgeFile(std::string_view source, engine::analysis::model::StoreRef store)
    : file_(source, std::move(store)),
      snapshot_(std::make_shared<const query::PluginSnapshot>(file_.file(), test_path_to_uri)) {}

std::shared_ptr<PluginRun> BridgeFile::new_run() const {
  return std::make_shared<PluginRun>(PluginRunState{"file:///addon/test.lua", "test.lua", "T1", {}, snapshot_, 0});
}

PluginSession::PluginSession(std::string_view body) : sandbox_(plugins::testing::new_sandbox()) {
  // Without a sandbox run_ref_ stays empty, and both run methods return "no sandbox" before they
  // would use it.
  if (sandbox_ == nullptr) return;
  const std::string text = plugins::testing::plugin_with_run(std::string(kSessionPrelude) + std::string(body));
  LoadOutcome outcome = sandbox_->load_plugin(text, "session.lua");
  if (auto* loaded = std::get_if<Loaded>(&outcome)) {
    run_ref_ = std::move(loaded->run);
  } else {
    ADD_FAILURE() << plugins::testing::load_outcome_text(outcome);
  }
}

RunResult PluginSession::run(const BridgeFile& file) {
  const auto run = file.new_run();
  if (sandbox_ == nullptr) return {"no sandbox"};
  return finish(sandbox_->run(run_ref_, run), *run);
}

RunResult PluginSession::run_with(const BridgeFile& file, const std::function<void(lua_State*, const RunRef&)>& push) {
  const auto run = file.new_run();
  if (sandbox_ == nullptr) return {"no sandbox"};
  return finish(sandbox_->run(run_ref_, [&](lua_State* L) { push(L, run); }), *run);
}

RunResult PluginSession::finish(std::optional<std::string> failure, PluginRun& run) {
  RunResult result;
  result.outcome = failure.value_or("ok");
  // The reports are taken after a failed run as well, so a result can hold both an error text and
  // the diagnostics stored before it.
  auto state = run.take();
  if (!state.ok()) {
    ADD_FAILURE() << state.failure().message;
    return result;
  }
  result.diagnostics = std::move(state->diagnostics);
  result.dropped = state->dropped;
  for (const auto& d : result.diagnostics) result.lines.push_back(d.message);
  return result;
}

}  // namespace orvane::server::plugins::bridge::testing
