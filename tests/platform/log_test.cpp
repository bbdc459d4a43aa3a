// Log filter syntax, record layout and the colour setting.
#include "platform/log.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace orvane::platform;

TEST(LogFilter, LevelsAndTargets) {
  struct Case {
    const char* filter_text;
    const char* target;
    LogLevel level;
    bool enabled;
  };
  const std::vector<Case> cases = {
      // The default "info": info, warnings and errors, no debug or trace.
      {"info", "orvane_lsp::lsp", LogLevel::Info, true},
      {"info", "orvane_lsp::lsp", LogLevel::Warn, true},
      {"info", "orvane_lsp::lsp", LogLevel::Error, true},
      {"info", "orvane_lsp::lsp", LogLevel::Debug, false},
      {"info", "orvane_lsp::lsp", LogLevel::Trace, false},
      {"", "x", LogLevel::Info, true},
      {"DEBUG", "x", LogLevel::Debug, true},
      {"off", "x", LogLevel::Error, false},
      // Per-target directives match whole module-path segments, longest wins.
      {"warn,orvane_lsp::lsp=trace", "orvane_lsp::lsp::main_loop::scan", LogLevel::Trace, true},
      {"warn,orvane_lsp::lsp=trace", "orvane_lsp::lspx", LogLevel::Info, false},
      {"warn,orvane_lsp::lsp=trace", "orvane_lsp", LogLevel::Warn, true},
      {"orvane_lsp=debug,orvane_lsp::lsp=error", "orvane_lsp::lsp::a", LogLevel::Warn, false},
      {"orvane_lsp=debug,orvane_lsp::lsp=error", "orvane_lsp::other", LogLevel::Debug, true},
      // Only target directives: other targets show errors only.
      {"orvane_lsp=debug", "elsewhere", LogLevel::Warn, false},
      {"orvane_lsp=debug", "elsewhere", LogLevel::Error, true},
      // A bare target means everything for it; junk pieces are ignored.
      {"info,orvane_lsp::scan", "orvane_lsp::scan", LogLevel::Trace, true},
      {"info,a=loud,=debug", "a", LogLevel::Debug, false},
      {"info, a = debug ", "a", LogLevel::Debug, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogFilter::parse(c.filter_text).enabled(c.level, c.target), c.enabled)
        << "filter '" << c.filter_text << "' target " << c.target << " level " << log_level_name(c.level);
  }
  EXPECT_EQ(LogFilter::parse("warn,a=trace").max_level(), LogLevel::Trace);
}

TEST(LogRecord, LevelAndTargetWithoutTimeStamp) {
  EXPECT_EQ(format_log_record(LogLevel::Info, "orvane_lsp::lsp", "started", false), "[INFO  orvane_lsp::lsp] started\n");
  EXPECT_EQ(format_log_record(LogLevel::Error, "t", "m", true), "[\x1b[31mERROR\x1b[0m t] m\n");
}

TEST(LogColor, OnlyAlwaysAndNeverForce) {
  EXPECT_EQ(parse_log_color("always"), LogColor::Always);
  EXPECT_EQ(parse_log_color("never"), LogColor::Never);
  for (const char* v : {"auto", "yes", "ALWAYS", ""}) EXPECT_EQ(parse_log_color(v), LogColor::Auto) << v;
  EXPECT_EQ(parse_log_color(nullptr), LogColor::Auto);
}

TEST(Log, WorksBeforeInstallationAndWithBadArguments) {
  // Records before a logger is installed must not crash.
  log_debug("orvane_ls::test", "dropped {}", 1);
  EXPECT_TRUE(log_enabled(LogLevel::Info, "orvane_ls::test"));
  EXPECT_FALSE(log_enabled(LogLevel::Debug, "orvane_ls::test"));
}

}  // namespace
