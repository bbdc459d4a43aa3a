// The internal-error queue and its log line.
#include "workspace/failure_isolation.hpp"

#include <mutex>

#include "platform/log.hpp"
#include "workspace/display_path.hpp"

namespace orvane::workspace {

namespace {

// Turns a failed unit of work into a log line and a queued report, which the server later collects
// in a batch. Any thread may record a failure, so the one process-wide queue is touched only under
// its mutex.
constexpr std::string_view kIsolationTarget = "orvane_lsp::lsp::main_loop::isolation";

struct ErrorQueue {
  std::mutex mutex;
  std::vector<InternalErrorReport> reports;
};

ErrorQueue& error_queue() {
  static ErrorQueue* queue = new ErrorQueue();  // leaked: pool workers may fail during exit
  return *queue;
}

}  // namespace

std::string describe_isolation_phase(const IsolationPhase& phase, std::optional<std::string_view> file) {
  const std::string f = file ? std::string(*file) : std::string("a file");
  const std::string for_file = file ? " for " + std::string(*file) : std::string();
  switch (phase.tag) {
    case IsolationPhase::Tag::Analyzing:
      return "analyzing " + f;
    case IsolationPhase::Tag::BuildingDiagnostics:
      return "building the diagnostics of " + f;
    case IsolationPhase::Tag::ScanningDeclarations:
      return "scanning the declarations of " + f;
    case IsolationPhase::Tag::ApplyingEdit:
      return "applying an edit to " + f;
    case IsolationPhase::Tag::RebuildingIndex:
      return "rebuilding the cross-file index";
    case IsolationPhase::Tag::Answering:
      return "answering " + phase.text + for_file;
    case IsolationPhase::Tag::Other:
      return phase.text + for_file;
  }
  // Reached only when the tag holds a value outside the enumerators.
  return phase.text;
}

void record_isolated_failure(IsolationPhase phase, const std::optional<std::filesystem::path>& file,
                             std::string message) {
  // The check comes first so that the texts are built only when the line will be written.
  if (platform::log_enabled(platform::LogLevel::Error, kIsolationTarget)) {
    std::optional<std::string> shown;
    if (file) shown = display_path(*file);
    platform::log_error(kIsolationTarget, "Internal error {}: {}", describe_isolation_phase(phase, shown), message);
  }
  auto& q = error_queue();
  std::lock_guard lock(q.mutex);
  // When full, the queue keeps its older reports and drops the new one, which by then has had its
  // chance to be logged.
  if (q.reports.size() >= kMaxQueuedInternalErrors) return;
  // Phase and message are moved only here, because the log line above still reads them.
  q.reports.push_back(InternalErrorReport{std::move(phase), std::move(message), file});
}

std::vector<InternalErrorReport> take_internal_errors() {
  auto& q = error_queue();
  std::lock_guard lock(q.mutex);
  // Swapping under the lock puts a report recorded at the same moment either in this batch or in
  // the next, never in both.
  return std::exchange(q.reports, {});
}

}  // namespace orvane::workspace
