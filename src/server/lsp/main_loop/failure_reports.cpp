// Queue of internal-error reports shared by every thread that runs guarded work.
#include "server/lsp/main_loop/failure_reports.hpp"

#include <mutex>

#include "platform/log.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {
namespace {

// Collects failure reports under one mutex and later shows them to the user as a single message.
// queue_internal_error logs and appends from whichever thread failed; report_internal_errors
// empties the queue first, so a report is shown once and the notification is sent without the
// lock.
std::mutex g_mutex;
std::vector<InternalErrorReport> g_reports;

constexpr std::string_view LOG_TARGET = "orvane_lsp::lsp::main_loop::isolation";

std::string display(const std::filesystem::path& file, const std::vector<std::filesystem::path>& roots) {
  // The first matching root wins, so with nested roots their order decides how much of the path is
  // shown; a file under none keeps its full path.
  for (const auto& root : roots) {
    if (path_starts_with(file, root)) return file.lexically_relative(root).string();
  }
  return file.string();
}

}  // namespace

void queue_internal_error(InternalErrorReport report) {
  platform::log_error(LOG_TARGET, "{}{}{} failed: {}", report.phase, report.file ? " " : "",
                      report.file ? report.file->string() : std::string(), report.message);
  std::lock_guard lock(g_mutex);
  g_reports.push_back(std::move(report));
}

std::vector<InternalErrorReport> take_internal_errors() {
  std::lock_guard lock(g_mutex);
  return std::exchange(g_reports, {});
}

void report_internal_errors(const Connection& connection, const std::vector<std::filesystem::path>& roots) {
  auto reports = take_internal_errors();
  if (reports.empty()) return;
  std::string text = "orvane_ls hit an internal error while ";
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (i > 0) text += "; ";
    // Phase "index" with file a.lua, then phase "check" without one, reads "index a.lua; check a
    // file".
    text += reports[i].phase + " " + (reports[i].file ? display(*reports[i].file, roots) : "a file");
  }
  text += ". See the language server's log.";
  connection.notify("window/showMessage", {{"type", 1}, {"message", text}});
}

}  // namespace orvane::server::lsp
