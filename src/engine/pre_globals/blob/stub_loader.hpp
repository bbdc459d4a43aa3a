// Locating and loading the stub store: the `stubs` folder next to the executable,
// the main stub blob read and decoded, and the store completed with the in-memory
// fields the blob does not carry. The store is loaded once per process and only
// shared afterwards.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/pre_globals/blob/precomputed_stubs.hpp"
#include "engine/pre_globals/blob/stub_blob_error.hpp"

namespace orvane::engine::pre_globals::blob {

// The target of the log records of stub loading and of the stub files on disk.
inline constexpr std::string_view STUB_LOADING_LOG_TARGET = "orvane_lsp::lsp::main_loop::stub_loading";

// `stubs` beside the running executable, else in its folder's parent; a plain file
// of that name does not count.
std::optional<std::filesystem::path> find_stubs_dir();
std::optional<std::filesystem::path> find_stubs_dir_from(const std::filesystem::path& executable);

// Reads `precomputed.bin.zst` in the stubs folder next to the executable, checks the
// scan index and completes the store.
StubsResult<PrecomputedStubs> load_precomputed_stubs();
// The same from a given stubs folder (none: there is none).
StubsResult<PrecomputedStubs> load_precomputed_stubs_from(const std::optional<std::filesystem::path>& stubs_dir);

// The store's in-memory fields from the loaded store and its scan index, before the
// store is shared: the stub symbol and function counts, the stub class names, the
// `Enum.` tables as number enumerations, `creates_global_args` (the last `creates_global`
// of a name wins) and `anchored_paths` (function and method globals flagged `returns_enum`).
void complete_loaded_store(analysis::model::PreResolvedGlobals& store,
                           std::span<const annotations::ExternalGlobal> annotated,
                           std::span<const std::string> class_names);

// The creator functions the loaded store knows: name to the argument that names the global a
// call creates. The scans of the server and of the commands take them from here.
annotations::GlobalCreators global_creators_of(const analysis::model::PreResolvedGlobals& store);

struct LoadedStubs {
  StubScanIndex scan_index;
  std::shared_ptr<const analysis::model::PreResolvedGlobals> globals;
};

// The body of the language server's stub-loading thread: loads, logs the time at
// debug level and shares the store. The error is returned, never acted on here.
StubsResult<LoadedStubs> load_stubs_timed();
StubsResult<LoadedStubs> load_stubs_timed_from(const std::optional<std::filesystem::path>& stubs_dir);

// What the server and `check` run on: the stubs of `stubs_dir`, or, when there is no stubs
// folder or no blob in it, a warning and the empty store (blobs are built, not shipped). A
// blob that is present but unusable stays an error for the caller to end the run with.
StubsResult<LoadedStubs> load_stubs_or_empty(const std::optional<std::filesystem::path>& stubs_dir);

// For the calling thread of a command: the stubs, or "Fatal: " and the error logged
// and the process ended with status 1.
PrecomputedStubs load_precomputed_stubs_or_exit();

}  // namespace orvane::engine::pre_globals::blob
