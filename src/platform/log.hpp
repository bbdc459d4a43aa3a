// Logging facade: leveled records with a target (a module path such as
// "orvane_lsp::lsp::main_loop::scan"), written to standard error.
#pragma once

#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

enum class LogLevel : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

std::string_view log_level_name(LogLevel level);  // "ERROR", "WARN", ...
std::optional<LogLevel> parse_log_level(std::string_view text);  // ASCII case-insensitive

// Which records pass: a default level plus per-target levels. The text form is
// "level" or "target=level" (or a bare target, meaning trace) separated by
// commas; the longest target that is a module-path prefix of a record's target
// decides. Without a bare level the default is "error" when target directives
// are given and "info" otherwise; unknown pieces are ignored.
class LogFilter {
 public:
  LogFilter() = default;
  static LogFilter parse(std::string_view filter_text);

  bool enabled(LogLevel level, std::string_view target) const;
  LogLevel level_for(std::string_view target) const;
  // The most verbose level any directive allows.
  LogLevel max_level() const;

 private:
  struct Directive {
    std::string target;
    LogLevel level;
  };
  LogLevel default_level_ = LogLevel::Info;
  std::vector<Directive> directives_;  // longest target first
};

enum class LogColor { Auto, Always, Never };

// "always" and "never" force colour; anything else (or nothing) is automatic.
LogColor parse_log_color(const char* value);

// One record as written: "[LEVEL target] message\n", the level coloured when asked.
std::string format_log_record(LogLevel level, std::string_view target, std::string_view message, bool color);

struct LoggerConfig {
  LogFilter filter;
  LogColor color = LogColor::Auto;
  std::FILE* sink = stderr;
};

// Installs the process logger; only the first call has an effect (returns true).
// Before installation records go to standard error under the default filter "info".
bool install_logger(LoggerConfig config);

// For a process about to end while other threads may still log: writes `message` as the
// last record (when the filter lets it through) and drops every record after it, so the
// ending line stays last.
void log_last_record(LogLevel level, std::string_view target, std::string_view message);
// Drops every record from now on.
void seal_log();

namespace log_detail {
extern std::atomic<std::uint8_t> g_max_level;
bool enabled_slow(LogLevel level, std::string_view target);
void write(LogLevel level, std::string_view target, fmt::string_view format, fmt::format_args args);
}  // namespace log_detail

inline bool log_enabled(LogLevel level, std::string_view target) {
  if (static_cast<std::uint8_t>(level) > log_detail::g_max_level.load(std::memory_order_relaxed)) return false;
  return log_detail::enabled_slow(level, target);
}

template <class... Args>
void log_at(LogLevel level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (log_enabled(level, target)) {
    log_detail::write(level, target, fmt::string_view(format), fmt::make_format_args(args...));
  }
}

template <class... Args>
void log_error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Error, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void log_warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void log_info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void log_debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void log_trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  log_at(LogLevel::Trace, target, format, std::forward<Args>(args)...);
}

}  // namespace orvane::platform
