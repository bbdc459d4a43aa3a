// test-query through the real binary on the add-on fixture: a table of locations with and
// without the packed stubs and the workspace scan, against one golden file, and the error
// cases with their standard error and status; the same with the ledger plug-ins configured.
// Set ORVANE_UPDATE_GOLDEN=1 to rewrite the golden files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

const fs::path QUERY_ADDON = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger";
const fs::path QUERY_GOLDEN = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger.golden" / "test_query.out";
const fs::path QUERY_PLUGINS_GOLDEN =
    fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger.golden" / "test_query_plugins.out";
const fs::path QUERY_LEDGER_PLUGINS = fs::path(ORVANE_FIXTURES_DIR) / "plugins" / "ledger";

const char* const kQueryLedgerPlugins[] = {"handler-args.lua", "literal-args.lua", "locals.lua", "always-fails.lua"};

// Handlers on local tables: a misnamed event parameter, one more under a directive, and a frame
// call whose first argument is no literal.
constexpr const char* kQueryHandlersFile = R"lua(-- Event handlers kept on local tables.
local _, ns = ...

local handlers = { count = 0 }
function handlers:OnEvent(evt, ...)
  if evt == "PLAYER_LOGIN" then ns.ready = handlers.count end
end

local quiet = {}
---@diagnostic disable-next-line: ledger-handler-args
function quiet:OnEvent(name) end

local frame = CreateFrame("Frame")
frame:RegisterEvent(ns.eventName)
ns.handlers, ns.quiet = handlers, quiet
)lua";

// Reports far past the end of any file; the line must still show, at the text's end.
constexpr const char* kQueryFarPlugin = R"lua(return {
  code = "ledger-far",
  run = function(ctx)
    if ctx.file_name == "Handlers.lua" then ctx:warn({ start = 100000, ["end"] = 100001 }, "far") end
  end,
}
)lua";

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string replace_every(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The binary beside the packed stubs, the add-on copied next to them; runs from the add-on.
// `with_plugins`: the ledger plug-ins in the copy's plugins folder, named by its configuration.
struct QueryBox {
  test::TempDir dir;
  fs::path binary = dir.path() / "bin" / "orvane_ls";
  fs::path addon = dir.path() / "GuildLedger";

  explicit QueryBox(bool with_plugins = false) {
    fs::create_directories(binary.parent_path());
    fs::copy_file(ORVANE_LS_BINARY, binary);
    fs::copy(QUERY_ADDON, addon, fs::copy_options::recursive);
    fs::copy(ORVANE_PACKED_STUBS_DIR, dir.path() / "bin" / "stubs", fs::copy_options::recursive);
    if (!with_plugins) return;
    fs::create_directories(addon / "plugins");
    std::string list;
    for (const char* name : kQueryLedgerPlugins) {
      fs::copy_file(QUERY_LEDGER_PLUGINS / name, addon / "plugins" / name);
      list += std::string(list.empty() ? "" : ", ") + "\"plugins/" + name + "\"";
    }
    std::ofstream(addon / "plugins" / "far.lua", std::ios::binary) << kQueryFarPlugin;
    list += ", \"plugins/far.lua\"";
    std::ofstream(addon / "Handlers.lua", std::ios::binary) << kQueryHandlersFile;
    std::ofstream(addon / ".orvanerc.json", std::ios::trunc)
        << R"({ "library": ["Libs"], "globals": { "read": ["LedgerDB"], "write": ["Ledger*"] },)"
        << R"( "diagnostics": { "enable": ["unused-function", "ledger-locals"] },)"
        << R"( "plugins": [)" << list << "] }";
  }

  test::ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), {binary.string(), "test-query"});
    test::ProcessOptions options;
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    options.cwd = addon.string();
    return test::run_process(args, options);
  }
};

