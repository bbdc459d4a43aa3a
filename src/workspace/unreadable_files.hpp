// Files the workspace scan could not read: the per-file read step that finds them and the
// text that tells the user about them.
//
// Usage: the scan runs read_workspace_file / read_step on the pool and puts every
// Unreadable result into the state's unreadable map; the server reports the map once per turn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orvane::workspace {

using UnreadableMap = std::map<std::filesystem::path, std::string>;

// A file as the workspace scan lists it.
struct WorkspaceFileRecord {
  std::filesystem::path path;
  std::uint8_t flag = 0;
};

struct FileMissing {};
struct FileUnreadable {
  std::string error;
};
// The text of a workspace file; a file that no longer exists is FileMissing, any other
// failure (permissions, UTF-16, not a regular file) FileUnreadable with its display text.
using WorkspaceFileText = std::variant<std::string, FileMissing, FileUnreadable>;
WorkspaceFileText read_workspace_file_text(const std::filesystem::path& path);

// What one per-file read step gives the scan.
template <class R>
struct ReadStepResult {
  enum class Kind { Skipped, Unreadable, Scanned };
  Kind kind = Kind::Skipped;
  std::string error;  // Unreadable
  WorkspaceFileRecord file;
  std::optional<R> scan;  // Scanned
};

// Reads the file (from `open_text` when the editor has it open) and runs `scan(path, text)`,
// which returns an optional result (nothing: the file is skipped).
template <class Scan>
auto read_step(const WorkspaceFileRecord& file, const std::string* open_text, Scan&& scan) {
  using Opt = std::invoke_result_t<Scan&, const std::filesystem::path&, std::string_view>;
  using R = typename Opt::value_type;
  ReadStepResult<R> out;
  out.file = file;
  std::string owned;
  std::string_view text;
  if (open_text) {
    text = *open_text;
  } else {
    auto read = read_workspace_file_text(file.path);
    if (std::holds_alternative<FileMissing>(read)) return out;
    if (auto* bad = std::get_if<FileUnreadable>(&read)) {
      out.kind = ReadStepResult<R>::Kind::Unreadable;
      out.error = std::move(bad->error);
      return out;
    }
    owned = std::move(std::get<std::string>(read));
    text = owned;
  }
  Opt result = scan(file.path, text);
  if (!result) return out;
  out.kind = ReadStepResult<R>::Kind::Scanned;
  out.scan = std::move(*result);
  return out;
}

// The window text for the newly unreadable entries (sorted by path, then error), or
// nothing. Does not touch the maps.
std::optional<std::string> compose_unreadable_message(
    std::span<const std::pair<std::filesystem::path, std::string>> entries,
    std::span<const std::filesystem::path> roots);

}  // namespace orvane::workspace
