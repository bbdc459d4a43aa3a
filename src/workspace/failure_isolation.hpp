// Failure isolation: units of work run under `run_isolated`; a failure is logged, queued as
// an InternalErrorReport and turned into "no result". The server shows the queue to the user
// once per main-loop turn.
//
// Usage: auto r = run_isolated(IsolationPhase::answering(method), file, [&] { ... });
//        if (!r) { /* the unit failed; the report is already queued */ }
// A void work gives a bool (true: it completed).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/guard.hpp"

namespace orvane::workspace {

struct IsolationPhase {
  enum class Tag : std::uint8_t {
    Analyzing = 0,
    BuildingDiagnostics = 1,
    ScanningDeclarations = 2,
    ApplyingEdit = 3,
    RebuildingIndex = 4,
    Answering = 5,
    Other = 6,
  };
  Tag tag = Tag::Other;
  std::string text;  // the method (Answering) or the activity (Other); empty otherwise

  static IsolationPhase analyzing() { return {Tag::Analyzing, {}}; }
  static IsolationPhase building_diagnostics() { return {Tag::BuildingDiagnostics, {}}; }
  static IsolationPhase scanning_declarations() { return {Tag::ScanningDeclarations, {}}; }
  static IsolationPhase applying_edit() { return {Tag::ApplyingEdit, {}}; }
  static IsolationPhase rebuilding_index() { return {Tag::RebuildingIndex, {}}; }
  static IsolationPhase answering(std::string method) { return {Tag::Answering, std::move(method)}; }
  static IsolationPhase other(std::string activity) { return {Tag::Other, std::move(activity)}; }

  bool operator==(const IsolationPhase& o) const {
    return tag == o.tag && ((tag != Tag::Answering && tag != Tag::Other) || text == o.text);
  }
  bool operator<(const IsolationPhase& o) const {
    if (tag != o.tag) return tag < o.tag;
    if (tag != Tag::Answering && tag != Tag::Other) return false;
    return text < o.text;
  }
};

// The phase text, e.g. "analyzing " + file, "answering " + method + " for " + file.
// Without a file: "a file" for the per-file phases, nothing for Answering and Other.
std::string describe_isolation_phase(const IsolationPhase& phase, std::optional<std::string_view> file);

struct InternalErrorReport {
  IsolationPhase phase;
  std::string message;
  std::optional<std::filesystem::path> file;
};

inline constexpr std::size_t kMaxQueuedInternalErrors = 64;

// Logs the failure and queues its report (dropped when 64 are already waiting).
void record_isolated_failure(IsolationPhase phase, const std::optional<std::filesystem::path>& file,
                             std::string message);

// Takes every queued report (oldest first), leaving the queue empty.
std::vector<InternalErrorReport> take_internal_errors();

template <class F>
auto run_isolated(IsolationPhase phase, const std::optional<std::filesystem::path>& file, F&& work) {
  using T = std::invoke_result_t<F&&>;
  auto result = platform::run_guarded("isolated unit", std::forward<F>(work));
  if constexpr (std::is_void_v<T>) {
    if (result.ok()) return true;
    record_isolated_failure(std::move(phase), file, result.failure().message);
    return false;
  } else {
    if (result.ok()) return std::optional<T>(std::move(result).value());
    record_isolated_failure(std::move(phase), file, result.failure().message);
    return std::optional<T>();
  }
}

}  // namespace orvane::workspace
