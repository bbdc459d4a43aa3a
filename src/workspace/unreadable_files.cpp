// Reading workspace files for the scan, and the unreadable-file text.
#include "workspace/unreadable_files.hpp"

#include <fmt/format.h>

#include "syntax/source_text.hpp"
#include "workspace/display_path.hpp"

namespace orvane::workspace {

// Reads workspace files for the scan and words the message about those that failed. A read gives
// the text, a missing marker when the error describer returns nothing, or an error text; only the
// last is meant for the user.
WorkspaceFileText read_workspace_file_text(const std::filesystem::path& path) {
  auto source = syntax::read_source_file(path);
  if (source.ok()) return std::move(source).value();
  auto unreadable = syntax::describe_io_error_unless_missing(path, source.error());
  if (!unreadable) return FileMissing{};
  return FileUnreadable{std::move(unreadable->message)};
}

std::optional<std::string> compose_unreadable_message(
    std::span<const std::pair<std::filesystem::path, std::string>> entries,
    std::span<const std::filesystem::path> roots) {
  if (entries.empty()) return std::nullopt;
  if (entries.size() == 1) {
    return "orvane_ls couldn't read " + workspace::display_path_in_workspace(entries[0].first, roots) +
           ", so the workspace is analyzed without it: " + entries[0].second + ".";
  }
  // From two files on, the count comes first and at most three are named. Five entries name three
  // and end with "And 2 more"; three entries get no such tail.
  std::string text = fmt::format("orvane_ls couldn't read {} files, so the workspace is analyzed without them.",
                                 entries.size());
  for (std::size_t i = 0; i < entries.size() && i < 3; ++i) {
    text += fmt::format(" {}: {}.", workspace::display_path_in_workspace(entries[i].first, roots), entries[i].second);
  }
  if (entries.size() >= 4) text += fmt::format(" And {} more: see the log.", entries.size() - 3);
  return text;
}

}  // namespace orvane::workspace
