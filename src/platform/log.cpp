// The process logger behind the logging facade.
#include "platform/log.hpp"

#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace orvane::platform {

namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// `prefix` names `target` or one of its enclosing modules.
bool is_module_prefix(std::string_view prefix, std::string_view target) {
  // The text after the prefix must be empty or start with "::", so "a::b" covers "a::b" and
  // "a::b::c" but not "a::bc".
  if (target.size() < prefix.size() || target.compare(0, prefix.size(), prefix) != 0) return false;
  return target.size() == prefix.size() || target.substr(prefix.size(), 2) == "::";
}

// filter, color and sink are set before the logger is shared and stay unchanged afterwards, so
// they are read without the mutex. The mutex covers `sealed` and the writes to the sink.
struct Logger {
  LogFilter filter;
  bool color = false;
  std::FILE* sink = stderr;
  std::mutex mutex;
  bool sealed = false;  // under `mutex`
};

Logger* default_logger() {
  // Never destroyed: records may still arrive while the process ends.
  static Logger* logger = [] {
    auto* l = new Logger();
    l->filter = LogFilter::parse("info");
    return l;
  }();
  return logger;
}

// Null until install_logger publishes a filled Logger. The release store there pairs with the
// acquire load in current_logger, so a thread that sees the pointer also sees the fields behind
// it.
std::atomic<Logger*> g_logger{nullptr};

Logger& current_logger() {
  Logger* l = g_logger.load(std::memory_order_acquire);
  return l ? *l : *default_logger();
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Trace: return "TRACE";
    case LogLevel::Off: break;
  }
  return "OFF";
}

std::optional<LogLevel> parse_log_level(std::string_view text) {
  std::string lower;
  for (char c : trim_ascii(text)) lower.push_back(ascii_lower(c));
  if (lower == "off") return LogLevel::Off;
  if (lower == "error") return LogLevel::Error;
  if (lower == "warn" || lower == "warning") return LogLevel::Warn;
  if (lower == "info") return LogLevel::Info;
  if (lower == "debug") return LogLevel::Debug;
  if (lower == "trace") return LogLevel::Trace;
  return std::nullopt;
}

