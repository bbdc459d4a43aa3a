// The count minimums, the declared-name harvest and the UTC time text.
#include "stub_gen/stub_checks.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "stub_gen/utc_timestamp.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

// Checks the minimum counts that guard against truncated stubs, the harvest of declared names from
// Lua files and the UTC time text. The count cases go through counts_checked, which gathers
// result, failure message and captured log into this struct so that each can be compared on its
// own.
struct CountCheck {
  bool passed;
  std::string message;
  std::string log;
};

CountCheck counts_checked(std::uint64_t symbols, std::uint64_t functions, std::uint64_t tables, std::uint64_t files,
                          std::uint64_t globals, std::uint64_t classes) {
  ::testing::internal::CaptureStderr();
  // The call must sit between the start and the end of the capture, because the shortfalls go to
  // standard error. The message is read only on failure, as a passed result has none.
  platform::Result<void> checked = check_stub_counts(symbols, functions, tables, files, globals, classes);
  CountCheck out{checked.ok(), checked.ok() ? "" : checked.failure().message, ::testing::internal::GetCapturedStderr()};
  return out;
}

TEST(CheckStubCounts, AtTheMinimumsPassesBelowStopsWithTheShortfallsInTableOrder) {
  // The minimums are inclusive: these values equal them exactly, pass and log nothing.
  const CountCheck at = counts_checked(50000, 20000, 10000, 1000, 50000, 10000);
  EXPECT_TRUE(at.passed);
  EXPECT_EQ(at.log, "");
  EXPECT_TRUE(counts_checked(90000, 40000, 20000, 3000, 60000, 20000).passed);

  // Only files falls short, 999 against 1000, so one line is logged and the message speaks of 1
  // count.
  const CountCheck one = counts_checked(50000, 20000, 10000, 999, 50000, 10000);
  EXPECT_FALSE(one.passed);
  EXPECT_EQ(one.log, "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: files: 999 < 1000\n");
  EXPECT_EQ(one.message,
            "Stub regeneration produced truncated data — 1 count(s) below minimum thresholds. This usually indicates "
            "a network failure or upstream repo structure change. Check the log output above for errors.");

  // All six counts are too low, and each gets its own log line in parameter order; the check does
  // not end at the first shortfall.
  const CountCheck all = counts_checked(120, 0, 9999, 0, 49999, 9999);
  EXPECT_EQ(all.log,
            "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: symbols: 120 < 50000\n"
            "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: functions: 0 < 20000\n"
            "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: tables: 9999 < 10000\n"
            "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: files: 0 < 1000\n"
            "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: globals: 49999 < 50000\n"
            "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: classes: 9999 < 10000\n");
  EXPECT_NE(all.message.find("— 6 count(s)"), std::string::npos) << all.message;
}

TEST(HarvestClassNames, LineStartFunctionsAssignmentsAndClasses) {
  test::TempDir dir;
  dir.write("stubs/Four.lua",
            "function C_Foo.Bar() end\nMAX_LEVEL = 80\n---@class MyFrame : Frame\n  indented = true\n");
  // Blanks before the equals sign may include a line break, so "Alone" is found. A method gives
  // only the part before the colon, "T", and a tab may follow the class tag.
  dir.write("stubs/Loose.lua", "X == 1\nAlone\n= 2\nfunction T:m() end\n---@class\tTabbed\n");
  dir.write("stubs/sub/Deep.lua", "function DeepOne() end\n");
  dir.write("stubs/sub/Wiki.lua", "WikiOnly = 1\n");
  dir.write("stubs/Foo.annotated.lua", "Annotated = 1\n");
  const std::vector<std::string> exclusions = {"Wiki.lua"};
  // The exclusion matches by file name below the top folder too, which drops WikiOnly. "indented"
  // is missing because its line starts with blanks.
  EXPECT_EQ(harvest_class_names(dir.path() / "stubs", exclusions, false),
            (NameSet{"Alone", "Annotated", "C_Foo.Bar", "DeepOne", "MAX_LEVEL", "MyFrame", "T", "Tabbed", "X"}));
  // With the flag set, the file ending in .annotated.lua is passed over.
  const NameSet skipped = harvest_class_names(dir.path() / "stubs", exclusions, true);
  EXPECT_FALSE(skipped.contains("Annotated"));
  EXPECT_TRUE(skipped.contains("MAX_LEVEL"));
  // A missing folder gives an empty set and no failure.
  EXPECT_TRUE(harvest_class_names(dir.path() / "missing", exclusions, true).empty());
}

TEST(UtcTimestampText, GregorianCalendarFromTheEpoch) {
  using namespace std::chrono;
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // 2000 has a 29 February and 2100 does not, since a century year is a leap year only when 400
  // divides it. A time before the epoch is raised to the epoch: -86400 gives 1970-01-01.
  const Case cases[] = {
      {0, "1970-01-01T00:00:00Z"},
      {1709251199, "2024-02-29T23:59:59Z"},
      {1709251200, "2024-03-01T00:00:00Z"},
      {4107542400 - 1, "2100-02-28T23:59:59Z"},
      {4107542400, "2100-03-01T00:00:00Z"},
      {1772867100, "2026-03-07T07:05:00Z"},
      {951782400, "2000-02-29T00:00:00Z"},
      {-86400, "1970-01-01T00:00:00Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utc_timestamp_text(system_clock::time_point(seconds(c.seconds))), c.text) << c.seconds;
  }
  // Fractions are dropped: the last moment of a day is still that day.
  EXPECT_EQ(utc_timestamp_text(system_clock::time_point(seconds(1709251199) + milliseconds(999))),
            "2024-02-29T23:59:59Z");
}

}  // namespace
}  // namespace orvane::stub_gen
