// Locating and loading the stub store.
#include "engine/pre_globals/blob/stub_loader.hpp"

#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/bulk_load.hpp"
#include "platform/duration_text.hpp"
#include "platform/log.hpp"
#include "platform/mapped_file.hpp"
#include "platform/process.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"

namespace orvane::engine::pre_globals::blob {

namespace fs = std::filesystem;
using analysis::model::PreResolvedGlobals;

namespace {

// Finds the stubs folder near the executable and turns its main blob into a store ready for use.
// Loading maps the file, decodes it, validates the scan index, and then completes the store with
// facts derived from that index. The timed variant wraps this, logs the duration and splits the
// result into an index and a shared read-only store. The remaining entry points differ in what
// they do on failure: return the error, substitute an empty store, or end the process.
bool is_folder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool names_enum_table(const analysis::model::TableInfo& table) {
  // The dot is part of the test, so "Enum.Color" qualifies and a table named just "Enum" does not.
  return table.kind == analysis::model::TABLE_NOT_ENUM && table.name && table.name->starts_with("Enum.");
}

}  // namespace

std::optional<fs::path> find_stubs_dir_from(const fs::path& executable) {
  if (!executable.has_parent_path()) return std::nullopt;
  // For "/opt/app/bin/tool" the candidates are "/opt/app/bin/stubs" and then "/opt/app/stubs"; the
  // nearer one wins.
  const fs::path folder = executable.parent_path();
  if (is_folder(folder / "stubs")) return folder / "stubs";
  if (!folder.has_parent_path()) return std::nullopt;
  const fs::path parent = folder.parent_path();
  if (is_folder(parent / "stubs")) return parent / "stubs";
  return std::nullopt;
}

std::optional<fs::path> find_stubs_dir() {
  std::error_code ec;
  // The link target is the real location of the running program, independent of the working
  // directory and of how it was started.
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return find_stubs_dir_from(executable);
}

void complete_loaded_store(PreResolvedGlobals& store, std::span<const annotations::ExternalGlobal> annotated,
                           std::span<const std::string> class_names) {
  // Taken while the store holds stub entries only, so positions below these two marks belong to
  // the stubs.
  store.stub_symbols_end = store.symbols.len();
  store.stub_functions_end = store.functions.len();
  auto& stub_class_names = store.stub_class_names.write();
  // Cleared first, so the set ends up with exactly the names passed in.
  stub_class_names.clear();
  stub_class_names.insert(class_names.begin(), class_names.end());
  // Nothing shares the store yet, so the change lands in its base without copies.
  for (std::uint64_t i = 0; i < store.tables.len(); ++i) {
    // Only tables still marked as not being an enum are changed; a kind set earlier is kept.
    if (names_enum_table(store.tables.get(i))) store.tables.get_mut(i).kind = analysis::model::TABLE_NUMBER_ENUM;
  }
  for (const annotations::ExternalGlobal& global : annotated) {
    // Recorded before the enum test below, so it also applies to globals that don't return an
    // enum. For a repeated name the later entry wins.
    if (global.rare().creates_global) store.creates_global_args.insert_or_assign(global.name, *global.rare().creates_global);
    if (!global.returns_enum) continue;
    if (global.kind.kind() == annotations::GlobalKindIndex::Function) {
      // A function is anchored under its own name, as a path of one part.
      store.anchored_paths.insert({global.name});
    } else if (const auto* method = global.kind.as<annotations::global_kind::Method>()) {
      // A method's path runs from the global through its owners to its name: global "A", owner
      // path "B" and method "c" give "A", "B", "c". Other kinds add no path.
      std::vector<std::string> path{global.name};
      path.insert(path.end(), method->owner_path.begin(), method->owner_path.end());
      path.push_back(method->name);
      store.anchored_paths.insert(std::move(path));
    }
  }
}

// Reads what complete_loaded_store put into the store, so it has to run after it.
annotations::GlobalCreators global_creators_of(const PreResolvedGlobals& store) {
  annotations::GlobalCreators creators;
  for (const auto& [name, position] : store.creates_global_args) creators.emplace(name, position);
  return creators;
}

StubsResult<PrecomputedStubs> load_precomputed_stubs_from(const std::optional<fs::path>& stubs_dir) {
  if (!stubs_dir) return PrecomputedStubsError::not_found("no `stubs/` directory next to the executable", true);
  const fs::path path = *stubs_dir / STUB_BLOB_FILE_NAME;
  std::error_code ec;
  const platform::MappedFile file = platform::MappedFile::open(path, ec);
  // Only a missing file sets the flag to true; a file that exists but can't be opened, for lack of
  // permission say, passes false.
  if (ec) {
    return PrecomputedStubsError::not_found("can't read " + path.string() + ": " + ec.message(),
                                            ec == std::errc::no_such_file_or_directory);
  }
  // The store lives as long as the process. The blob is read through the memory map, and its
  // decompression and decoding run as a bulk load: in a fresh process that spares most of the
  // load's page faults.
  StubsResult<PrecomputedStubs> read =
      platform::run_bulk_load([&] { return read_precomputed_stubs(file.bytes(), path.string()); });
  if (!read.ok()) return read;
  PrecomputedStubs& stubs = read.value();
  // Validation comes before completion because the next step takes the annotated globals and the
  // class names from this index.
  if (std::optional<std::string> fault = validate(stubs.scan_index)) return PrecomputedStubsError::corrupt(*fault);
  complete_loaded_store(stubs.globals, stubs.scan_index.annotated, stub_class_names(stubs.scan_index));
  return read;
}

StubsResult<PrecomputedStubs> load_precomputed_stubs() { return load_precomputed_stubs_from(find_stubs_dir()); }

StubsResult<LoadedStubs> load_stubs_timed_from(const std::optional<fs::path>& stubs_dir) {
  const auto start = std::chrono::steady_clock::now();
  StubsResult<PrecomputedStubs> loaded = load_precomputed_stubs_from(stubs_dir);
  if (!loaded.ok()) return loaded.error();
  PrecomputedStubs& stubs = loaded.value();
  // Logged before the moves below, since the counts are read from the store.
  platform::log_debug(STUB_LOADING_LOG_TARGET, "Loaded precomputed stubs in {} ({} syms, {} funcs, {} tables)",
                      platform::duration_text(std::chrono::steady_clock::now() - start), stubs.globals.symbols.len(),
                      stubs.globals.functions.len(), stubs.globals.tables.len());
  // From here on the store is shared as const, so changes to it have to be made before this step.
  return LoadedStubs{std::move(stubs.scan_index),
                     std::make_shared<const PreResolvedGlobals>(std::move(stubs.globals))};
}

StubsResult<LoadedStubs> load_stubs_timed() { return load_stubs_timed_from(find_stubs_dir()); }

StubsResult<LoadedStubs> load_stubs_or_empty(const std::optional<fs::path>& stubs_dir) {
  StubsResult<LoadedStubs> loaded = load_stubs_timed_from(stubs_dir);
  // Only absent stubs are replaced by an empty store. Other failures, such as a corrupt index, go
  // back to the caller.
  if (loaded.ok() || !loaded.error().is_absent()) return loaded;
  platform::log_warn(STUB_LOADING_LOG_TARGET, "{}", loaded.error().text());
  return LoadedStubs{{}, std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty())};
}

// For callers that can't go on without stubs: here a missing folder is fatal too, unlike in
// load_stubs_or_empty.
PrecomputedStubs load_precomputed_stubs_or_exit() {
  StubsResult<PrecomputedStubs> loaded = load_precomputed_stubs();
  if (loaded.ok()) return std::move(loaded).value();
  platform::log_error(STUB_LOADING_LOG_TARGET, "Fatal: {}", loaded.error().text());
  // There is no value to return on this path, so the function relies on this call not coming back.
  platform::end_process(1);
}

}  // namespace orvane::engine::pre_globals::blob
