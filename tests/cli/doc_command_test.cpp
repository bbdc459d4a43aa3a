// The doc command through the real binary: refused roots, an empty project, the add-on fixture
// and the shared annotation set against their golden pages, the class filter and repeated runs.
// Set ORVANE_UPDATE_GOLDEN=1 to rewrite the golden pages.
#include <gtest/gtest.h>

#include <algorithm>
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

const fs::path kLedgerAddon = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger";
const fs::path kDocGoldens = fs::path(ORVANE_FIXTURES_DIR) / "doc";
// The shared annotation set beside the project root, read only.
const fs::path kSharedCore =
    fs::path(ORVANE_FIXTURES_DIR).parent_path().parent_path().parent_path() / "shared" / "data" / "annotations" /
    "Annotations" / "Core";
constexpr const char* kWrote = "orvane_ls::cli::doc] Wrote docs to ";

std::string read_doc_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void expect_doc_golden(const fs::path& golden, const std::string& actual) {
  if (std::getenv("ORVANE_UPDATE_GOLDEN")) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << actual;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; run with ORVANE_UPDATE_GOLDEN=1 to write it";
  EXPECT_EQ(actual, read_doc_file(golden)) << "differs from " << golden;
}

std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

test::ProcessResult run_doc_command(std::vector<std::string> args) {
  args.insert(args.begin(), "doc");
  return test::run_orvane_ls(std::move(args), {.timeout_seconds = 120});
}

TEST(DocCommand, ARootThatIsNoFolderEndsWithStatusOne) {
  test::TempDir dir;
  const fs::path file = dir.write("file.lua", "x = 1\n");
  const fs::path out = dir.path() / "out";
  for (const fs::path& root : {file, dir.path() / "missing"}) {
    const auto run = run_doc_command({root.string(), "--out-dir", out.string()});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("[ERROR orvane_ls::cli::doc] Not a directory: " + root.string() + "\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Wrote docs"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(DocCommand, AnEmptyProjectIntoADeepFolder) {
  test::TempDir dir;
  fs::create_directories(dir.path() / "empty");
  const std::string out = (dir.path() / "a" / "b" / "c").string();
  const auto run = run_doc_command({(dir.path() / "empty").string(), "--out-dir", out});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(kWrote + out + "\n"), std::string::npos) << run.err;
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"index.md"}));
  EXPECT_EQ(read_doc_file(fs::path(out) / "index.md"), "# API Reference\n\nNo classes found.\n");
}

TEST(DocCommand, AnOutputFolderThatCannotBeMadeIsTheCommandsError) {
  test::TempDir dir;
  const fs::path blocker = dir.write("blocker", "a file\n");
  const auto run = run_doc_command({dir.path().string(), "--out-dir", (blocker / "out").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Error: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((blocker / "out").string()), std::string::npos) << run.err;
}

TEST(DocCommand, TheAddOnFixtureAgainstItsGoldens) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out";
  // A link to the add-on as the root: made canonical, so its classes are still under it.
  fs::create_directory_symlink(kLedgerAddon, dir.path() / "ledger_link");
  const auto run = run_doc_command({(dir.path() / "ledger_link").string(), "--out-dir", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(kWrote + out.string() + "\n"), std::string::npos) << run.err;
  const std::vector<std::string> pages = files_in(out);
  // LedgerFrame and LedgerRowTemplate are classes of the add-on's UI XML.
  EXPECT_EQ(pages, (std::vector<std::string>{"LedgerAuditOptions.md", "LedgerBook.md", "LedgerDescribeMixin.md",
                                             "LedgerEntry.md", "LedgerFrame.md", "LedgerPanel.md",
                                             "LedgerRowTemplate.md", "LedgerSettingsData.md", "index.md"}));
  for (const std::string& page : pages) expect_doc_golden(kDocGoldens / "guild_ledger" / page, read_doc_file(out / page));
}

TEST(DocCommand, TheClassFilterAndRunsIntoOneFolder) {
  test::TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  const std::string stale = "stale page\n";
  std::ofstream(out / "LedgerBook.md", std::ios::binary) << stale;
  std::ofstream(out / "Gone.md", std::ios::binary) << stale;
  // Named twice: a class of the add-on and one of the game API; a name of no class is passed over.
  const auto run = run_doc_command({kLedgerAddon.string(), "--out-dir", out.string(), "--class", "LedgerBook",
                                    "--class", "Frame", "--class", "NoSuchClass"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("NoSuchClass"), std::string::npos) << run.err;
  EXPECT_EQ(files_in(out), (std::vector<std::string>{"Frame.md", "Gone.md", "LedgerBook.md", "index.md"}));
  EXPECT_EQ(read_doc_file(out / "LedgerBook.md"), read_doc_file(kDocGoldens / "guild_ledger" / "LedgerBook.md"));
  EXPECT_EQ(read_doc_file(out / "Gone.md"), stale);
  const std::string index = read_doc_file(out / "index.md");
  EXPECT_NE(index.find("| [Frame](Frame.md) |"), std::string::npos) << index;
  EXPECT_NE(index.find("| [LedgerBook](LedgerBook.md) |"), std::string::npos) << index;
}

TEST(DocCommand, TheSharedAnnotationSetAgainstItsGoldens) {
  ASSERT_TRUE(fs::is_directory(kSharedCore)) << "the shared annotation set is missing: " << kSharedCore;
  test::TempDir dir;
  const fs::path out = dir.path() / "out";
  const auto run = run_doc_command({kSharedCore.string(), "--out-dir", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string index = read_doc_file(out / "index.md");
  // Every row names a class with a page of its own.
  std::istringstream lines(index);
  std::string line;
  std::size_t rows = 0;
  std::string first_rows;
  while (std::getline(lines, line)) {
    if (line.rfind("| [", 0) != 0) continue;
    const std::string name = line.substr(3, line.find(']') - 3);
    EXPECT_TRUE(fs::exists(out / (name + ".md"))) << name;
    if (rows++ < 20) first_rows += line + "\n";
  }
  EXPECT_GT(rows, 500u);
  // Every class the set declares has its row.
  for (const auto& entry : fs::recursive_directory_iterator(kSharedCore)) {
    if (entry.path().extension() != ".lua") continue;
    std::istringstream source(read_doc_file(entry.path()));
    while (std::getline(source, line)) {
      if (line.rfind("---@class ", 0) != 0) continue;
      const std::string rest = line.substr(10);
      const std::string name = rest.substr(0, rest.find_first_of(" :<\t\r"));
      EXPECT_NE(index.find("| [" + name + "](" + name + ".md) |"), std::string::npos) << name << " in " << entry.path();
    }
  }
  EXPECT_EQ(files_in(out).size(), rows + 1);
  expect_doc_golden(kDocGoldens / "annotations_core" / "index_first_rows.md", first_rows);
  for (const char* page : {"Frame.md", "FontString.md"}) {
    expect_doc_golden(kDocGoldens / "annotations_core" / page, read_doc_file(out / page));
  }
}

}  // namespace
}  // namespace orvane::cli
