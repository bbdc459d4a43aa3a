// The regenerate-stubs command through the real binary against stand-ins of its three
// repositories (git's URL rewriting points the built-in addresses at them): the
// success run and what it leaves, its timing and log lines, the endings, and the old
// blobs left byte-identical by every stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/stub_file_contents.hpp"
#include "engine/pre_globals/blob/stub_loader.hpp"
#include "platform/regex.hpp"
#include "stub_gen/orchestrate/regeneration_run.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"
#include "stub_source_stand_ins/stub_source_stand_ins.hpp"
#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using stand_ins::AnnotationsSize;
using stand_ins::StubSourceStandIns;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool has_line(const std::string& text, const std::string& line) {
  for (const std::string& each : lines_of(text)) {
    if (each == line) return true;
  }
  return false;
}

std::size_t line_index(const std::vector<std::string>& lines, const std::string& start) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) == 0) return i;
  }
  return lines.size();
}

const std::string ORCHESTRATE = "orvane_stub_gen::stub_gen::orchestrate] ";
const std::string ERROR_LINE = "[ERROR " + ORCHESTRATE;
const std::string INFO_LINE = "[INFO  " + ORCHESTRATE;

std::vector<std::string> work_folders_in(const fs::path& temp) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(temp)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("orvane-ls-stub-gen-", 0) == 0) names.push_back(name);
  }
  return names;
}

// A test's own stand-ins and a way to run the command against them.
struct Regeneration {
  test::TempDir dir;
  std::unique_ptr<StubSourceStandIns> sources;

  explicit Regeneration(AnnotationsSize size) : sources(std::make_unique<StubSourceStandIns>(dir.path() / "s", size)) {}

  test::ProcessResult run(std::map<std::string, std::optional<std::string>> extra = {}, const char* log = "info") const {
    test::ProcessOptions options;
    options.env = sources->child_env();
    options.env["ORVANE_LS_LOG"] = log;
    options.env["ORVANE_LS_LOG_STYLE"] = "never";
    for (auto& [name, value] : extra) options.env[name] = value;
    options.timeout_seconds = 240;
    return test::run_orvane_ls({"regenerate-stubs"}, options);
  }

  // Old outputs whose bytes every stop must leave as they are.
  void place_old_outputs() const {
    for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst", "precomputed-provenance.txt"}) {
      std::ofstream(sources->output_dir() / name, std::ios::binary) << "old " << name;
    }
  }
  void expect_old_outputs(const std::string& what) const {
    for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst", "precomputed-provenance.txt"}) {
      EXPECT_EQ(read_text(sources->output_dir() / name), std::string("old ") + name) << what << ": " << name;
    }
  }
};

// The full-size success run, made once and read by several tests.
struct FullRun {
  Regeneration regeneration{AnnotationsSize::Full};
  test::ProcessResult first;
  std::vector<std::string> clones_after_first;
  std::vector<stand_ins::RecordedRequest> http_requests_after_first;
};

const FullRun& full_run() {
  static const FullRun* run = [] {
    auto* made = new FullRun;
    made->first = made->regeneration.run({}, "debug");
    made->http_requests_after_first = made->regeneration.sources->http().requests();
    for (const fs::directory_entry& entry : fs::directory_iterator(made->regeneration.sources->clones_dir())) {
      made->clones_after_first.push_back(entry.path().filename().string());
    }
    std::sort(made->clones_after_first.begin(), made->clones_after_first.end());
    return made;
  }();
  return *run;
}