TEST(TestQueryGolden, LocationsOnTheAddonWithAndWithoutStubsAndScan) {
  const QueryBox box;
  const std::vector<std::vector<std::string>> cases = {
      // A global function called in another file: hover, external definition, its call.
      {"Report.lua:8:9"},
      {"Report.lua:8:9", "--scan-dir", "."},
      {"Report.lua:8:9", "--with-stubs", "--scan-dir", "."},
      // Inside the arguments: the signature.
      {"Report.lua:8:26", "--with-stubs", "--scan-dir", "."},
      // A method of a class of another file, and members after the dot.
      {"Report.lua:6:8", "--with-stubs", "--scan-dir", "."},
      {"Report.lua:5:19", "--scan-dir", "."},
      // A local with its references; a documented function with two returns.
      {"Audit.lua:21:9"},
      {"Audit.lua:27:24", "--with-stubs", "--scan-dir", "."},
      // Names in scope: few without the stubs, many more with them.
      {"Audit.lua:21:19"},
      {"Audit.lua:21:19", "--with-stubs"},
      // Syntax errors; the directive on a rule diagnostic and the enabled unused-function.
      {"Broken.lua:2:3"},
      {"Format.lua:17:10", "--with-stubs", "--scan-dir", "."},
      {"Format.lua:6:9", "--with-stubs", "--scan-dir", "."},
  };
  std::string actual;
  for (const std::vector<std::string>& args : cases) {
    const test::ProcessResult r = box.run(args);
    actual += "$ test-query";
    for (const std::string& arg : args) actual += " " + arg;
    actual += "\n" + r.out + "status " + std::to_string(r.status) + "\n\n";
    EXPECT_EQ(r.status, 0) << r.err;
  }
  actual = replace_every(actual, box.addon.string(), "<addon>");
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    std::ofstream(QUERY_GOLDEN, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(QUERY_GOLDEN)) << QUERY_GOLDEN << " is missing; run with ORVANE_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(actual, read_whole(QUERY_GOLDEN)) << "differs from " << QUERY_GOLDEN;
}

TEST(TestQueryGolden, PluginDiagnosticsJoinTheRuleOnes) {
  const QueryBox box(/*with_plugins=*/true);
  const std::vector<std::vector<std::string>> cases = {
      // All three ledger plug-ins report here; the directive hides quiet:OnEvent.
      {"Handlers.lua:5:27"},
      {"Handlers.lua:5:27", "--with-stubs", "--scan-dir", "."},
      // A report at offset 0 of another file, and a file no plug-in reports on.
      {"Events.lua:4:7"},
      {"Report.lua:8:9", "--scan-dir", "."},
  };
  std::string actual;
  for (const std::vector<std::string>& args : cases) {
    const test::ProcessResult r = box.run(args);
    actual += "$ test-query";
    for (const std::string& arg : args) actual += " " + arg;
    actual += "\n" + r.out + "status " + std::to_string(r.status) + "\n\n";
    EXPECT_EQ(r.status, 0) << r.err;
    // Each load is logged; the failing plug-in fails on the queried file alone and stays quiet.
    EXPECT_NE(r.err.find("loaded plugin 'ledger-locals' from "), std::string::npos) << r.err;
    const std::string file = args[0].substr(0, args[0].find(':'));
    EXPECT_NE(r.err.find("plugin 'ledger-always-fails' failed on " + file + ": runtime error: no ledger for " + file),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("ledger-always-fails"), std::string::npos) << r.out;
  }
  EXPECT_EQ(actual.find("quiet:OnEvent"), std::string::npos) << actual;
  actual = replace_every(actual, box.addon.string(), "<addon>");
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    std::ofstream(QUERY_PLUGINS_GOLDEN, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(QUERY_PLUGINS_GOLDEN))
      << QUERY_PLUGINS_GOLDEN << " is missing; run with ORVANE_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(actual, read_whole(QUERY_PLUGINS_GOLDEN)) << "differs from " << QUERY_PLUGINS_GOLDEN;
}

TEST(TestQueryGolden, ErrorsGoToStandardErrorWithStatusOne) {
  const QueryBox box;
  for (const char* location : {"Report.lua:0:1", "Report.lua:8", ":8:9", "Report.lua:8:4294967296"}) {
    const test::ProcessResult r = box.run({location});
    EXPECT_EQ(r.status, 1) << location;
    EXPECT_EQ(r.out, "") << location;
    EXPECT_EQ(r.err, "Error: Expected FILE:LINE:COL (1-based)\n") << location;
  }
  const test::ProcessResult missing = box.run({"Nowhere.lua:1:1"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err.rfind("Error: Nowhere.lua: ", 0), 0u) << missing.err;
  // The location alone is required by the grammar.
  EXPECT_EQ(box.run({}).status, 2);
}

}  // namespace
}  // namespace orvane::cli