LogFilter LogFilter::parse(std::string_view filter_text) {
  LogFilter f;
  std::optional<LogLevel> bare;
  std::size_t start = 0;
  // The last piece sets start to size + 1, which ends the loop. Empty text makes one pass with an
  // empty piece and so yields the Info default.
  while (start <= filter_text.size()) {
    std::size_t comma = filter_text.find(',', start);
    if (comma == std::string_view::npos) comma = filter_text.size();
    const std::string_view piece = trim_ascii(filter_text.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      // A level name is tried first, so "debug" sets the default and cannot serve as a bare
      // target. Of several bare levels the last one counts.
      if (auto level = parse_log_level(piece)) {
        bare = level;
      } else {
        f.directives_.push_back({std::string(piece), LogLevel::Trace});
      }
      continue;
    }
    const std::string_view target = trim_ascii(piece.substr(0, eq));
    const auto level = parse_log_level(piece.substr(eq + 1));
    // "a=" and "a=loud" are dropped here, because neither has a level that parse_log_level knows.
    if (target.empty() || !level) continue;
    f.directives_.push_back({std::string(target), *level});
  }
  f.default_level_ = bare ? *bare : (f.directives_.empty() ? LogLevel::Info : LogLevel::Error);
  // Among equal targets the later directive wins; then longest first.
  std::vector<Directive> unique;
  // Walking backwards meets the latest directive of each target first, and earlier ones are then
  // skipped: "a=info,a=debug" keeps only a=debug.
  for (auto it = f.directives_.rbegin(); it != f.directives_.rend(); ++it) {
    if (std::none_of(unique.begin(), unique.end(), [&](const Directive& d) { return d.target == it->target; })) {
      unique.push_back(*it);
    }
  }
  // level_for returns at the first match, so it relies on this order: "a::b" has to stand before
  // "a" to decide for "a::b::c".
  std::stable_sort(unique.begin(), unique.end(),
                   [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  f.directives_ = std::move(unique);
  return f;
}

LogLevel LogFilter::level_for(std::string_view target) const {
  for (const Directive& d : directives_) {
    if (is_module_prefix(d.target, target)) return d.level;
  }
  return default_level_;
}

bool LogFilter::enabled(LogLevel level, std::string_view target) const {
  // A higher number is more verbose. Off is 0 and would pass the comparison against every level,
  // hence the separate test.
  return level != LogLevel::Off && static_cast<std::uint8_t>(level) <= static_cast<std::uint8_t>(level_for(target));
}

LogLevel LogFilter::max_level() const {
  LogLevel m = default_level_;
  // The result must be an upper bound over the default and all directives, since log_enabled
  // rejects anything above it without asking the filter. For "warn,a=trace" it is Trace.
  for (const Directive& d : directives_) m = std::max(m, d.level);
  return m;
}

LogColor parse_log_color(const char* value) {
  if (value == nullptr) return LogColor::Auto;
  const std::string_view v(value);
  if (v == "always") return LogColor::Always;
  if (v == "never") return LogColor::Never;
  return LogColor::Auto;
}

std::string format_log_record(LogLevel level, std::string_view target, std::string_view message, bool color) {
  std::string out;
  // Brackets, padded level, colour codes, spaces and newline come to at most 19 bytes, so the line
  // fits without growing again.
  out.reserve(target.size() + message.size() + 32);
  out.push_back('[');
  const std::string_view name = log_level_name(level);
  if (color) {
    const char* code = "0";
    switch (level) {
      case LogLevel::Error: code = "31"; break;
      case LogLevel::Warn: code = "33"; break;
      case LogLevel::Info: code = "32"; break;
      case LogLevel::Debug: code = "34"; break;
      case LogLevel::Trace: code = "35"; break;
      case LogLevel::Off: break;
    }
    out += "\x1b[";
    out += code;
    out += 'm';
    out += name;
    out += "\x1b[0m";
  } else {
    out += name;
  }
  // Padding counts the name alone, not the escape codes, so targets line up with or without
  // colour: "WARN" gets one space here, "ERROR" none.
  out.append(5 - std::min<std::size_t>(5, name.size()), ' ');
  out.push_back(' ');
  out += target;
  out += "] ";
  out += message;
  out.push_back('\n');
  return out;
}

bool install_logger(LoggerConfig config) {
  static std::once_flag once;
  bool installed = false;
  std::call_once(once, [&] {
    auto* l = new Logger();
    l->filter = std::move(config.filter);
    l->sink = config.sink ? config.sink : stderr;
    // Auto colours only a stderr that is a terminal; another sink stays plain unless Always is
    // given.
    l->color = config.color == LogColor::Always ||
               (config.color == LogColor::Auto && l->sink == stderr && isatty(STDERR_FILENO) == 1);
    log_detail::g_max_level.store(static_cast<std::uint8_t>(l->filter.max_level()), std::memory_order_relaxed);
    // Stored last, once every field is filled. The logger is never freed, so references from
    // current_logger stay valid.
    g_logger.store(l, std::memory_order_release);
    installed = true;
  });
  return installed;
}

namespace log_detail {

// Starts at Info to match the "info" filter of default_logger; a lower value would drop records
// before installation that the filter lets through.
std::atomic<std::uint8_t> g_max_level{static_cast<std::uint8_t>(LogLevel::Info)};

bool enabled_slow(LogLevel level, std::string_view target) { return current_logger().filter.enabled(level, target); }

// Does not check the level itself; log_at has done so. Formatting happens before the lock is
// taken, so threads wait for each other only while writing.
void write(LogLevel level, std::string_view target, fmt::string_view format, fmt::format_args args) {
  Logger& l = current_logger();
  std::string message;
  try {
    message = fmt::vformat(format, args);
  } catch (const std::exception& e) {
    // A format error becomes the record's text, so a bad log call does not throw fmt's exception
    // into the code that logs.
    message = std::string("<bad log format: ") + e.what() + ">";
  }
  const std::string line = format_log_record(level, target, message, l.color);
  std::lock_guard<std::mutex> lock(l.mutex);
  // Tested under the mutex, so a record that was formatted before sealing but reaches the lock
  // after it is still dropped.
  if (l.sealed) return;
  std::fwrite(line.data(), 1, line.size(), l.sink);
  std::fflush(l.sink);
}

}  // namespace log_detail

void log_last_record(LogLevel level, std::string_view target, std::string_view message) {
  Logger& l = current_logger();
  const bool wanted = log_enabled(level, target);
  const std::string line = wanted ? format_log_record(level, target, message, l.color) : std::string();
  std::lock_guard<std::mutex> lock(l.mutex);
  // Writing and sealing share one hold of the mutex, so no other thread's record can land between
  // them. The log is sealed even when the filter rejects this message.
  if (!l.sealed && wanted) {
    std::fwrite(line.data(), 1, line.size(), l.sink);
    std::fflush(l.sink);
  }
  l.sealed = true;
}

void seal_log() {
  Logger& l = current_logger();
  // Waits for a record being written to finish, so no line is cut off by sealing.
  std::lock_guard<std::mutex> lock(l.mutex);
  l.sealed = true;
}

}  // namespace orvane::platform
