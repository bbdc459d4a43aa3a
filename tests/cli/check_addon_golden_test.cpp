// `check` through the real binary on the whole add-on fixture, against the game API stubs the
// build packs: golden output and status, the hints, thread counts, and missing or broken stubs.
// Set ORVANE_UPDATE_GOLDEN=1 to rewrite the golden files.
#include <gtest/gtest.h>

#include <cctype>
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

const fs::path ADDON = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger";
const fs::path GOLDEN = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger.golden";
const fs::path PACKED_STUBS = ORVANE_PACKED_STUBS_DIR;
constexpr const char* BLOB = "precomputed.bin.zst";
constexpr const char* STUB_TARGET = " orvane_lsp::lsp::main_loop::stub_loading] ";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The summary's elapsed time ("in 0.1s") is the one part of the output that varies.
std::string mask_seconds(std::string err) {
  const std::string lead = " in ";
  for (std::size_t at = err.find(lead); at != std::string::npos; at = err.find(lead, at + 1)) {
    std::size_t end = at + lead.size();
    while (end < err.size() && (std::isdigit(static_cast<unsigned char>(err[end])) || err[end] == '.')) ++end;
    if (end == at + lead.size() || end >= err.size() || err[end] != 's') continue;
    err.replace(at + lead.size(), end - at - lead.size(), "N.N");
  }
  return err;
}

void expect_golden(const std::string& name, const std::string& actual) {
  const fs::path path = GOLDEN / name;
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    fs::create_directories(GOLDEN);
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(path)) << path << " is missing; run with ORVANE_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(actual, read_file(path)) << "differs from " << path;
}

// A copy of the binary beside a copy of the packed stubs, and the add-on copied next to
// them, so the run writes nothing into the sources and finds no other stubs folder.
struct Sandbox {
  test::TempDir dir;
  fs::path binary = dir.path() / "bin" / "orvane_ls";
  fs::path stubs = dir.path() / "bin" / "stubs";
  fs::path addon = dir.path() / "GuildLedger";

  Sandbox() {
    fs::create_directories(binary.parent_path());
    fs::copy_file(ORVANE_LS_BINARY, binary);
    fs::copy(ADDON, addon, fs::copy_options::recursive);
    if (!fs::exists(PACKED_STUBS / BLOB)) {
      ADD_FAILURE() << "no " << BLOB << " in " << PACKED_STUBS
                    << ": the build packs it from the game API annotation set at ../shared/data/annotations/ "
                       "(beside the project root), which must be present";
      return;
    }
    fs::copy(PACKED_STUBS, stubs, fs::copy_options::recursive);
  }

