// Loading plug-in files: every way a configured path can fail, the limits on size and code,
// and the exact log line each gives.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "server/plugins/failure_text.hpp"
#include "server/plugins/load_plugins.hpp"
#include "server/plugins/plugin_file.hpp"
#include "server/plugins/sandbox/sandbox_fixture.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::plugins {
namespace {

namespace fs = std::filesystem;
using plugins::testing::take_log_records;
using Dir = const test::TempDir&;

// Takes a Lua expression, not a finished string, so the caller brings the quotes: 'OK' in quotes
// is a literal, while string.rep('a', 64) is worked out when the chunk runs. The closing line
// break lets the size cases append a Lua comment on a line of its own.
std::string plugin_returning(std::string_view code_expression) {
  return "return { code = " + std::string(code_expression) + ", run = function(ctx) end }\n";
}

struct LoadCase {
  const char* name;
  // Prepares files below `root` (a configured root) or `outside` (no root); returns the
  // configured path to load.
  std::function<fs::path(const test::TempDir& root, const test::TempDir& outside)> setup;
  // The log line after "[WARN  orvane_lsp::plugins] failed to load plugin <path>: ", or, starting
  // with "loaded ", the code of the plug-in that loads.
  std::string expected;
};

TEST(PluginLoad, EachPathGivesItsOutcomeAndLogLine) {
  // The trailing -- turns whatever is appended into a Lua comment, so the file can be padded to an
  // exact size and still return the same table. Padding of the limit minus the head's own length
  // lands on the limit itself, which must load; one byte more must be refused.
  const std::string big_head = plugin_returning("'BIG'") + "--";
  const std::vector<LoadCase> cases = {
      {"plain", [](Dir r, Dir) { return r.write("p.lua", plugin_returning("'OK'")); }, "loaded OK"},
      {"byte-order mark", [](Dir r, Dir) { return r.write("p.lua", "\xEF\xBB\xBF" + plugin_returning("'BOM'")); },
       "loaded BOM"},
      {"exactly 1 MiB",
       [&](Dir r, Dir) { return r.write("p.lua", big_head + std::string(kMaxPluginFileBytes - big_head.size(), 'x')); },
       "loaded BIG"},
      {"one byte more",
       [&](Dir r, Dir) {
         return r.write("p.lua", big_head + std::string(kMaxPluginFileBytes + 1 - big_head.size(), 'x'));
       },
       "larger than 1024 KiB"},
      {"folder", [](Dir r, Dir) { fs::create_directories(r.path() / "dir.lua"); return r.path() / "dir.lua"; },
       "not a regular file"},
      {"missing", [](Dir r, Dir) { return r.path() / "missing.lua"; },
       "cannot read file: No such file or directory"},
      {"fifo never blocks",
       [](Dir r, Dir) {
         // Opening a fifo for reading normally waits for a writer, and none comes here, so a
         // loader that opened it that way would hang the test instead of failing it.
         const fs::path p = r.path() / "fifo.lua";
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         return p;
       },
       "not a regular file"},
      {"link to a device", [](Dir r, Dir) { fs::create_symlink("/dev/null", r.path() / "null.lua"); return r.path() / "null.lua"; },
       "not inside a configured folder"},
      {"link out of the root",
       [](Dir r, Dir o) {
         // The link itself lies in the root and its target does not, so the answer depends on
         // where the link leads. The target is a good plug-in, which leaves its place as the
         // reason for the refusal.
         fs::create_symlink(o.write("p.lua", plugin_returning("'OUT'")), r.path() / "link.lua");
         return r.path() / "link.lua";
       },
       "not inside a configured folder"},
      {"link inside the root",
       [](Dir r, Dir) {
         // Both ends are inside the root here. The expected log line and the stored path name the
         // link, not real/p.lua.
         fs::create_symlink(r.write("real/p.lua", plugin_returning("'IN'")), r.path() / "link.lua");
         return r.path() / "link.lua";
       },
       "loaded IN"},
      {"dot-dot out of the root",
       [](Dir r, Dir o) {
         o.write("p.lua", plugin_returning("'OUT'"));
         // The path begins with the root's own name and leaves it through the dot-dot part, so
         // comparing the leading text alone would accept it.
         return r.path() / ".." / o.path().filename() / "p.lua";
       },
       "not inside a configured folder"},
      {"absolute outside every root", [](Dir, Dir o) { return o.write("p.lua", plugin_returning("'OUT'")); },
       "not inside a configured folder"},
      {"doubled separators",
       [](Dir r, Dir) {
         r.write("sub/p.lua", plugin_returning("'TWO'"));
         return fs::path(r.path().string() + "//sub//p.lua");
       },
       "loaded TWO"},
      {"empty file", [](Dir r, Dir) { return r.write("p.lua", ""); }, "plugin must return a table, got nil"},
      {"no code", [](Dir r, Dir) { return r.write("p.lua", "return { run = function() end }"); },
       "plugin must have a 'code' field (string)"},
      {"no run", [](Dir r, Dir) { return r.write("p.lua", "return { code = 'X' }"); },
       "plugin must have a 'run' function"},
      {"empty code", [](Dir r, Dir) { return r.write("p.lua", plugin_returning("''")); },
       "'code' must not be empty"},
      {"64-byte code", [](Dir r, Dir) { return r.write("p.lua", plugin_returning("string.rep('a', 64)")); },
       "loaded " + std::string(64, 'a')},
      {"65-byte code", [](Dir r, Dir) { return r.write("p.lua", plugin_returning("string.rep('a', 65)")); },
       "'code' must be at most 64 bytes"},
      {"20 three-byte characters",
       [](Dir r, Dir) { return r.write("p.lua", plugin_returning("string.rep('\xE2\x82\xAC', 20)")); },
       "loaded " + [] { std::string s; for (int i = 0; i < 20; ++i) s += "\xE2\x82\xAC"; return s; }()},
      {"control bytes in the code", [](Dir r, Dir) { return r.write("p.lua", plugin_returning("'A\\27[31m'")); },
       "loaded A\\x1b[31m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New folders for each case let them reuse names such as p.lua and link.lua without meeting
    // what an earlier case left behind.
    test::TempDir root;
    test::TempDir outside;
    root.write(".orvanerc.json", "{}");
    engine::config::ConfigSet configs;
    ASSERT_TRUE(configs.load(root.path()));
    const fs::path path = c.setup(root, outside);
    // Throws away what the set-up may have logged, so the exact comparison below sees the load
    // alone.
    take_log_records();
    const auto loaded = load_plugins({path}, configs, true);
    const auto logged = take_log_records();
    // The prefix chooses the branch, and substr(7) drops its seven characters: "loaded OK" leaves
    // OK as the code in the log line.
    if (c.expected.starts_with("loaded ")) {
      ASSERT_EQ(loaded.size(), 1u);
      // The code's own bytes; the log line is escaped.
      EXPECT_EQ(logged, std::vector<std::string>{"[INFO  orvane_lsp::plugins] loaded plugin '" + c.expected.substr(7) +
                                                 "' from " + path.string()});
      // Paths compare part by part, so doubled separators make no difference here; the log line
      // above is the check on the exact text.
      EXPECT_EQ(loaded[0].path, path);
      EXPECT_EQ(loaded[0].failures.load(), 0u);
    } else {
      EXPECT_TRUE(loaded.empty());
      EXPECT_EQ(logged, std::vector<std::string>{"[WARN  orvane_lsp::plugins] failed to load plugin " + path.string() +
                                                 ": " + c.expected});
    }
  }
}

// Three bad files stand before a good one, which shows that a failed load doesn't end the list.
// The log follows the list, so logged[0] to logged[3] belong to raises, utf16, binary and good.
TEST(PluginLoad, ChunkFailuresAreCutButSyntaxAndBinaryChunksAreRefused) {
  test::TempDir root;
  root.write(".orvanerc.json", "{}");
  engine::config::ConfigSet configs;
  ASSERT_TRUE(configs.load(root.path()));
  // Level 0 keeps Lua from putting a position in front, so the message starts with the x's.
  const auto raises = root.write("raises.lua", "error(string.rep('x', 5000), 0)");
  // The lengths are passed because this literal and the next hold zero bytes, at which a plain
  // conversion would stop. The next one begins with the escape byte and "Lua", the mark of a
  // precompiled chunk.
  const auto utf16 = root.write("utf16.lua", std::string("\xFF\xFEr\0e\0t\0", 8));
  const auto binary = root.write("binary.lua", std::string("\x1bLua\x51\0", 6));
  const auto good = root.write("good.lua", plugin_returning("'G'"));
  take_log_records();
  const auto loaded = load_plugins({raises, utf16, binary, good}, configs, true);
  const auto logged = take_log_records();
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].code, "G");
  ASSERT_EQ(logged.size(), 4u);
  // The chunk's error as the sandbox describes it (its traceback included), cut at 2048 bytes.
  const std::string lead = "[WARN  orvane_lsp::plugins] failed to load plugin " + raises.string() + ": ";
  // "runtime error: " takes 15 of the 2048 bytes, leaving 2033 for the x's before the ellipsis.
  // The count of dropped bytes isn't checked because the traceback adds to it.
  EXPECT_TRUE(logged[0].starts_with(lead + "runtime error: " + std::string(2048 - 15, 'x') + "\xE2\x80\xA6 ["))
      << logged[0].substr(0, 200);
  EXPECT_TRUE(logged[0].ends_with(" more bytes]")) << logged[0].substr(logged[0].size() - 100);
  EXPECT_TRUE(logged[1].starts_with("[WARN  orvane_lsp::plugins] failed to load plugin " + utf16.string() + ": "))
      << logged[1];
  EXPECT_TRUE(logged[2].starts_with("[WARN  orvane_lsp::plugins] failed to load plugin " + binary.string() + ": "))
      << logged[2];
  // Nothing raw of the file's bytes reaches the log.
  EXPECT_EQ(logged[1].find('\0'), std::string::npos);
  EXPECT_EQ(logged[2].find('\x1b'), std::string::npos);
}

