// One file of `check` in process: outcomes, skips, and a failing analysis kept to its file.
#include "cli/check_file.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <type_traits>

#include "cli/workspace_setup.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "platform/invariant.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// Calls check_file in process on files written to a temporary folder and compares what it returns:
// the printed lines, the statistics and the function references. The fixture supplies the other
// inputs, with a store made from empty globals, so plain names such as `g` or `y` come out as
// undefined. Passing a different analyser makes the analysis of one chosen file throw, which shows
// what of its outcome survives. Line counting is tested apart, on bare strings.
struct Fixture {
  test::TempDir dir;
  engine::config::ConfigSet config;
  engine::analysis::StoreRef store =
      std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
  core::PathMap<engine::diagnostics::FunctionDefinitions> definitions;

  // The temporary folder is passed as the root, so the lines name files relative to it, as in
  // "sub/a.lua".
  CheckOutcome run(const fs::path& path, const FileAnalyser& analyser, bool show_hints = false) {
    return check_file(path, dir.path(), store, definitions, config, show_hints, analyser);
  }
  CheckOutcome run(const fs::path& path) { return check_file(path, dir.path(), store, definitions, config, false); }
};

TEST(CheckFile, CountsLinesAndFunctions) {
  Fixture f;
  const auto path = f.dir.write("sub/a.lua", "local function f() return g end\nreturn f\n");
  const CheckOutcome outcome = f.run(path);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"sub/a.lua:1:27: warning[undefined-global] undefined global 'g'"}));
  EXPECT_EQ(outcome.stats.files, 1u);
  EXPECT_EQ(outcome.stats.lines, 2u);
  EXPECT_EQ(outcome.stats.functions, 1u);
  EXPECT_EQ(outcome.stats.warnings, 1u);
  // Must be an ASSERT, as the next line dereferences the optional.
  ASSERT_TRUE(outcome.function_refs.has_value());
  EXPECT_EQ(outcome.function_refs->path, path);
}

TEST(CheckFile, SkippedFilesGiveEmptyOutcomes) {
  Fixture f;
  struct Skip {
    const char* name;
    fs::path path;
  };
  // The script's `x = y` would give an undefined-global line if it were analysed, so its empty
  // outcome shows that the shebang stops the check. The folder entry uses the comma operator to
  // create d.lua first and then yield its path; its parentheses keep the two from being read as
  // separate initialisers.
  const Skip skips[] = {
      {"missing", f.dir.path() / "missing.lua"},
      {"script", f.dir.write("s.lua", "#!/usr/bin/lua\nx = y\n")},
      {"folder", (fs::create_directories(f.dir.path() / "d.lua"), f.dir.path() / "d.lua")},
  };
  for (const Skip& s : skips) {
    SCOPED_TRACE(s.name);
    const CheckOutcome outcome = f.run(s.path);
    EXPECT_TRUE(outcome.lines.empty());
    // Compares the whole value, so a skipped file must not be counted as a checked file either.
    EXPECT_EQ(outcome.stats, CheckStats{});
    EXPECT_FALSE(outcome.function_refs.has_value());
  }
}

// Throws for bad.lua with `T` and analyses every other file as usual.
template <class T>
engine::analysis::FileAnalysis throwing_for_bad(std::shared_ptr<const syntax::SyntaxTree> tree,
                                                engine::analysis::StoreRef store,
                                                const engine::config::ConfigSet& config, const fs::path& path) {
  // Each `T` leaves just one throwing statement in the function. The std::string case matters
  // because it does not derive from std::exception: a handler for that type alone would let it
  // escape.
  if (path.filename() == "bad.lua") {
    if constexpr (std::is_same_v<T, platform::InvariantError>) platform::invariant(false, "symbol without version");
    if constexpr (std::is_same_v<T, std::runtime_error>) throw std::runtime_error("broken");
    if constexpr (std::is_same_v<T, std::string>) throw std::string("thrown text");
  }
  return analyze_file(std::move(tree), std::move(store), config, path);
}

TEST(CheckFile, FailingAnalysisKeepsSyntaxLinesAndCountsOneError) {
  const std::pair<const char*, FileAnalyser> analysers[] = {
      {"broken invariant", throwing_for_bad<platform::InvariantError>},
      {"exception", throwing_for_bad<std::runtime_error>},
      {"thrown text", throwing_for_bad<std::string>},
  };
  for (const auto& [name, analyser] : analysers) {
    SCOPED_TRACE(name);
    Fixture f;
    const auto bad = f.dir.write("sub/bad.lua", "local 5\nx = y\n");
    const auto good = f.dir.write("good.lua", "x = y\nlocal z\n");

    // Captures only the failing run, and must be ended by GetCapturedStderr before the next round
    // of the loop starts a capture.
    testing::internal::CaptureStderr();
    const CheckOutcome failed = f.run(bad, analyser, true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("orvane_ls::cli::check] PANIC analyzing: sub/bad.lua\n"), std::string::npos) << log;

    EXPECT_EQ(failed.lines, (std::vector<std::string>{"sub/bad.lua:1:7: error[syntax] unexpected `5`"}));
    CheckStats expected;
    expected.files = 1;
    expected.lines = 2;
    // One for the syntax error and one for the failed analysis, which is counted and logged but
    // adds no output line.
    expected.errors = 2;
    EXPECT_EQ(failed.stats, expected);
    EXPECT_FALSE(failed.function_refs.has_value());

    // The same analyser leaves the other file's outcome as the plain analysis makes it.
    const CheckOutcome other = f.run(good, analyser, true);
    const CheckOutcome plain = f.run(good, analyze_file, true);
    EXPECT_EQ(other.lines, plain.lines);
    EXPECT_EQ(other.stats, plain.stats);
    EXPECT_EQ(other.lines.size(), 3u);
    ASSERT_TRUE(other.function_refs.has_value());
    EXPECT_EQ(other.function_refs->references, plain.function_refs->references);
  }
}

TEST(CheckFile, LineCounts) {
  // The count is the number of "\n", plus one if text follows the last of them: "a\nb" has one
  // newline and a remainder, so 2, while "a\n" gives 1. A "\r" ends no line by itself, but as the
  // only text it is still an unfinished line and counts as 1.
  const std::pair<std::string_view, std::uint64_t> cases[] = {
      {"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"\n\n", 2}, {"a\r\nb\r\n", 2}, {"\r", 1},
  };
  for (const auto& [text, lines] : cases) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(count_lines(text), lines);
  }
}

}  // namespace
}  // namespace orvane::cli