  test::ProcessResult check(std::vector<std::string> extra = {}, const char* threads = nullptr) const {
    std::vector<std::string> args{binary.string(), "check", addon.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    test::ProcessOptions options;
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    if (threads) options.env["ORVANE_LS_THREADS"] = threads;
    options.cwd = dir.path().string();
    return test::run_process(args, options);
  }
};

TEST(CheckAddonGolden, ReportsTheCrossFileMistakesAgainstTheGameApi) {
  const Sandbox box;
  if (::testing::Test::HasFailure()) return;
  const test::ProcessResult r = box.check();
  EXPECT_EQ(r.status, 1) << r.err;
  expect_golden("check.out", r.out);
  expect_golden("check.err", mask_seconds(r.err));

  // What the golden must hold whatever else changes: the three mistakes that only show
  // against another file, and no game API name taken for an undefined global.
  const char* cross_file[] = {
      "Report.lua:7:8: warning[undefined-field] undefined field 'Clear' on class 'LedgerBook'\n",
      "Report.lua:8:26: warning[type-mismatch] expected `number` for parameter 'copper', got `string`\n",
      "Report.lua:9:48: warning[undefined-field] undefined field 'volume' on class 'LedgerSettingsData'\n",
  };
  for (const char* line : cross_file) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  EXPECT_EQ(r.out.find("[undefined-global]"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("hint["), std::string::npos) << r.out;
}

TEST(CheckAddonGolden, HintsIncludeTheUnusedGlobalFunction) {
  const Sandbox box;
  if (::testing::Test::HasFailure()) return;
  const test::ProcessResult r = box.check({"--severity", "hint"});
  EXPECT_EQ(r.status, 1) << r.err;
  expect_golden("hints.out", r.out);
  expect_golden("hints.err", mask_seconds(r.err));
  EXPECT_NE(r.out.find("Format.lua:17:10: hint[unused-function] unused function 'LedgerFormatSilver' "
                       "(no references in workspace)\n"),
            std::string::npos)
      << r.out;
  // Called only from the other files of the cycle, from the slash command or through the event
  // frame; or unused but under a directive.
  for (const char* quiet :
       {"'LedgerTopRank'", "'LedgerRankFor'", "'LedgerFormatName'", "'LedgerFormatGold'", "'LedgerFormatCopper'"})
    EXPECT_EQ(r.out.find(std::string("unused function ") + quiet), std::string::npos) << quiet << r.out;

  // The check is off unless the configuration enables it.
  std::ofstream(box.addon / ".orvanerc.json", std::ios::trunc)
      << R"({ "library": ["Libs"], "globals": { "read": ["LedgerDB"], "write": ["Ledger*"] } })";
  const test::ProcessResult off = box.check({"--severity", "hint"});
  EXPECT_EQ(off.status, 1) << off.err;
  EXPECT_EQ(off.out.find("unused-function"), std::string::npos) << off.out;
  EXPECT_NE(off.out.find("Report.lua:7:8: warning[undefined-field]"), std::string::npos) << off.out;
}

TEST(CheckAddonGolden, LibraryAndIgnoredFilesReportNoUnusedFunction) {
  const Sandbox box;
  if (::testing::Test::HasFailure()) return;
  const auto write = [&](const fs::path& relative, const std::string& text) {
    fs::create_directories((box.addon / relative).parent_path());
    std::ofstream(box.addon / relative, std::ios::binary | std::ios::trunc) << text;
  };
  // A nested root does not exclude the file itself, so it is scanned and checked; only the
  // outer root's ignore pattern claims it.
  write("Extra/.orvanerc.json",
        R"({ "globals": { "write": ["Ledger*"] }, "diagnostics": { "enable": ["unused-function"] } })");
  write("Extra/Unused.lua", "function LedgerUnusedExtra() end\n");
  write("Libs/LibTally/Unused.lua", "function LibTallyUnused() end\n");
  const auto config = [&](const char* ignore) {
    write(".orvanerc.json", std::string(R"({ "library": ["Libs"], )") + ignore +
                                R"("globals": { "read": ["LedgerDB"], "write": ["Ledger*"] },
                                    "diagnostics": { "enable": ["unused-function"] } })");
  };

  config("");
  const test::ProcessResult kept = box.check({"--severity", "hint"});
  EXPECT_NE(kept.out.find("Extra/Unused.lua:1:10: hint[unused-function] unused function 'LedgerUnusedExtra'"),
            std::string::npos)
      << kept.out;

  config(R"("ignore": ["Extra/Unused.lua"], )");
  const test::ProcessResult ignored = box.check({"--severity", "hint"});
  EXPECT_EQ(ignored.out.find("'LedgerUnusedExtra'"), std::string::npos) << ignored.out;
  // The library folder inside the root stays quiet either way; the add-on's own finding stays.
  for (const test::ProcessResult* r : {&kept, &ignored}) {
    EXPECT_EQ(r->out.find("'LibTallyUnused'"), std::string::npos) << r->out;
    EXPECT_NE(r->out.find("Format.lua:17:10: hint[unused-function] unused function 'LedgerFormatSilver'"),
              std::string::npos)
        << r->out;
  }
}

TEST(CheckAddonGolden, OutputDoesNotDependOnTheThreadCount) {
  const Sandbox box;
  if (::testing::Test::HasFailure()) return;
  const test::ProcessResult one = box.check({"--severity", "hint"}, "1");
  const test::ProcessResult eight = box.check({"--severity", "hint"}, "8");
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(eight.status, 1);
  EXPECT_EQ(one.out, eight.out);
  EXPECT_EQ(mask_seconds(one.err), mask_seconds(eight.err));
  if (!std::getenv("ORVANE_UPDATE_GOLDEN")) { EXPECT_EQ(one.out, read_file(GOLDEN / "hints.out")); }
}

TEST(CheckAddonGolden, WithoutStubsRunsOnTheEmptyStoreAfterAWarning) {
  const Sandbox box;
  if (::testing::Test::HasFailure()) return;
  fs::remove_all(box.stubs);
  const test::ProcessResult r = box.check();
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("[WARN ")) << r.err;
  EXPECT_NE(r.err.find(std::string(STUB_TARGET) +
                       "precomputed stubs not found: no `stubs/` directory next to the executable\n"),
            std::string::npos)
      << r.err;
  expect_golden("no_stubs.out", r.out);
  expect_golden("no_stubs.err", mask_seconds(r.err));
  // The game API is unknown now, the add-on's own cross-file facts are not.
  EXPECT_NE(r.out.find("Events.lua:4:15: warning[undefined-global] undefined global 'CreateFrame'\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("undefined field 'Clear' on class 'LedgerBook'"), std::string::npos) << r.out;

  // A stubs folder without the main blob counts as none, whatever else it holds.
  fs::create_directories(box.stubs);
  std::ofstream(box.stubs / "precomputed-files.bin.zst", std::ios::binary) << "left over";
  const test::ProcessResult empty = box.check();
  EXPECT_EQ(empty.status, 1) << empty.err;
  EXPECT_NE(empty.err.find("precomputed stubs not found: can't read " + (box.stubs / BLOB).string()), std::string::npos)
      << empty.err;
  EXPECT_EQ(empty.out, r.out);
}

TEST(CheckAddonGolden, CorruptBlobEndsTheRun) {
  const Sandbox box;
  if (::testing::Test::HasFailure()) return;
  const fs::path blob = box.stubs / BLOB;
  const std::string good = read_file(blob);
  std::ofstream(blob, std::ios::binary | std::ios::trunc) << good.substr(0, good.size() / 2);
  const test::ProcessResult r = box.check();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  const std::string first_line = r.err.substr(0, r.err.find('\n'));
  EXPECT_TRUE(first_line.starts_with("[ERROR ")) << r.err;
  EXPECT_NE(first_line.find("] Fatal: precomputed stubs blob is corrupt ("), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Checked "), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvane::cli
