// The unreadable-file report.
#include "server/lsp/unreadable_files.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/log.hpp"
#include "server/lsp/failure_reports.hpp"
#include "workspace/display_path.hpp"

namespace orvane::server::lsp {

namespace {
constexpr std::string_view kUnreadableTarget = "orvane_lsp::lsp::main_loop::unreadable";
}  // namespace

void report_unreadable_files(const platform::Sender<Message>& client, const workspace::UnreadableMap& unreadable,
                             workspace::UnreadableMap& reported, std::span<const std::filesystem::path> roots) {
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
  if (auto text = workspace::compose_unreadable_message(fresh, roots)) client.send(show_message(2, std::move(*text)));
  for (auto& entry : fresh) reported.insert(std::move(entry));
}

}  // namespace orvane::server::lsp
