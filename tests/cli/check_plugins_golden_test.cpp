// `check` through the real binary with user plug-ins on a copy of the add-on fixture: their
// lines among the built-in ones, their codes accepted by the configuration and the comments,
// the failing plug-in's log lines, and the hostile plug-ins all at once.
// Set ORVANE_UPDATE_GOLDEN=1 to rewrite the golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

const fs::path LEDGER_ADDON = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger";
const fs::path LEDGER_PLUGINS = fs::path(ORVANE_FIXTURES_DIR) / "plugins" / "ledger";
const fs::path HOSTILE_PLUGINS = fs::path(ORVANE_FIXTURES_DIR) / "plugins" / "hostile";
const fs::path PLUGINS_GOLDEN = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger_plugins.golden";

const char* const kLedgerPlugins[] = {"handler-args.lua", "literal-args.lua", "locals.lua", "always-fails.lua"};

// Handlers kept on local tables: one misnamed event parameter, one more under a directive, and a
// frame call whose first argument is no literal.
constexpr const char* kHandlersFile = R"lua(-- Event handlers kept on local tables.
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

std::string read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string mask_elapsed(std::string err) {
  const std::string lead = " in ";
  for (std::size_t at = err.find(lead); at != std::string::npos; at = err.find(lead, at + 1)) {
    std::size_t end = at + lead.size();
    while (end < err.size() && (std::isdigit(static_cast<unsigned char>(err[end])) || err[end] == '.')) ++end;
    if (end == at + lead.size() || end >= err.size() || err[end] != 's') continue;
    err.replace(at + lead.size(), end - at - lead.size(), "N.N");
  }
  return err;
}

// The copy's folder written as "<addon>" so that the golden files hold no temporary path.
std::string mask_folder(std::string text, const fs::path& folder) {
  const std::string from = folder.string();
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "<addon>");
  }
  return text;
}

void expect_plugins_golden(const std::string& name, const std::string& actual) {
  const fs::path path = PLUGINS_GOLDEN / name;
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    fs::create_directories(PLUGINS_GOLDEN);
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(path)) << path << " is missing; run with ORVANE_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(actual, read_whole_file(path)) << "differs from " << path;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The binary beside the packed stubs and the add-on copy with its plug-ins folder.
struct PluginAddon {
  test::TempDir dir;
  fs::path binary = dir.path() / "bin" / "orvane_ls";
  fs::path addon = dir.path() / "GuildLedger";

  explicit PluginAddon(const std::vector<fs::path>& extra_plugins = {}) {
    fs::create_directories(binary.parent_path());
    fs::copy_file(ORVANE_LS_BINARY, binary);
    fs::copy(ORVANE_PACKED_STUBS_DIR, dir.path() / "bin" / "stubs", fs::copy_options::recursive);
    fs::copy(LEDGER_ADDON, addon, fs::copy_options::recursive);
    fs::create_directories(addon / "plugins");
    std::string list;
    for (const char* name : kLedgerPlugins) {
      fs::copy_file(LEDGER_PLUGINS / name, addon / "plugins" / name);
      list += std::string(list.empty() ? "" : ", ") + "\"plugins/" + name + "\"";
    }
    for (const auto& file : extra_plugins) {
      fs::copy_file(file, addon / "plugins" / file.filename());
      list += ", \"plugins/" + file.filename().string() + "\"";
    }
    std::ofstream(addon / "Handlers.lua", std::ios::binary) << kHandlersFile;
    // A plug-in's code is a known code; "ledger-unknown" is not.
    std::ofstream(addon / ".orvanerc.json", std::ios::trunc)
        << R"({ "library": ["Libs"], "globals": { "read": ["LedgerDB"], "write": ["Ledger*"] },)"
        << R"( "diagnostics": { "enable": ["unused-function", "ledger-locals"], "disable": ["ledger-unknown"] },)"
        << R"( "plugins": [)" << list << "] }";
  }

