// A generated add-on folder on disk and a server state started on it the way start-up does
// (walk, configuration, index build, adoption, first workspace globals), for the index benchmarks.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include <benchmark/benchmark.h>

#include "server/lsp/main_loop/state.hpp"
#include "server/lsp/main_loop/workspace_tables.hpp"
#include "server/lsp/seams/services.hpp"
#include "workspace/stubs/stub_provider.hpp"
#include "support/addon_folder.hpp"
#include "support/packed_stubs_addon.hpp"
#include "workspace/worker_pool.hpp"

namespace orvane::bench {

// Runs the registered benchmarks with the worker pool at eight threads unless the environment
// already sizes it; the pool reads its size once, on first use.
inline int run_benchmarks_on_eight_threads(int argc, char** argv) {
  ::setenv(std::string(workspace::kWorkerThreadsVariable).c_str(), "8", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The folder lives as long as the object; ORVANE_BENCH_INDEX_FILES sets the module count.
struct GeneratedWorkspace {
  std::filesystem::path root;
  AddonFolder folder;

  explicit GeneratedWorkspace(const std::string& tag) {
    root = std::filesystem::temp_directory_path() / ("orvane_bench_" + tag + "_" + std::to_string(::getpid()));
    AddonFolderShape shape;
    shape.modules = module_count_from_env("ORVANE_BENCH_INDEX_FILES", 1000);
    folder = write_addon_folder(root, shape);
  }
  GeneratedWorkspace(const GeneratedWorkspace&) = delete;
  GeneratedWorkspace& operator=(const GeneratedWorkspace&) = delete;
  ~GeneratedWorkspace() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// Walk and configuration: what start-up does before the index build.
inline void collect_and_configure(server::lsp::ServerState& state) {
  state.scan = state.services.indexer->collect_workspace_files(state.roots);
  state.config = state.services.config_loader->load(state.scan, nullptr);
}

// The index build, its adoption and the first workspace globals, as start-up runs them.
inline void index_and_build_globals(server::lsp::ServerState& state) {
  auto index = state.services.indexer->build_workspace_index(
      state.scan, state.config.get(),
      workspace::IndexBuildInputs{&state.stub_index, &state.global_creators, state.open_texts});
  server::lsp::adopt_workspace_index(state, std::move(index));
  state.workspace_globals = state.stub_store;
  state.rebuild_workspace_globals();
}

// The build's packed stubs, as the server loads them, for a benchmark set up with them
// (orvane_use_packed_stubs); without them the store is empty.
inline std::shared_ptr<const workspace::StubProvider> packed_stub_provider() {
  return workspace::make_packed_stub_provider(packed_stubs_dir());
}

// A state with the server's default services, its stub store loaded (through `stubs` when
// given), rooted at `root`.
inline std::unique_ptr<server::lsp::ServerState> fresh_state(
    const std::filesystem::path& root, std::shared_ptr<const workspace::StubProvider> stubs_from = nullptr) {
  auto state = std::make_unique<server::lsp::ServerState>();
  state->services = server::lsp::default_services();
  if (stubs_from) state->services.stubs = std::move(stubs_from);
  state->roots = {root};
  state->primary_root = root;
  state->workspace_folders = {root};
  auto stubs = state->services.stubs ? state->services.stubs->load_stubs() : workspace::empty_loaded_stubs();
  if (!stubs.ok()) throw std::runtime_error(stubs.error().text());
  state->adopt_stubs(std::move(stubs).value());
  return state;
}

// A state after start-up's index steps on `root`.
inline std::unique_ptr<server::lsp::ServerState> start_indexed_state(
    const std::filesystem::path& root, std::shared_ptr<const workspace::StubProvider> stubs_from = nullptr) {
  auto state = fresh_state(root, std::move(stubs_from));
  collect_and_configure(*state);
  index_and_build_globals(*state);
  return state;
}

}  // namespace orvane::bench
