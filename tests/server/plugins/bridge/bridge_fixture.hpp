// Test helpers: an analysed snippet with a shared snapshot, and a plug-in session that runs a
// run(ctx) body over it through the real interpreter, with the run's reports taken afterwards.
#pragma once

#include <lua.hpp>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/plugins/bridge/handles.hpp"
#include "server/plugins/bridge/plugin_run.hpp"
#include "server/plugins/query/query_file.hpp"
#include "server/plugins/sandbox/sandbox.hpp"

namespace orvane::server::plugins::bridge {

// Readable failures: code, severity, start..end and the first 80 bytes of the message.
void PrintTo(const PluginDiagnostic& diagnostic, std::ostream* out);

}  // namespace orvane::server::plugins::bridge

namespace orvane::server::plugins::bridge::testing {

// A snippet's analysis and a snapshot of it whose paths become "file://" URIs (a path holding
// "nouri" does not convert).
class BridgeFile {
 public:
  explicit BridgeFile(std::string_view source);
  BridgeFile(std::string_view source, engine::analysis::model::StoreRef store);

  const query::testing::QueryFile& query_file() const { return file_; }
  SnapshotRef snapshot() const { return snapshot_; }
  // A fresh run: uri "file:///addon/test.lua", file name "test.lua", code "T1".
  std::shared_ptr<PluginRun> new_run() const;

 private:
  query::testing::QueryFile file_;
  SnapshotRef snapshot_;
};

struct RunResult {
  // "ok" or the failure text.
  std::string outcome;
  std::vector<PluginDiagnostic> diagnostics;
  std::uint64_t dropped = 0;
  // The messages of the reports, in order.
  std::vector<std::string> lines;
};

// One loaded plug-in whose run executes `body` with these locals in scope:
//   out(...)      reports its arguments' tostring texts joined by spaces (info, range 0..0);
//   try(f, ...)   "ok", or the first line of the error f raised.
class PluginSession {
 public:
  explicit PluginSession(std::string_view body);
  // Runs over a new run of `file`, then ends the run as the runner does.
  RunResult run(const BridgeFile& file);
  // As run, with run's argument pushed by `push` (given the run) instead of the context.
  RunResult run_with(const BridgeFile& file, const std::function<void(lua_State*, const RunRef&)>& push);
  Sandbox& sandbox() { return *sandbox_; }

 private:
  RunResult finish(std::optional<std::string> failure, PluginRun& run);
  std::unique_ptr<Sandbox> sandbox_;
  LuaRef run_ref_;
};

}  // namespace orvane::server::plugins::bridge::testing
