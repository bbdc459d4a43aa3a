// The stub files on disk for the editor.
#include "engine/pre_globals/blob/stub_files_on_disk.hpp"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "engine/pre_globals/blob/stub_folder.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/log.hpp"
#include "platform/utf8.hpp"

namespace orvane::engine::pre_globals::blob {

namespace fs = std::filesystem;

namespace {

// Writes the stub texts as real files under a version folder and clears out folders left by lower
// versions. The root comes from the environment or falls back to a per-user temporary folder, and
// the version number is appended to it. Every write goes through a StubFolder, which does the path
// and link checks, while the clean-up works on plain paths and therefore tests each candidate
// itself. The start-up path loads the table, removes old folders, then writes the marker and all
// entries.
const char* configured_root() {
  const char* value = std::getenv(STUB_DIR_ENV);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// The version folder of the default root lives in a folder everyone can write to.
bool is_default_root(const fs::path& version_dir) { return version_dir.parent_path() == default_stub_root(); }

// Whether the strict ownership check applies depends on the path, not on the environment, so a
// configured root equal to the default one is checked too.
platform::Result<StubFolder> open_version_folder(const fs::path& version_dir) {
  return StubFolder::open(version_dir, is_default_root(version_dir));
}

// A name that is the canonical decimal text of a version below ours.
bool names_older_version(const std::string& name) {
  std::uint32_t number = 0;
  const char* end = name.data() + name.size();
  const auto [stop, error] = std::from_chars(name.data(), end, number);
  // "48" passes. "048" parses to 48 but fails the round trip, "48x" stops early, "49" is not below
  // ours, and an empty or overflowing name gives an error.
  return error == std::errc() && stop == end && std::to_string(number) == name && number < STUB_BLOB_VERSION;
}

bool is_real_folder(const fs::path& path) {
  std::error_code ec;
  // The status of the path itself is taken, so a link to a folder is not a folder here, and
  // neither is a path that can't be read.
  return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

// True when the folder holds at least one file and only files the stub set has,
// with no links, no unreadable folders and no more folders than the set could need.
bool holds_only_stub_files(const fs::path& folder, const StubFileContents& contents) {
  // The starting folder counts as well: with 3 known files the walk gives up at the fifth folder.
  const std::size_t folder_limit = contents.size() + 1;
  std::vector<fs::path> pending{folder};
  std::size_t folders = 0;
  bool found_file = false;
  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    if (++folders > folder_limit) return false;
    std::error_code ec;
    fs::directory_iterator it(current, ec);
    if (ec) return false;
    for (const fs::directory_entry& entry : it) {
      // Links are reported as links and so fail the regular-file test below; following them could
      // lead the walk out of the folder.
      const fs::file_type type = entry.symlink_status(ec).type();
      if (ec) return false;
      if (type == fs::file_type::directory) {
        pending.push_back(entry.path());
        continue;
      }
      if (type != fs::file_type::regular) return false;
      // Table keys are relative to the version folder, so "<root>/48/a/b" is looked up as "a/b".
      std::string relative = entry.path().lexically_relative(folder).generic_string();
      for (char& c : relative) {
        if (c == '\\') c = '/';
      }
      if (!platform::is_valid_utf8(relative) || contents.get(relative) == nullptr) return false;
      found_file = true;
    }
  }
  // A tree without files proves nothing about who made it, so it doesn't qualify.
  return found_file;
}

}  // namespace

fs::path default_stub_root() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  return base / ("orvane-ls-stubs-" + std::to_string(::geteuid()));
}

fs::path stub_materialize_dir() {
  const char* configured = configured_root();
  const fs::path root = configured != nullptr ? fs::path(configured) : default_stub_root();
  // With the variable set to "/x" this gives "/x/49".
  return root / std::to_string(STUB_BLOB_VERSION);
}

platform::Result<void> write_stub_dir_marker(const fs::path& version_dir) {
  auto folder = open_version_folder(version_dir);
  if (!folder.ok()) return folder.failure();
  return folder.value().ensure_file(STUB_DIR_MARKER_NAME, STUB_DIR_MARKER_TEXT);
}

platform::Result<fs::path> materialize_stub_file(const fs::path& version_dir, std::string_view stub_path,
                                                 std::string_view text) {
  // Checked before the folder is opened, so a bad key creates nothing on disk.
  if (std::optional<std::string> problem = stub_key_problem(stub_path)) return platform::Failure{*problem};
  auto folder = open_version_folder(version_dir);
  if (!folder.ok()) return folder.failure();
  return folder.value().write_stub(stub_path, text);
}

void remove_older_stub_versions(const fs::path& root, const StubFileContents& contents) {
  std::error_code ec;
  fs::directory_iterator it(root, ec);
  // A root that is missing or can't be listed simply has nothing to remove.
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (!platform::is_valid_utf8(name) || !names_older_version(name) || !is_real_folder(entry.path())) continue;
    const bool marked =
        fs::symlink_status(entry.path() / STUB_DIR_MARKER_NAME, ec).type() == fs::file_type::regular;
    // The marker alone is enough; the slower walk through the folder runs only for unmarked ones.
    if (!marked && !holds_only_stub_files(entry.path(), contents)) continue;
    platform::log_info(STUB_LOADING_LOG_TARGET, "Removing the stub files of an older version: {}",
                       entry.path().string());
    // A failed removal is not reported and the loop goes on to the next folder.
    fs::remove_all(entry.path(), ec);
  }
}

MaterializedCount write_stub_files(const fs::path& version_dir, const StubFileContents& contents) {
  MaterializedCount count;
  auto folder = open_version_folder(version_dir);
  platform::Result<void> marker = folder.ok() ? folder.value().ensure_file(STUB_DIR_MARKER_NAME, STUB_DIR_MARKER_TEXT)
                                              : platform::Result<void>(folder.failure());
  if (!marker.ok()) {
    platform::log_warn(STUB_LOADING_LOG_TARGET, "Can't write the stub files to {}: {}", version_dir.string(),
                       marker.failure().message);
    // Both counts are still zero here, since no entry was tried.
    return count;
  }
  // Working on a copy keeps the table's lock free during the disk writes.
  const auto entries = contents.entries();
  count.entries = entries.size();
  for (const auto& [path, text] : entries) {
    // One failing file is counted and the rest are still written.
    if (!folder.value().write_stub(path, *text).ok()) ++count.failed;
  }
  platform::log_debug(STUB_LOADING_LOG_TARGET, "Materialized {} stub file(s) to {} ({} failed)", count.entries,
                      version_dir.string(), count.failed);
  return count;
}

void materialize_stub_files() {
  // Comes before the environment check on purpose of order: the table gets loaded even when no
  // folder is configured and nothing is written.
  const StubFileContents& contents = STUB_FILE_CONTENTS.table();
  if (configured_root() == nullptr) return;
  const fs::path version_dir = stub_materialize_dir();
  // Only siblings of our version folder are considered, and they go before the new files are
  // written.
  if (version_dir.has_parent_path()) remove_older_stub_versions(version_dir.parent_path(), contents);
  write_stub_files(version_dir, contents);
}

}  // namespace orvane::engine::pre_globals::blob