  test::ProcessResult check(const char* threads) const {
    test::ProcessOptions options;
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    options.env["ORVANE_LS_THREADS"] = threads;
    options.cwd = dir.path().string();
    // A guard against hangs, not a speed goal: the hostile set takes ~30 s on two cores under
    // the sanitizers.
    options.timeout_seconds = 120;
    return test::run_process({binary.string(), "check", addon.string()}, options);
  }
};

TEST(CheckPluginsGolden, PluginLinesJoinTheBuiltInOnes) {
  const PluginAddon box;
  const test::ProcessResult one = box.check("1");
  EXPECT_EQ(one.status, 1) << one.err;
  expect_plugins_golden("check.out", one.out);
  expect_plugins_golden("check.err", mask_folder(mask_elapsed(one.err), box.addon));

  EXPECT_NE(one.out.find("Handlers.lua:5:10: warning[ledger-handler-args] handlers:OnEvent names its event 'evt'"),
            std::string::npos)
      << one.out;
  EXPECT_NE(one.out.find("error[ledger-literal-args] frame:RegisterEvent takes a other first"), std::string::npos)
      << one.out;
  EXPECT_NE(one.out.find("[ledger-locals] handlers holds OnEvent,count and reads count"), std::string::npos) << one.out;
  // The directive hides the second handler; the configuration names only known codes but one.
  EXPECT_EQ(one.out.find("quiet:OnEvent"), std::string::npos) << one.out;
  EXPECT_EQ(one.out.find("unknown diagnostic code 'ledger-locals'"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("unknown diagnostic code 'ledger-unknown'"), std::string::npos) << one.out;
  // Four warnings, then one error, then silence.
  EXPECT_EQ(count_of(one.err, "plugin 'ledger-always-fails' failed on "), 4u) << one.err;
  EXPECT_EQ(count_of(one.err, "plugin 'ledger-always-fails' disabled after 5 consecutive failures: runtime error: no ledger for "), 1u)
      << one.err;
  EXPECT_EQ(one.out.find("ledger-always-fails"), std::string::npos) << one.out;

  // Failure counts are per thread, so at 8 threads only the output is fixed.
  const test::ProcessResult eight = box.check("8");
  EXPECT_EQ(eight.status, 1);
  EXPECT_EQ(eight.out, one.out);
  EXPECT_NE(eight.err.find("plugin 'ledger-always-fails' "), std::string::npos) << eight.err;
}

TEST(CheckPluginsGolden, HostilePluginsFailAloneAndTheRestIsUnchanged) {
  std::vector<fs::path> hostile;
  for (const auto& entry : fs::directory_iterator(HOSTILE_PLUGINS)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".lua") continue;
    // Each time-limit plug-in costs a second per file: one of them is enough.
    if (name.starts_with("time_in_") && name != "time_in_upper.lua") continue;
    hostile.push_back(entry.path());
  }
  std::sort(hostile.begin(), hostile.end());
  const PluginAddon plain;
  const PluginAddon box(hostile);
  const test::ProcessResult expected = plain.check("1");
  const auto started = std::chrono::steady_clock::now();
  const test::ProcessResult r = box.check("1");
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "check with " << hostile.size() << " hostile plug-ins: " << seconds << " s\n";
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1) << r.err;

  // Every line of the ledger run stays, in its order.
  std::istringstream lines(expected.out);
  std::size_t from = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = r.out.find(line + "\n", from);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) from = at + line.size();
  }
  // The hostile plug-ins share one code; each that fails does so on every file, so it is warned
  // about four times and disabled at its fifth file.
  const std::size_t failed = count_of(r.err, "plugin 'HOSTILE' failed on ");
  const std::size_t disabled = count_of(r.err, "plugin 'HOSTILE' disabled after 5 consecutive failures: ");
  EXPECT_GT(disabled, 0u) << r.err;
  EXPECT_EQ(failed, 4 * disabled) << r.err;
  EXPECT_NE(r.err.find("plugin 'HOSTILE' failed on Audit.lua: plugin exceeded the time limit (1000 ms)"),
            std::string::npos);
  EXPECT_NE(r.err.find("plugin exceeded the instruction limit (1000000)"), std::string::npos);
}

}  // namespace
}  // namespace orvane::cli
