// Plug-ins in `check` in process: the per-thread lists of one run and the next, and what a
// file's plug-in records become among its lines.
#include "cli/check_plugins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/check_file.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> check_plugins_test_uri(std::string_view path) { return "file://" + std::string(path); }

// A root whose configuration names one plug-in with `body` as its run.
struct PluginRoot {
  // The folder lives as long as the root, because the tests write x.lua into it and check it after
  // the constructor is done.
  test::TempDir dir;
  engine::config::ConfigSet config;

  // All three arguments are pasted in without escaping: `code` must hold no single quote, `body`
  // is Lua source and `diagnostics` is a JSON object.
  explicit PluginRoot(const std::string& code, const std::string& body, const std::string& diagnostics = "{}") {
    dir.write("p.lua", "return { code = '" + code + "', run = function(ctx)\n" + body + "\nend }\n");
    dir.write(".orvanerc.json", R"({ "plugins": ["p.lua"], "diagnostics": )" + diagnostics + " }");
    // Loads from disk, so it has to come after both writes.
    config.load(dir.path());
  }
};

TEST(CheckPlugins, NoneConfiguredGivesNothing) {
  test::TempDir dir;
  dir.write(".orvanerc.json", "{}");
  engine::config::ConfigSet config;
  config.load(dir.path());
  // Having no plug-ins is told by an empty optional, not by a run with an empty list.
  EXPECT_FALSE(prepare_check_plugins(config, nullptr).has_value());
}

TEST(CheckPlugins, EachRunLoadsItsOwnListOnAThread) {
  // The bodies are empty because this test looks at the lists and never checks a file.
  PluginRoot a("A", "");
  PluginRoot b("B", "");
  const auto first = prepare_check_plugins(a.config, nullptr);
  ASSERT_TRUE(first.has_value());
  // The codes are known from the preparation alone, before this thread has asked for its list.
  EXPECT_EQ(first->codes, std::vector<std::string>{"A"});
  const auto& listed = thread_plugins(*first);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].code, "A");
  // The same run reuses the list, failure counts and all.
  listed[0].failures.store(3);
  EXPECT_EQ(thread_plugins(*first)[0].failures.load(), 3u);

  // A later run with another configuration never sees the earlier run's list.
  const auto second = prepare_check_plugins(b.config, nullptr);
  ASSERT_TRUE(second.has_value());
  ASSERT_EQ(thread_plugins(*second).size(), 1u);
  EXPECT_EQ(thread_plugins(*second)[0].code, "B");
  // The 3 stored for the first run must not carry over; a zero shows a list loaded anew.
  EXPECT_EQ(thread_plugins(*second)[0].failures.load(), 0u);
  drop_thread_plugins_everywhere();
}

struct PluginFileCase {
  const char* name;
  std::string body;
  std::string diagnostics;
  std::vector<std::string> lines;
};

TEST(CheckPlugins, RecordsJoinTheFilesLines) {
  // "x.lua" holds 21 bytes on two lines.
  const std::string text = "local a = 1\nprint(a)\n";
  // Offsets count bytes from 0, the printed places count from 1. Offset 6 is 1:7; the first line
  // takes 12 bytes with its feed, so 12 is 2:1; 9999 is brought back to 21, the end of the text,
  // which is 3:1. The doubled backslashes leave the escapes to Lua: the feed and byte 27 are
  // printed as \x0a and \x1b, the tab stays as it is.
  const std::vector<PluginFileCase> cases = {
      {"severities and positions",
       "ctx:error({start = 6, ['end'] = 7}, 'e')\nctx:warn({start = 12, ['end'] = 13}, 'w')\n"
       "ctx:hint({start = 0, ['end'] = 0}, 'hidden hint')",
       "{}",
       {"x.lua:1:7: error[P] e", "x.lua:2:1: warning[P] w"}},
      {"a start past the end is shown at the end", "ctx:warn({start = 9999, ['end'] = 1}, 'late')", "{}",
       {"x.lua:3:1: warning[P] late"}},
      {"control bytes and line feeds stay on one line", "ctx:warn({start = 0, ['end'] = 0}, 'a\\nb\\27c\\td')", "{}",
       {"x.lua:1:1: warning[P] a\\x0ab\\x1bc\td"}},
      {"the configuration disables the code", "ctx:warn({start = 0, ['end'] = 0}, 'w')", R"({ "disable": ["P"] })", {}},
      {"the configuration changes its severity", "ctx:warn({start = 0, ['end'] = 0}, 'w')",
       R"({ "severity": { "P": "error" } })", {"x.lua:1:1: error[P] w"}},
      {"the uri and file name it sees", "ctx:warn({start = 0, ['end'] = 0}, ctx.file_name .. ' ' .. ctx.uri:sub(1, 8))",
       "{}", {"x.lua:1:1: warning[P] x.lua file:///"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PluginRoot root("P", c.body, c.diagnostics);
    const fs::path path = root.dir.write("x.lua", text);
    const auto plugins = prepare_check_plugins(root.config, check_plugins_test_uri);
    ASSERT_TRUE(plugins.has_value());
    // The store is empty, so even `print` is an unknown global and gets a line of its own.
    const engine::analysis::StoreRef store =
        std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
    const CheckOutcome outcome = check_file(path, root.dir.path(), store, {}, root.config, false, &*plugins);
    std::vector<std::string> plugin_lines;
    // Keeps the plug-in's lines and drops those of the built-in rules, so a case with no expected
    // lines means that the plug-in's report was hidden.
    for (const auto& line : outcome.lines)
      if (line.find("[P]") != std::string::npos) plugin_lines.push_back(line);
    EXPECT_EQ(plugin_lines, c.lines);
  }
  drop_thread_plugins_everywhere();
}

TEST(CheckPlugins, DirectivesAcceptAndSuppressPluginCodes) {
  PluginRoot root("P", "ctx:warn({start = 0, ['end'] = 0}, 'first')\nctx:warn({start = 50, ['end'] = 51}, 'second')");
  const fs::path path = root.dir.write("x.lua", "local a = 1\n---@diagnostic disable-next-line: P\nprint(a)\n");
  const auto plugins = prepare_check_plugins(root.config, nullptr);
  ASSERT_TRUE(plugins.has_value());
  const engine::analysis::StoreRef store =
      std::make_shared<const engine::analysis::PreResolvedGlobals>(engine::analysis::PreResolvedGlobals::empty());
  const CheckOutcome outcome = check_file(path, root.dir.path(), store, {}, root.config, false, &*plugins);
  // No "unknown diagnostic code" for the plug-in's code; the directive hides the second report
  // and nothing else on its line.
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"x.lua:3:1: warning[undefined-global] undefined global 'print'",
                                                     "x.lua:1:1: warning[P] first"}));
  drop_thread_plugins_everywhere();
}

}  // namespace
}  // namespace orvane::cli
