// Reading workspace files for the scan, and the unreadable-file report.
#include "server/lsp/unreadable_files.hpp"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "platform/log.hpp"
#include "server/lsp/failure_reports.hpp"
#include "syntax/source_text.hpp"
#include "workspace/display_path.hpp"

namespace orvane::server::lsp {

namespace {
constexpr std::string_view kUnreadableTarget = "orvane_lsp::lsp::main_loop::unreadable";
}  // namespace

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
  std::string text = fmt::format("orvane_ls couldn't read {} files, so the workspace is analyzed without them.",
                                 entries.size());
  for (std::size_t i = 0; i < entries.size() && i < 3; ++i) {
    text += fmt::format(" {}: {}.", workspace::display_path_in_workspace(entries[i].first, roots), entries[i].second);
  }
  if (entries.size() >= 4) text += fmt::format(" And {} more: see the log.", entries.size() - 3);
  return text;
}

void report_unreadable_files(const platform::Sender<Message>& client, const UnreadableMap& unreadable,
                             UnreadableMap& reported, std::span<const std::filesystem::path> roots) {
  std::erase_if(reported, [&](const auto& entry) {
    auto it = unreadable.find(entry.first);
    return it == unreadable.end() || it->second != entry.second;
  });
  std::vector<std::pair<std::filesystem::path, std::string>> fresh;
  for (const auto& [path, error] : unreadable) {
    if (!reported.count(path)) fresh.emplace_back(path, error);
  }
  if (fresh.empty()) return;
  // Map order is already path order; ties cannot occur in a map, but keep the rule explicit.
  std::stable_sort(fresh.begin(), fresh.end());
  for (const auto& [path, error] : fresh) {
    platform::log_warn(kUnreadableTarget, "Couldn't read {}, so the workspace is analyzed without it: {}", workspace::display_path(path),
                       error);
  }
  if (auto text = compose_unreadable_message(fresh, roots)) client.send(show_message(2, std::move(*text)));
  for (auto& entry : fresh) reported.insert(std::move(entry));
}

}  // namespace orvane::server::lsp
