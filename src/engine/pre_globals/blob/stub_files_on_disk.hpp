// The stub files on disk for the editor: a version folder "49" under
// `ORVANE_LS_STUB_DIR` (when set and not empty) or under this user's private
// `orvane-ls-stubs-<uid>` in the temporary folder, marked so that a later version
// can recognise and remove it. Files are written one at a time when a location
// needs one, or all at start-up when the user names the folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "platform/result.hpp"

namespace orvane::engine::pre_globals::blob {

inline constexpr const char* STUB_DIR_ENV = "ORVANE_LS_STUB_DIR";

// The temporary folder's `orvane-ls-stubs-<uid>`.
std::filesystem::path default_stub_root();
// The version folder under the root in use; reads the environment, touches nothing.
std::filesystem::path stub_materialize_dir();

// Makes sure the marker file exists in `version_dir`.
platform::Result<void> write_stub_dir_marker(const std::filesystem::path& version_dir);
// Makes sure the stub file `stub_path` exists under `version_dir` with `text`; the path written.
platform::Result<std::filesystem::path> materialize_stub_file(const std::filesystem::path& version_dir,
                                                              std::string_view stub_path, std::string_view text);

// The body of the detached stub-writing thread: loads STUB_FILE_CONTENTS, and only
// with `ORVANE_LS_STUB_DIR` set removes older version folders and writes every file.
void materialize_stub_files();

struct MaterializedCount {
  std::size_t entries = 0;
  std::size_t failed = 0;
};
// The marker, then every file of `contents`, into `version_dir`; a marker that cannot
// be written stops it after a warning.
MaterializedCount write_stub_files(const std::filesystem::path& version_dir, const StubFileContents& contents);

// Removes the folders of `root` named by a version below ours that carry a marker,
// or that hold nothing but files the current stub set also has.
void remove_older_stub_versions(const std::filesystem::path& root, const StubFileContents& contents);

}  // namespace orvane::engine::pre_globals::blob
