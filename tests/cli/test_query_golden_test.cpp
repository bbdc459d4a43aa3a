// test-query through the real binary on the add-on fixture: a table of locations with and
// without the packed stubs and the workspace scan, against one golden file, and the error
// cases with their standard error and status. Set ORVANE_UPDATE_GOLDEN=1 to rewrite it.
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
struct QueryBox {
  test::TempDir dir;
  fs::path binary = dir.path() / "bin" / "orvane_ls";
  fs::path addon = dir.path() / "GuildLedger";

  QueryBox() {
    fs::create_directories(binary.parent_path());
    fs::copy_file(ORVANE_LS_BINARY, binary);
    fs::copy(QUERY_ADDON, addon, fs::copy_options::recursive);
    fs::copy(ORVANE_PACKED_STUBS_DIR, dir.path() / "bin" / "stubs", fs::copy_options::recursive);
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