// With the last argument false, neither the missing file nor the two loads leave a line. Codes
// need not be unique: both plug-ins stay, in list order.
TEST(PluginLoad, NothingLoggedWithLoggingOffAndBothOfOneCodeLoad) {
  test::TempDir root;
  root.write(".orvanerc.json", "{}");
  engine::config::ConfigSet configs;
  ASSERT_TRUE(configs.load(root.path()));
  const auto a = root.write("a.lua", plugin_returning("'SAME'"));
  const auto b = root.write("b.lua", plugin_returning("'SAME'"));
  take_log_records();
  const auto loaded = load_plugins({a, root.path() / "missing.lua", b}, configs, false);
  EXPECT_TRUE(take_log_records().empty());
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(plugin_codes(loaded), (std::vector<std::string_view>{"SAME", "SAME"}));
}

TEST(PluginFailureText, CutsOnACharacterBoundary) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // A three-byte character over byte 2048 (bytes 2047 to 2049) is left out whole.
  const std::string straddling = std::string(2047, 'a') + "\xE2\x82\xAC" + std::string(950, 'b');
  // The number in brackets counts the bytes left out: 5000 - 2048 = 2952, and the straddling text
  // of 2047 + 3 + 950 = 3000 bytes keeps 2047 and drops 953. A text of exactly 2048 bytes comes
  // back without a mark. Three steps back are enough for real text, as a UTF-8 character has at
  // most three continuation bytes.
  const std::vector<Case> cases = {
      {std::string(2048, 'a'), std::string(2048, 'a')},
      {std::string(5000, 'a'), std::string(2048, 'a') + "\xE2\x80\xA6 [2952 more bytes]"},
      {straddling, std::string(2047, 'a') + "\xE2\x80\xA6 [953 more bytes]"},
      // Stray continuation bytes: the back-off stops after three.
      {std::string(3000, '\x80'), std::string(2045, '\x80') + "\xE2\x80\xA6 [955 more bytes]"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_text(c.text), c.expected);
}

}  // namespace
}  // namespace orvane::server::plugins
