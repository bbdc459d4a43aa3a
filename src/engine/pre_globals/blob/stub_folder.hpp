// Writing into the version folder of the stub files without ever leaving it: keys
// are checked before any file is touched, every folder below the root is created
// and entered one component at a time without following links, and files are
// written beside their target and renamed over it, never opened through a link.
// The default root in the shared temporary folder is used only when it is a real
// folder owned by this user with no access for anyone else.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::engine::pre_globals::blob {

// The marker file of a version folder, which lets a later version recognise and remove it.
inline constexpr std::string_view STUB_DIR_MARKER_NAME = ".orvane-ls-stubs";
inline constexpr std::string_view STUB_DIR_MARKER_TEXT =
    "Stub files written by orvane_ls; it deletes this directory once a newer version replaces it.\n";
static_assert(STUB_DIR_MARKER_TEXT.size() == 93);

// Nothing, when `key` is a relative path of non-empty components, none of them
// "." or "..", with no drive prefix and no NUL byte; else "invalid stub path: " and the key.
std::optional<std::string> stub_key_problem(std::string_view key);

class StubFolder {
 public:
  // Opens (creating what is missing) the version folder `version_dir`; a private
  // root (the default one) is checked before anything is created under it.
  static platform::Result<StubFolder> open(const std::filesystem::path& version_dir, bool private_root);

  StubFolder(StubFolder&& other) noexcept;
  StubFolder& operator=(StubFolder&& other) noexcept;
  StubFolder(const StubFolder&) = delete;
  StubFolder& operator=(const StubFolder&) = delete;
  ~StubFolder();

  const std::filesystem::path& path() const noexcept { return path_; }

  // Makes sure a regular file `name` directly inside exists; written when missing.
  platform::Result<void> ensure_file(std::string_view name, std::string_view text);
  // Makes sure the stub file `key` holds `text`: an existing regular file of the
  // right size counts as written; else the marker first, then the file.
  platform::Result<std::filesystem::path> write_stub(std::string_view key, std::string_view text);

 private:
  StubFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}

  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace orvane::engine::pre_globals::blob
