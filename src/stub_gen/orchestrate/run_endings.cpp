// The two failing endings of a regeneration.
#include "stub_gen/orchestrate/run_endings.hpp"

#include <cstdio>
#include <string>

#include "platform/log.hpp"
#include "platform/process.hpp"
#include "stub_gen/override_scan.hpp"

namespace orvane::stub_gen {

// Background downloads may still be logging: the ending line must stay the last one.
void fatal_stop(std::string_view line) {
  platform::log_last_record(platform::LogLevel::Error, STUB_GEN_ORCHESTRATE_LOG_TARGET, line);
  platform::end_process(FATAL_STOP_STATUS);
}

void internal_error(std::string_view message) {
  platform::seal_log();
  const std::string text = "Error: " + std::string(message) + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  platform::end_process(INTERNAL_ERROR_STATUS);
}

}  // namespace orvane::stub_gen