TEST(RegenerateStubs, FullRunEndsWithDoneAndWritesBothBlobsAndTheProvenance) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const std::vector<std::string> lines = lines_of(run.first.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), INFO_LINE + "Done!");
  EXPECT_LT(line_index(lines, INFO_LINE + "Cleaning up temp dir..."), line_index(lines, INFO_LINE + "Done!"));

  const StubSourceStandIns& sources = *run.regeneration.sources;
  const fs::path out = sources.output_dir();
  auto loaded = engine::pre_globals::blob::load_precomputed_stubs_from(out);
  ASSERT_TRUE(loaded.ok()) << loaded.error().text();
  const auto& store = loaded.value().globals;

  for (const std::string_view branch : RESOURCE_BRANCHES) {
    EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Resolved BlizzardInterfaceResources " + std::string(branch) +
                                             " commit: " + sources.resources().head(std::string(branch))))
        << branch;
  }
  const std::string annotations_commit = sources.annotations().head("master");
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Resolved vscode-wow-api commit: " + annotations_commit));

  const std::vector<std::string> provenance = lines_of(read_text(out / "precomputed-provenance.txt"));
  ASSERT_EQ(provenance.size(), 13u) << read_text(out / "precomputed-provenance.txt");
  EXPECT_EQ(provenance[0], "# orvane-ls precomputed stubs");
  EXPECT_TRUE(platform::Regex(R"(^# Generated: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)").find(provenance[1]))
      << provenance[1];
  EXPECT_EQ(provenance[2], "# Source: https://github.com/Ketho/vscode-wow-api.git @ " + annotations_commit);
  std::size_t at = 3;
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) {
    EXPECT_EQ(provenance[at++], "# Source: https://github.com/Gethe/wow-ui-source.git @ " +
                                    sources.ui_source().head(branch).substr(0, 12) + " (branch: " + branch + ")");
  }
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) {
    EXPECT_EQ(provenance[at++], "# Source: https://github.com/Ketho/BlizzardInterfaceResources.git @ " +
                                    sources.resources().head(branch) + " (branch: " + branch + ")");
  }
  EXPECT_EQ(provenance[11],
            "# Symbols: " + std::to_string(store.symbols.len()) + ", Functions: " +
                std::to_string(store.functions.len()) + ", Tables: " + std::to_string(store.tables.len()));
  const auto contents = engine::pre_globals::blob::load_stub_file_contents_from(out);
  EXPECT_GT(contents.size(), 1000u);
  EXPECT_EQ(provenance[12], "# Embedded source files: " + std::to_string(contents.size()));
  EXPECT_EQ(read_text(out / "precomputed-provenance.txt").back(), '\n');
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Provenance written to: " + (out / "precomputed-provenance.txt").string()));

  // The work folder is gone after success; the clones stay.
  EXPECT_TRUE(work_folders_in(sources.temp_dir()).empty());
  EXPECT_EQ(run.clones_after_first,
            (std::vector<std::string>{"vscode-wow-api", "wow-ui-source-classic", "wow-ui-source-classic_era",
                                      "wow-ui-source-forever", "wow-ui-source-live"}));
}

TEST(RegenerateStubs, FullRunListsTheWikiCategoriesAndFetchesTheGameDataFromTheOrigin) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const std::string sources_info = "[INFO  orvane_stub_gen::stub_gen::sources]   ";
  for (const char* line : {"Category:API_functions: 1200 functions", "Category:API_functions/Removed: 2 functions",
                           "Category:API_functions/deprecated: 3 functions", "Category:API_functions/Noflavor: 0 functions",
                           "Discovered 1203 unique function names from wiki categories",
                           "Using retail build: 11.0.2.56421"}) {
    EXPECT_TRUE(has_line(run.first.err, sources_info + line)) << line << "\n" << run.first.err;
  }
  const std::string host = run.regeneration.sources->http().origin().substr(std::string("http://").size());
  EXPECT_TRUE(has_line(run.first.err, sources_info + "Fetching GlobalStrings from " + host + "..."));

  // Exactly the listing pages and the three game-data requests, each with the generator's user agent.
  std::vector<std::string> targets;
  for (const auto& request : run.http_requests_after_first) {
    EXPECT_EQ(request.method, "GET") << request.target;
    EXPECT_EQ(request.header("user-agent"), "orvane-ls-stub-generator/1.0") << request.target;
    targets.push_back(request.target);
  }
  std::vector<std::string> expected = {
      stand_ins::wiki_listing_target("Category:API_functions", std::nullopt),
      stand_ins::wiki_listing_target("Category:API_functions", "500|page"),
      stand_ins::wiki_listing_target("Category:API_functions", "1000|page"),
      stand_ins::wiki_listing_target("Category:API_functions/Removed", std::nullopt),
      stand_ins::wiki_listing_target("Category:API_functions/deprecated", std::nullopt),
      stand_ins::wiki_listing_target("Category:API_functions/Noflavor", std::nullopt),
      "/api/builds/wow/latest",
      "/db2/GlobalStrings/csv?build=11.0.2.56421&locale=enUS",
      "/db2/GlobalColor/csv",
  };
  std::sort(targets.begin(), targets.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(targets, expected);
}

