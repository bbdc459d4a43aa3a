// PluginDiagnostic: one report a plug-in made during a run, before the caller turns it into a
// diagnostic of the file under the plug-in's code.
#pragma once

#include <cstdint>
#include <string>

namespace orvane::server::plugins::bridge {

inline constexpr std::size_t kMaxReportMessageBytes = 4096;
inline constexpr std::size_t kMaxReportsPerRun = 1000;

struct PluginDiagnostic {
  std::string code;
  // Valid UTF-8, at most kMaxReportMessageBytes bytes.
  std::string message;
  // Byte offsets as the plug-in gave them: not checked against each other or the text.
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  // 1 error, 2 warning, 3 information, 4 hint.
  std::uint32_t severity = 1;
  friend bool operator==(const PluginDiagnostic&, const PluginDiagnostic&) = default;
};

}  // namespace orvane::server::plugins::bridge
