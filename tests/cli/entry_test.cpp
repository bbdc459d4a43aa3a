// The executable's statuses and streams: version, help, usage errors,
// runner failures, server launches and the log settings.
#include <gtest/gtest.h>

#include "support/run_process.hpp"

namespace {

using orvane::test::ProcessOptions;
using orvane::test::run_orvane_ls;

// The flag is honoured even after an unknown command, a bad severity value or a transport flag, so
// it is found before the rest of the command line is judged.
TEST(Entry, VersionAnywhereWins) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"check", "--version"}, {"check", "nowhere", "--severity", "bogus", "--version"},
           {"--stdio", "--version"}, {"bogus", "--version"}}) {
    const auto r = run_orvane_ls(args);
    EXPECT_EQ(r.status, 0) << args[0];
    // The whole output is compared, so a new version number has to be entered here and in the
    // other tests of this file that spell it out.
    EXPECT_EQ(r.out, "0.40.0\n") << args[0];
    EXPECT_EQ(r.err, "") << args[0];
  }
}

// Help also wins over running a command: "evaluate x -h" prints the usage text and does not fail
// on the file x.
TEST(Entry, HelpGoesToStandardOutputWithStatusZero) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"help"}, {"help", "--help"}, {"help", "check"}, {"check", "--help"},
           {"evaluate", "x", "-h"}}) {
    const auto r = run_orvane_ls(args);
    const std::string label = args.size() > 1 ? args[0] + " " + args[1] : args[0];
    EXPECT_EQ(r.status, 0) << label;
    EXPECT_NE(r.out.find("Usage: orvane_ls"), std::string::npos) << label;
    EXPECT_EQ(r.err, "") << label;
  }
  // Both ways of asking for a command's help must print the same text.
  EXPECT_EQ(run_orvane_ls({"help", "check"}).out, run_orvane_ls({"check", "--help"}).out);
}

// The lists cover an empty command name, missing or surplus arguments, unknown flags and a value
// with bytes that are not UTF-8. "-V" is an error after a command, although alone it starts the
// server.
TEST(Entry, UsageErrorsGoToStandardErrorWithStatusTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {""}, {"bogus"}, {"check"}, {"check", "d", "--bogus"}, {"check", "d", "--severity", "Hint"},
           {"doc", "p"}, {"crossfile-types"}, {"dump-stubs", "x"}, {"check", "d", "-V"}, {"check", "d\xff\xfe", "x"}}) {
    const auto r = run_orvane_ls(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    // Usage errors begin with a small "error: " and end with status 2; a failing runner writes
    // "Error: " and ends with status 1.
    EXPECT_NE(r.err.find("error: "), std::string::npos) << args[0];
  }
}

TEST(Entry, RunnerFailureIsOneErrorLineWithStatusOne) {
  const auto r = run_orvane_ls({"evaluate", "/nonexistent/orvane/missing.lua"});
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 tests for a prefix: it can match only at the start of the text.
  EXPECT_EQ(r.err.rfind("Error: ", 0), 0u) << r.err;
  EXPECT_EQ(r.err.back(), '\n');
}

TEST(Entry, TransportFlagsAndBareLaunchesStartTheServer) {
  // stdin closed at once: the server must end by itself, never through the grammar.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"-"}, {"-V"}, {"--stdio"}, {"--Version"}}) {
    ProcessOptions options;
    // A server that keeps waiting after its input has closed is ended by this limit and shows up
    // as timed_out.
    options.timeout_seconds = 20;
    const auto r = run_orvane_ls(args, options);
    const std::string name = args.empty() ? "<none>" : args[0];
    EXPECT_FALSE(r.timed_out) << name;
    // The exact status is left open. Excluding 2, the usage text and the version line shows that
    // none of these launches was taken as a command line; "--Version" with a capital is not the
    // version flag.
    EXPECT_NE(r.status, 2) << name;
    EXPECT_EQ(r.err.find("Usage:"), std::string::npos) << name << ": " << r.err;
    EXPECT_NE(r.out, "0.40.0\n") << name;
  }
}

TEST(Entry, LogFilterAndStyle) {
  constexpr const char* kDebugRecord = "[DEBUG orvane_ls::main] orvane_ls 0.40.0 starting\n";
  // An empty filter or style leaves the variable unset. Without a style, and with "auto", colour
  // depends on standard error being a terminal; "always" and "never" override that.
  struct Case {
    std::optional<std::string> filter;
    std::optional<std::string> style;
    bool terminal;
    bool record;  // the debug record appears
    bool color;   // with escape sequences
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, false, false, false},
      {"info", "always", true, false, false},
      {"debug", std::nullopt, false, true, false},
      {"orvane_ls::main=debug", "never", false, true, false},
      {"debug", "never", true, true, false},
      {"debug", "always", false, true, true},
      {"debug", "auto", true, true, true},
      {"debug", "yes", false, true, false},
      {"debug", std::nullopt, true, true, true},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.env["ORVANE_LS_LOG"] = c.filter;
    options.env["ORVANE_LS_LOG_STYLE"] = c.style;
    options.stderr_on_terminal = c.terminal;
    // An unknown command ends at once with a usage error, yet logging has started by then, so the
    // record can be seen.
    const auto r = run_orvane_ls({"bogus"}, options);
    const std::string label = c.filter.value_or("<unset>") + " / " + c.style.value_or("<unset>") +
                              (c.terminal ? " on a terminal" : " redirected");
    EXPECT_EQ(r.status, 2) << label;
    // The whole of standard error is searched, so the row with "info" and "always" also shows that
    // the usage error itself carries no colour.
    const bool has_escape = r.err.find('\x1b') != std::string::npos;
    EXPECT_EQ(has_escape, c.color) << label << "\n" << r.err;
    // The search leaves out the bracketed part, because it must also match when the record is
    // coloured.
    const bool has_record = r.err.find("orvane_ls 0.40.0 starting") != std::string::npos;
    EXPECT_EQ(has_record, c.record) << label << "\n" << r.err;
    if (c.record && !c.color) {
      // Without colour the exact bytes can be compared; the record must come first, before the
      // usage error.
      EXPECT_EQ(r.err.rfind(kDebugRecord, 0), 0u) << label << "\n" << r.err;
    }
  }
}

}  // namespace