TEST(RegenerateStubs, TimingLinesAtDebugStandWhereTheirRowsEnd) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const std::vector<std::string> lines = lines_of(run.first.err);
  const std::string timing = "[DEBUG " + ORCHESTRATE + "[TIMING] ";
  std::vector<std::string> labels;
  std::vector<std::size_t> where;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(timing, 0) != 0) continue;
    const std::string rest = lines[i].substr(timing.size());
    // The label padded to 40 (a longer one whole), one space, the seconds right-aligned in 8, "s".
    ASSERT_GE(rest.size(), 50u) << rest;
    EXPECT_EQ(rest.back(), 's') << rest;
    EXPECT_TRUE(platform::Regex(R"(^ *\d+\.\d\d$)").find(rest.substr(rest.size() - 9, 8))) << rest;
    EXPECT_EQ(rest[rest.size() - 10], ' ') << rest;
    const std::string padded = rest.substr(0, rest.size() - 10);
    const std::string label = padded.substr(0, padded.find_last_not_of(' ') + 1);
    EXPECT_EQ(padded.size(), std::max<std::size_t>(label.size(), 40)) << rest;
    labels.push_back(label);
    where.push_back(i);
  }
  std::vector<std::string> expected;
  for (std::size_t row = 1; row <= 23; ++row) {
    if (row >= 17 && row <= 20) continue;
    expected.emplace_back(row_label(row));
  }
  ASSERT_EQ(labels, expected);
  // Rows 21 and 22 follow the compressed files blob and the written main blob.
  EXPECT_EQ(lines[where[16] - 1].rfind(INFO_LINE + "  Compressed files blob: ", 0), 0u) << lines[where[16] - 1];
  EXPECT_EQ(lines[where[17] - 1].rfind(INFO_LINE + "Blob written to: ", 0), 0u) << lines[where[17] - 1];
  EXPECT_LT(where[18], line_index(lines, INFO_LINE + "Done!"));
  EXPECT_GT(where[18], line_index(lines, INFO_LINE + "Cleaning up temp dir..."));
}

TEST(RegenerateStubs, SecondRunAtInfoUpdatesTheCachedClonesInPlace) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const Regeneration& regeneration = run.regeneration;
  StubSourceStandIns& sources = *regeneration.sources;
  const fs::path live = sources.clones_dir() / "wow-ui-source-live";
  std::ofstream(live / ".git" / "orvane-marker") << "kept by an update in place";
  sources.ui_source().add_commit("live", "Interface/FrameXML/Added.lua", "Added = 1\n");

  const test::ProcessResult second = regeneration.run();
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err.find("[TIMING]"), std::string::npos);
  EXPECT_TRUE(has_line(second.err, INFO_LINE + "Cleaning up temp dir..."));
  EXPECT_TRUE(has_line(second.err, INFO_LINE + "Done!"));
  EXPECT_EQ(second.err.find("could not update cached clone"), std::string::npos) << second.err;
  EXPECT_TRUE(fs::exists(live / ".git" / "orvane-marker"));
  EXPECT_TRUE(fs::exists(live / "Interface" / "FrameXML" / "Added.lua"));
  const std::string provenance = read_text(sources.output_dir() / "precomputed-provenance.txt");
  EXPECT_NE(provenance.find("@ " + sources.ui_source().head("live").substr(0, 12) + " (branch: live)"),
            std::string::npos)
      << provenance;
}

// The main blob's write fails after the files blob and the provenance are in place: the
// pairing of a stop between the files, never a torn file.
TEST(RegenerateStubs, AMainBlobThatCannotBeWrittenLeavesTheNewFilesBlobBesideTheOldOne) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  test::TempDir out;
  fs::copy(fs::path(ORVANE_SOURCE_DIR) / "stubs" / "overrides", out.path() / "overrides", fs::copy_options::recursive);
  // A folder at the blob's name cannot be renamed over, even by root.
  fs::create_directories(out.path() / "precomputed.bin.zst" / "old");
  out.write("precomputed-files.bin.zst", "old files");
  const test::ProcessResult stopped = run.regeneration.run({{"ORVANE_LS_REGEN_OUTPUT_DIR", out.path().string()}});
  EXPECT_EQ(stopped.status, 101) << stopped.err;
  EXPECT_EQ(lines_of(stopped.err).back().rfind("Error: ", 0), 0u) << stopped.err;
  EXPECT_NE(lines_of(stopped.err).back().find("precomputed.bin.zst"), std::string::npos) << stopped.err;
  EXPECT_TRUE(fs::is_directory(out.path() / "precomputed.bin.zst" / "old"));
  EXPECT_NE(read_text(out.path() / "precomputed-files.bin.zst"), "old files");
  EXPECT_EQ(read_text(out.path() / "precomputed-provenance.txt").rfind("# orvane-ls precomputed stubs\n", 0), 0u);
  // Nothing half-written is left beside them.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(out.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"overrides", "precomputed-files.bin.zst", "precomputed-provenance.txt",
                                             "precomputed.bin.zst"}));
}

// What `check` prints for the add-on with the blobs in `stubs` beside a copy of the binary.
test::ProcessResult check_with_stubs(const fs::path& stubs, const fs::path& sandbox) {
  const fs::path binary = sandbox / "bin" / "orvane_ls";
  fs::create_directories(binary.parent_path() / "stubs");
  fs::copy_file(ORVANE_LS_BINARY, binary);
  for (const char* name : {"precomputed.bin.zst", "precomputed-files.bin.zst"}) {
    fs::copy_file(stubs / name, binary.parent_path() / "stubs" / name);
  }
  const fs::path addon = sandbox / "GuildLedger";
  fs::copy(fs::path(ORVANE_FIXTURES_DIR) / "addons" / "guild_ledger", addon, fs::copy_options::recursive);
  test::ProcessOptions options;
  options.cwd = sandbox.string();
  return test::run_process({binary.string(), "check", addon.string()}, options);
}

// The regeneration leaves out the vendor Wiki.lua (its generated replacement is not
// built yet), the only vendor file that declares CreateFrame; our override
// NamedFrameGlobals.lua declares it too, so the add-on checks alike on both.
TEST(RegenerateStubs, RegeneratedBlobsCheckTheAddOnLikeThePackedOnes) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  test::TempDir packed_sandbox, regenerated_sandbox;
  const test::ProcessResult packed = check_with_stubs(ORVANE_PACKED_STUBS_DIR, packed_sandbox.path());
  const test::ProcessResult regenerated =
      check_with_stubs(run.regeneration.sources->output_dir(), regenerated_sandbox.path());
  EXPECT_EQ(regenerated.status, packed.status);
  EXPECT_EQ(regenerated.out, packed.out);
  EXPECT_NE(packed.out.find("Broken.lua:5:3: error[syntax]"), std::string::npos) << packed.out;
  EXPECT_EQ(regenerated.out.find("undefined global 'CreateFrame'"), std::string::npos) << regenerated.out;
}

TEST(RegenerateStubs, SmallAnnotationsStopAtTheCountCheckLeavingTheOldOutputs) {
  const Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  const std::vector<std::string> lines = lines_of(run.err);
  std::vector<std::string> short_counts;
  for (const std::string& line : lines) {
    const std::string lead = "[ERROR orvane_stub_gen::stub_gen::util] Stub count below minimum: ";
    if (line.rfind(lead, 0) == 0) short_counts.push_back(line.substr(lead.size(), line.find(':', lead.size()) - lead.size()));
  }
  EXPECT_EQ(short_counts, (std::vector<std::string>{"symbols", "functions", "tables", "files", "globals", "classes"}));
  EXPECT_EQ(lines.back(),
            "Error: Stub regeneration produced truncated data — 6 count(s) below minimum thresholds. This usually "
            "indicates a network failure or upstream repo structure change. Check the log output above for errors.");
  regeneration.expect_old_outputs("count check");
  // The submodule came with the checkout, and both reached the combined folder of the
  // work folder, which a stopped run leaves.
  const fs::path submodule_file = fs::path("Annotations") / "FrameXML" / "Interface" / "FrameXML" / "FixtureFrame.lua";
  EXPECT_TRUE(fs::is_regular_file(regeneration.sources->clones_dir() / "vscode-wow-api" / submodule_file));
  const std::vector<std::string> work = work_folders_in(regeneration.sources->temp_dir());
  ASSERT_EQ(work.size(), 1u);
  const fs::path combined = regeneration.sources->temp_dir() / work[0] / "combined-stubs";
  EXPECT_TRUE(fs::is_regular_file(combined / submodule_file));
  EXPECT_TRUE(fs::is_regular_file(combined / "Annotations" / "Core" / "Globals.lua"));
  EXPECT_TRUE(fs::is_regular_file(combined / "overrides" / "NamedFrameGlobals.lua"));
}

TEST(RegenerateStubs, AFailedNonRetailBranchEndsInTheAbortRule) {
  Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/classic"});
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_TRUE(has_line(run.err, ERROR_LINE + "could not clone branch classic")) << run.err;
  EXPECT_TRUE(has_line(run.err, ERROR_LINE + "Data source failure: wow-ui-source classic: clone failed")) << run.err;
  EXPECT_EQ(lines_of(run.err).back(),
            "Error: Stub regeneration aborted — 1 data source(s) failed or returned insufficient data. This usually "
            "indicates a network failure or upstream repo structure change. Check the log output above for errors.");
  // The abort comes before the count check.
  EXPECT_EQ(run.err.find("Stub count below minimum"), std::string::npos);
  regeneration.expect_old_outputs("abort rule");
}

TEST(RegenerateStubs, RefreshMakesEveryCheckoutAfreshAndALiveFailureOnlyWarns) {
  Regeneration regeneration(AnnotationsSize::Small);
  ASSERT_EQ(regeneration.run().status, 101);
  const fs::path clones = regeneration.sources->clones_dir();
  for (const char* folder : {"vscode-wow-api", "wow-ui-source-live", "wow-ui-source-forever"}) {
    std::ofstream(clones / folder / ".git" / "orvane-marker") << "gone after a fresh clone";
  }
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/live"});
  const test::ProcessResult run = regeneration.run({{"ORVANE_LS_REFRESH_CLONES", ""}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_FALSE(fs::exists(clones / "vscode-wow-api" / ".git" / "orvane-marker"));
  EXPECT_FALSE(fs::exists(clones / "wow-ui-source-forever" / ".git" / "orvane-marker"));
  // The failed live clone keeps its old folder, and is only a warning.
  EXPECT_TRUE(fs::exists(clones / "wow-ui-source-live" / ".git" / "orvane-marker"));
  EXPECT_TRUE(has_line(run.err, "[WARN  " + ORCHESTRATE + "could not clone live branch")) << run.err;
  EXPECT_EQ(run.err.find("Data source failure"), std::string::npos) << run.err;
}

TEST(RegenerateStubs, FatalStopsEndWithOneErrorLineAndStatusOne) {
  struct Case {
    const char* name;
    std::function<std::map<std::string, std::optional<std::string>>(Regeneration&)> prepare;
    std::function<std::string(const Regeneration&)> line;
    int status = 1;
  };
  const std::string resources_url = "https://github.com/Ketho/BlizzardInterfaceResources.git";
  std::vector<Case> cases = {
      {"a missing resource branch",
       [](Regeneration& r) {
         stand_ins::run_fixture_git(r.sources->resources().path(), {"update-ref", "-d", "refs/heads/forever"});
         return std::map<std::string, std::optional<std::string>>{};
       },
       [&](const Regeneration&) {
         return ERROR_LINE + "Could not resolve BlizzardInterfaceResources branches: " + resources_url +
                " has no branch forever";
       }},
      {"git missing from PATH",
       [](Regeneration& r) {
         return std::map<std::string, std::optional<std::string>>{{"PATH", (r.dir.path() / "nothing").string()}};
       },
       [&](const Regeneration&) {
         return ERROR_LINE + "Could not resolve BlizzardInterfaceResources branches: git ls-remote " + resources_url +
                ": No such file or directory (os error 2)";
       }},
      {"ORVANE_LS_PELLAM_CLONE naming a file",
       [](Regeneration& r) {
         const fs::path file = r.dir.write("a-file", "not a folder");
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_PELLAM_CLONE", file.string()}};
       },
       [](const Regeneration& r) {
         return ERROR_LINE + "ORVANE_LS_PELLAM_CLONE path does not exist or is not a directory: " +
                (r.dir.path() / "a-file").string();
       }},
      {"an annotations clone that fails",
       [](Regeneration& r) {
         stand_ins::run_fixture_git(r.sources->annotations().path(), {"update-ref", "-d", "refs/heads/master"});
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration&) { return ERROR_LINE + "git clone failed"; }},
      {"rev-parse failing outside a repository",
       [](Regeneration& r) {
         fs::create_directories(r.dir.path() / "not-a-clone");
         return std::map<std::string, std::optional<std::string>>{
             {"ORVANE_LS_PELLAM_CLONE", (r.dir.path() / "not-a-clone").string()}};
       },
       [](const Regeneration&) { return ERROR_LINE + "git rev-parse HEAD failed"; }},
      {"a submodule update that fails",
       [](Regeneration& r) {
         const fs::path clone = r.dir.path() / "with-submodule";
         fs::create_directories(clone);
         stand_ins::run_fixture_git(clone, {"init", "-q"});
         std::ofstream(clone / ".gitmodules")
             << "[submodule \"sub\"]\n\tpath = sub\n\turl = file://" << (r.dir.path() / "gone.git").string() << "\n";
         stand_ins::run_fixture_git(clone, {"add", ".gitmodules"});
         stand_ins::run_fixture_git(
             clone, {"update-index", "--add", "--cacheinfo", "160000,1111111111111111111111111111111111111111,sub"});
         stand_ins::run_fixture_git(clone, {"commit", "-q", "-m", "a submodule that cannot be fetched"});
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_PELLAM_CLONE", clone.string()}};
       },
       [](const Regeneration&) { return ERROR_LINE + "git submodule update failed"; }},
      {"a relative output folder",
       [](Regeneration&) {
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_OUTPUT_DIR", "relative/out"}};
       },
       [](const Regeneration&) { return ERROR_LINE + "ORVANE_LS_REGEN_OUTPUT_DIR must be an absolute path: relative/out"; }},
      {"an output folder that is not Unicode",
       [](Regeneration&) {
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_OUTPUT_DIR", "/tmp/\xff"}};
       },
       [](const Regeneration&) {
         return ERROR_LINE + "ORVANE_LS_REGEN_OUTPUT_DIR must be an absolute path: /tmp/\xEF\xBF\xBD";
       }},
      {"a shared cache folder open to others",
       [](Regeneration& r) {
         fs::create_directories(r.sources->temp_dir() / "orvane-ls");
         fs::permissions(r.sources->temp_dir() / "orvane-ls", fs::perms::all);
         return std::map<std::string, std::optional<std::string>>{
             {"HOME", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt}, {"LOCALAPPDATA", std::nullopt}};
       },
       [](const Regeneration& r) {
         return ERROR_LINE + "cache folder " + (r.sources->temp_dir() / "orvane-ls").string() +
                " is not a private folder of this user";
       }},
      {"a build lookup answering 404",
       [](Regeneration& r) {
         stand_ins::HttpReply missing;
         missing.status = 404;
         r.sources->http().route("/api/builds/wow/latest", missing);
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration& r) {
         return ERROR_LINE + "Failed to fetch wago build for wow: " + r.sources->http().url("/api/builds/wow/latest") +
                ": http status: 404";
       }},
      {"a numeric build version",
       [](Regeneration& r) {
         stand_ins::HttpReply numeric;
         numeric.body = R"({"version":11})";
         r.sources->http().route("/api/builds/wow/latest", numeric);
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration&) {
         return ERROR_LINE + R"(No 'version' field in wago build response for wow: {"version":11})";
       }},
      {"a GlobalColor table that fails",
       [](Regeneration& r) {
         stand_ins::HttpReply gone;
         gone.status = 410;
         r.sources->http().route("/db2/GlobalColor/csv", gone);
         return std::map<std::string, std::optional<std::string>>{};
       },
       [](const Regeneration& r) {
         const std::string origin = r.sources->http().origin();
         return ERROR_LINE + "Failed to fetch GlobalColor CSV from " + origin.substr(7) + ": " + origin +
                "/db2/GlobalColor/csv: http status: 410";
       }},
  };
  for (const char* origin : {"http://example.com:80", "https://127.0.0.1:1", "http://127.0.0.1:1/path"}) {
    cases.push_back({origin,
                     [origin](Regeneration&) {
                       return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_HTTP_ORIGIN", origin}};
                     },
                     [origin](const Regeneration&) {
                       return ERROR_LINE + "ORVANE_LS_REGEN_HTTP_ORIGIN must be a loopback http origin: " + origin;
                     }});
  }
  for (const Case& c : cases) {
    Regeneration regeneration(AnnotationsSize::Small);
    regeneration.place_old_outputs();
    const auto extra = c.prepare(regeneration);
    const test::ProcessResult run = regeneration.run(extra);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    const std::vector<std::string> lines = lines_of(run.err);
    EXPECT_FALSE(lines.empty()) << c.name;
    if (!lines.empty()) {
      EXPECT_EQ(lines.back(), c.line(regeneration)) << c.name << "\n" << run.err;
    }
    regeneration.expect_old_outputs(c.name);
  }
}

TEST(RegenerateStubs, APellamCloneThatIsNotUnicodeIsIgnored) {
  const Regeneration regeneration(AnnotationsSize::Small);
  const test::ProcessResult run = regeneration.run({{"ORVANE_LS_PELLAM_CLONE", "/tmp/\xff-clone"}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(run.err.find("Using existing clone"), std::string::npos);
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "Shallow-cloning vscode-wow-api @ master...")) << run.err;
}

TEST(RegenerateStubs, WorkFolderThatCannotBeMadeIsAnInternalError) {
  const Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  const fs::path not_a_folder = regeneration.dir.write("tmp-file", "TMPDIR names a file");
  const test::ProcessResult run = regeneration.run({{"TMPDIR", not_a_folder.string()}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(lines_of(run.err).back().rfind("Error: ", 0), 0u) << run.err;
  regeneration.expect_old_outputs("work folder");
}

}  // namespace
}  // namespace orvane::stub_gen
