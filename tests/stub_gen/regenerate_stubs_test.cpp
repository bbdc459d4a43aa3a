// The regenerate-stubs command through the real binary against stand-ins of its three
// repositories (git's URL rewriting points the built-in addresses at them): the full
// run, its progress and timing lines, the sources it finds missing and the files it
// leaves in its work folder, the endings, and the old blobs left byte-identical by
// every stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stub_gen/regeneration_full_run.hpp"
#include "stub_source_stand_ins/git_fixture_repo.hpp"

namespace orvane::stub_gen {
namespace {

using namespace regen_test;

// Collects the labels of the timing lines in the order they were printed. After the prefix such a
// line holds the padded label, one space, eight characters of seconds and an "s", so cutting the
// last 10 characters leaves the label and its padding. The format itself is checked in
// TimingLinesAtDebugStandWhereTheirRowsEnd, not here.
std::vector<std::string> timing_labels(const std::string& err) {
  const std::string timing = "[DEBUG " + ORCHESTRATE + "[TIMING] ";
  std::vector<std::string> labels;
  for (const std::string& line : lines_of(err)) {
    if (line.rfind(timing, 0) != 0) continue;
    const std::string rest = line.substr(timing.size());
    // The min keeps the unsigned subtraction from wrapping on a short line: a rest of 5 characters
    // gives 5 - 5 = 0 and so an empty string, where 5 - 10 would be a huge length.
    const std::string padded = rest.substr(0, rest.size() - std::min<std::size_t>(rest.size(), 10));
    // When nothing but spaces is left, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the label becomes empty instead of throwing.
    labels.push_back(padded.substr(0, padded.find_last_not_of(' ') + 1));
  }
  return labels;
}

// Rows count from 1 and last is included, so row_labels(1, 23, true) gives 23 labels. The rows
// skipped without analyses, 17 to 20, are those the case table below ties to the inference of
// return types, the runtime fields, the second scan and pass 2.
std::vector<std::string> row_labels(std::size_t first, std::size_t last, bool with_analyses) {
  std::vector<std::string> labels;
  for (std::size_t row = first; row <= last; ++row) {
    if (!with_analyses && row >= 17 && row <= 20) continue;
    labels.emplace_back(row_label(row));
  }
  return labels;
}

// With the stand-ins at full size every data source passes its check.
TEST(RegenerateStubs, FullRunPassesEveryDataSourceCheck) {
  const FullRun& run = full_run();
  StubSourceStandIns& sources = *run.regeneration.sources;
  EXPECT_EQ(run.first.status, 0) << run.first.err;
  // Comparing with an empty list rather than asking for a count makes a failure print the lines
  // that were found.
  EXPECT_EQ(source_failure_lines(run.first.err), std::vector<std::string>{});
  EXPECT_EQ(run.first.err.find("Stub count below minimum"), std::string::npos);
  EXPECT_EQ(run.first.err.find("Stub regeneration aborted"), std::string::npos);
  for (const std::string_view branch : RESOURCE_BRANCHES) {
    EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "Resolved BlizzardInterfaceResources " + std::string(branch) +
                                             " commit: " + sources.resources().head(std::string(branch))))
        << branch;
  }
}

// A clone the user keeps (ORVANE_LS_PELLAM_CLONE) is edited in place once: a second run over
// it changes no byte.
TEST(RegenerateStubs, ASecondRunOverAKeptCloneChangesNoByteOfIt) {
  const FullRun& run = full_run();
  test::TempDir dir;
  stand_ins::run_fixture_git(dir.path(), {"clone", "-q", stand_ins::full_annotations_repo().url(), "kept"});
  const fs::path kept = dir.path() / "kept";
  // Maps each file's path below the clone to its text. Comparing two snapshots therefore notices
  // added and removed files as well as changed bytes.
  const auto snapshot = [&kept] {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(kept); it != fs::recursive_directory_iterator(); ++it) {
      // Git rewrites files of its own in .git, such as the index, so that folder has to stay out
      // of the comparison. The recursion is switched off before the loop's increment, which is the
      // step that would descend. The continue also covers a .git that is a plain file, as in a
      // submodule's checkout.
      if (it->path().filename() == ".git") {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) files[it->path().lexically_relative(kept).string()] = read_text(it->path());
    }
    return files;
  };
  // Taken before any run, to show below that the first run does edit the clone. Without it the
  // final comparison would also pass if neither run touched a file.
  const auto untouched = snapshot();
  // A cache of its own: the shared one holds the export the other tests expect to find.
  const std::map<std::string, std::optional<std::string>> env = {{"ORVANE_LS_PELLAM_CLONE", kept.string()},
                                                                 {"XDG_CACHE_HOME", (dir.path() / "cache").string()}};
  const test::ProcessResult first = run.regeneration.run(env);
  // A run that stopped early may have edited a part of the clone, which would make the comparison
  // of the two runs meaningless, so the test ends here on a failure.
  ASSERT_EQ(first.status, 0) << first.err;
  const auto edited = snapshot();
  EXPECT_NE(edited, untouched);
  const test::ProcessResult second = run.regeneration.run(env);
  ASSERT_EQ(second.status, 0) << second.err;
  // The comparison is wrapped in EXPECT_TRUE, so a mismatch does not print the text of the whole
  // clone twice.
  EXPECT_TRUE(snapshot() == edited);
}

// Each row's first progress line, in run order, against the timing lines that close the rows.
TEST(RegenerateStubs, FullRunWritesEachRowsLinesBeforeTheTimingLineThatClosesIt) {
  const FullRun& run = full_run();
  const std::vector<std::string> lines = lines_of(run.first.err);
  const std::string timing = "[DEBUG " + ORCHESTRATE + "[TIMING] ";
  // Finds where a row ends by the start of its timing line; the padding and the seconds after the
  // label are left out because they differ between runs.
  const auto timing_of = [&](std::size_t row) { return line_index(lines, timing + std::string(row_label(row))); };
  struct Case {
    std::string line;
    std::size_t row;
  };
  // The entries must stay in the order the run prints them, and row is the timing row that the
  // line comes before. Several entries can share a row: both lines of row 4 have to stand after
  // the timing line of row 3 and before that of row 4. Some texts end early, for instance after
  // "dedup: ", where the rest of the line is not pinned down.
  const std::vector<Case> cases = {
      {"Parsing Blizzard APIDocumentationGenerated (retail)...", 3},
      {"  Tooltip data accessors: 63 documented", 4},
      {"Fetching BlizzardInterfaceResources and computing branch diffs...", 4},
      {"Extracting retail constants and enums from APIDocumentation + FrameXML...", 5},
      {"  Extracted 2 numeric constants, 601 enumerations", 5},
      {"  Discovered 8 standalone FrameXML global functions", 5},
      {"Scanning FrameXML utility tables and mixins across 4 branch(es)...", 6},
      {"  Discovered 8 utility tables/mixins with methods", 6},
      {"Generating global stubs...", 7},
      {"Collecting wiki page names...", 8},
      {"  Widget methods needing enrichment: 231", 9},
      {"  Annotated widget methods with required params: 554", 9},
      {"Batch-fetching 1955 wiki pages...", 9},
      // The stand-in pages and one reached through a redirect; two redirects point at each other.
      {"  Got 39 wiki pages, 3 redirects", 9},
      {"Fetching LuaEnum.lua (classic_era + live + forever)...", 10},
      {"Generating classic stubs...", 10},
      {"Enriching widget stubs with wiki annotations...", 11},
      {"Applying secret-value annotations...", 11},
      {"  Wiki structures: parsed 0 of 0 undefined structure page(s): ", 11},
      {"  Existing vendor widget methods: 27532", 11},
      {"Generating CVar alias from BlizzardInterfaceResources...", 11},
      {"Generating wiki-documented global stubs...", 12},
      {"  Alternate-version pages: 1 giving 1 function(s) overloads", 12},
      {"  Existing names for dedup: ", 12},
      {"Generating ScriptObject widget method stubs...", 12},
      {"  Combined Enum.* sources: 624 total", 13},
      {"  Harvested 62 RegisterEvent names from wow-ui-source", 13},
      {"  FrameXML templates: 2287 found, 2286 emitted", 13},
      {"Scanning stubs...", 14},
      {"Building PreResolvedGlobals (pass 1)...", 16},
      {"Inferring FrameXML function return types via analysis engine...", 17},
      {"  8 FrameXML global function definitions to analyze", 17},
      {"  Inferred return types for 7 functions", 17},
      {"Discovering runtime fields from wow-ui-source...", 18},
      {"Re-scanning stubs with inferred returns (pass 2)...", 19},
      {"Building PreResolvedGlobals (pass 2)...", 20},
  };
  // Carries the position of the last line found from case to case, so the table's order is checked
  // within a row too, where the timing lines alone could not tell two progress lines apart.
  std::size_t previous = 0;
  for (const Case& c : cases) {
    const std::size_t at = line_index(lines, INFO_LINE + c.line);
    // A line that is not found has an index of at least lines.size(), and comparing that with the
    // timing positions would say nothing, so the test stops at the first missing line and prints
    // the full output.
    ASSERT_LT(at, lines.size()) << c.line << "\n" << run.first.err;
    EXPECT_GE(at, previous) << c.line;
    EXPECT_LT(at, timing_of(c.row)) << c.line;
    // The lower bound starts with row 4. For a line of row 9, for example, the two checks together
    // demand a place after the timing line of row 8 and before the one of row 9.
    if (c.row > 3) EXPECT_GT(at, timing_of(c.row - 1)) << c.line;
    previous = at;
  }
  // Of the listed names the subpage goes to the overloads and CreateFrame, which the overrides
  // declare, to the dedup. Live's GlobalAPI.lua names that the listing lacks supplement them (one
  // has a stand-in page); the vendor stubs define most of those, which the dedup drops again.
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "  Supplemented wiki names with 12 retail API globals (1 with wiki "
                                                  "pages, 11 bare stubs)"));
  // The 1205 is not simply the number of names listed. Those are also 1205, of which the subpage
  // and CreateFrame leave, giving 1203; of the 12 supplemented names 10 are dropped again and 2
  // stay, which makes 1205. A change to the listing or to the supplemented names can move this
  // number.
  EXPECT_TRUE(has_line(run.first.err, INFO_LINE + "  Wiki names after dedup: 1205 (filtered from vendor stubs)"));
  EXPECT_EQ(run.first.err.find("  Merged "), std::string::npos);
  // The annotation set's widget methods, the export giving one of their pages.
  const std::string wiki_info = "[INFO  orvane_stub_gen::stub_gen::wiki] ";
  EXPECT_TRUE(has_line(run.first.err, wiki_info + "  Found 231 widget methods needing wiki enrichment"));
  // The numbers belong together: 231 methods need enrichment, 230 have no page and none has a page
  // without types, which leaves the one method whose page is in the export.
  EXPECT_TRUE(has_line(run.first.err, wiki_info + "  Skipped: 230 no wiki page, 0 page but no parseable types"));
}

TEST(RegenerateStubs, FullRunEndsWithDoneAndWritesBothBlobsAndTheProvenance) {
  const FullRun& run = full_run();
  // The checks below read files that a stopped run would not have written, so a failed run ends
  // the test here with its own output as the message.
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const std::vector<std::string> lines = lines_of(run.first.err);
  ASSERT_FALSE(lines.empty());
  // Demands that nothing is logged after the success message, not merely that the message appears.
  EXPECT_EQ(lines.back(), INFO_LINE + "Done!");
  EXPECT_LT(line_index(lines, INFO_LINE + "Cleaning up temp dir..."), line_index(lines, INFO_LINE + "Done!"));

  const StubSourceStandIns& sources = *run.regeneration.sources;
  const fs::path out = sources.output_dir();
  // The blob is read back through the engine's loader, so the counts compared with the provenance
  // further down are those a reader of the blob gets, not numbers taken from the log.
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
  // One title, one time, one annotations commit, four interface source branches, four resource
  // branches, one line of counts and one of embedded files: 1 + 1 + 1 + 4 + 4 + 1 + 1 = 13. The
  // lines are read by fixed index below, so a different number has to stop the test first.
  ASSERT_EQ(provenance.size(), 13u) << read_text(out / "precomputed-provenance.txt");
  EXPECT_EQ(provenance[0], "# orvane-ls precomputed stubs");
  // The time changes with each run, so only its shape is checked: UTC to the second, with a
  // closing Z. Because of this line the provenance cannot be byte-identical between two runs,
  // unlike the blobs.
  EXPECT_TRUE(platform::Regex(R"(^# Generated: \d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)").find(provenance[1]))
      << provenance[1];
  EXPECT_EQ(provenance[2], "# Source: https://github.com/Ketho/vscode-wow-api.git @ " + annotations_commit);
  // Walks the branch lines in file order: indexes 3 to 6 are the interface source, 7 to 10 the
  // resources, which leaves 11 and 12 for the counts. The branch order is part of the expected
  // format.
  std::size_t at = 3;
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) {
    // Interface source commits are cut to their first 12 characters, while the annotations and
    // resource commits stand in full.
    EXPECT_EQ(provenance[at++], "# Source: https://github.com/Gethe/wow-ui-source.git @ " +
                                    sources.ui_source().head(branch).substr(0, 12) + " (branch: " + branch + ")");
  }
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) {
    EXPECT_EQ(provenance[at++], "# Source: https://github.com/Ketho/BlizzardInterfaceResources.git @ " +
                                    sources.resources().head(branch) + " (branch: " + branch + ")");
  }
  // The three counts are taken from the loaded blob, so a provenance written from other numbers
  // than those stored fails here.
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
  // The list was recorded right after the first run, before other tests could run the command
  // again. It holds the annotations and one folder for each interface source branch. The resources
  // repository has none, because its files are fetched over HTTP, as the request test below shows.
  EXPECT_EQ(run.clones_after_first,
            (std::vector<std::string>{"vscode-wow-api", "wow-ui-source-classic", "wow-ui-source-classic_era",
                                      "wow-ui-source-forever", "wow-ui-source-live"}));
}

TEST(RegenerateStubs, FullRunListsTheWikiCategoriesAndFetchesTheGameDataFromTheOrigin) {
  const FullRun& run = full_run();
  const std::string sources_info = "[INFO  orvane_stub_gen::stub_gen::sources]   ";
  // The category counts add up to 1202 + 2 + 3 + 0 = 1207, while 1205 unique names are reported:
  // two of the listed entries repeat names already seen, and the union counts each name once.
  for (const char* line : {"Category:API_functions: 1202 functions", "Category:API_functions/Removed: 2 functions",
                           "Category:API_functions/deprecated: 3 functions", "Category:API_functions/Noflavor: 0 functions",
                           "Discovered 1205 unique function names from wiki categories",
                           "Using retail build: 11.0.2.56421"}) {
    EXPECT_TRUE(has_line(run.first.err, sources_info + line)) << line << "\n" << run.first.err;
  }
  const std::string host = run.regeneration.sources->http().origin().substr(std::string("http://").size());
  EXPECT_TRUE(has_line(run.first.err, sources_info + "Fetching GlobalStrings from " + host + "..."));

  // Exactly the listing pages, the three game-data requests and the one export POST, each with
  // the generator's user agent.
  // Exactly the listing pages, the three game-data requests and the resource files, each with the
  // generator's user agent.
  std::vector<std::string> targets;
  for (const auto& request : run.http_requests_after_first) {
    EXPECT_EQ(request.method, request.target == "/wiki/Special:Export" ? "POST" : "GET") << request.target;
    EXPECT_EQ(request.header("user-agent"), "orvane-ls-stub-generator/1.0") << request.target;
    targets.push_back(request.target);
  }
  // The first category needs three requests: its 1202 functions fill two pages of 500 and a third
  // of 202, continued at 500 and at 1000. The other categories fit on one page each, and the empty
  // one is still asked for.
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
      "/wiki/Special:Export",
  };
  const stand_ins::GitFixtureRepo& resources = run.regeneration.sources->resources();
  // LuaEnum.lua is expected from three branches and not from classic, in line with the progress
  // line that names classic_era, live and forever.
  for (const char* branch : {"classic_era", "live", "forever"}) {
    expected.push_back(stand_ins::resource_file_target(resources.head(branch), "LuaEnum.lua"));
  }
  for (const std::string_view branch : RESOURCE_BRANCHES) {
    for (const char* file : {"GlobalAPI.lua", "FrameXML.lua", "WidgetAPI.lua"}) {
      expected.push_back(stand_ins::resource_file_target(resources.head(std::string(branch)), file));
    }
  }
  expected.push_back(stand_ins::resource_file_target(resources.head("live"), "CVars.lua"));
  // Both lists are sorted because the comparison is about which requests were made, not when.
  // Duplicates stay in, so a file fetched twice makes the lists differ.
  std::sort(targets.begin(), targets.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(targets, expected);
}

TEST(RegenerateStubs, TimingLinesAtDebugStandWhereTheirRowsEnd) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  const std::vector<std::string> lines = lines_of(run.first.err);
  // Rows are cut out here as in timing_labels, but each part of the format is asserted on the way
  // and the position of the line is kept, so that a row can be placed among the progress lines.
  const std::string timing = "[DEBUG " + ORCHESTRATE + "[TIMING] ";
  std::vector<std::string> labels;
  std::vector<std::size_t> where;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(timing, 0) != 0) continue;
    const std::string rest = lines[i].substr(timing.size());
    // The label padded to 40 (a longer one whole), one space, the seconds right-aligned in 8, "s".
    ASSERT_GE(rest.size(), 50u) << rest;
    EXPECT_EQ(rest.back(), 's') << rest;
    // For a rest of exactly 50 characters the parts are: label and padding at 0 to 39, a space at
    // 40, the seconds at 41 to 48 and the "s" at 49. Counted from the end, the seconds start at
    // size - 9 and the space stands at size - 10, which also holds for a label longer than 40.
    EXPECT_TRUE(platform::Regex(R"(^ *\d+\.\d\d$)").find(rest.substr(rest.size() - 9, 8))) << rest;
    EXPECT_EQ(rest[rest.size() - 10], ' ') << rest;
    const std::string padded = rest.substr(0, rest.size() - 10);
    const std::string label = padded.substr(0, padded.find_last_not_of(' ') + 1);
    // A label shorter than 40 characters must be padded to exactly 40, and a longer one must be
    // neither cut nor padded.
    EXPECT_EQ(padded.size(), std::max<std::size_t>(label.size(), 40)) << rest;
    labels.push_back(label);
    where.push_back(i);
  }
  // Besides the labels and their order, this guarantees the 23 positions used below. The where
  // list counts from 0, so where[20] belongs to row 21, where[21] to row 22 and where[22] to row
  // 23.
  ASSERT_EQ(labels, row_labels(1, 23, true));
  // Rows 21 and 22 follow the compressed files blob and the written main blob.
  EXPECT_EQ(lines[where[20] - 1].rfind(INFO_LINE + "  Compressed files blob: ", 0), 0u) << lines[where[20] - 1];
  EXPECT_EQ(lines[where[21] - 1].rfind(INFO_LINE + "Blob written to: ", 0), 0u) << lines[where[21] - 1];
  // The last row closes between the clean-up message and the success message, so its time is
  // printed once the clean-up has begun and before the run reports its end.
  EXPECT_LT(where[22], line_index(lines, INFO_LINE + "Done!"));
  EXPECT_GT(where[22], line_index(lines, INFO_LINE + "Cleaning up temp dir..."));
}

TEST(RegenerateStubs, SecondRunAtInfoUpdatesTheCachedClonesInPlace) {
  const FullRun& run = full_run();
  const Regeneration& regeneration = run.regeneration;
  StubSourceStandIns& sources = *regeneration.sources;
  const fs::path live = sources.clones_dir() / "wow-ui-source-live";
  // A file that git does not know about, inside .git: an update in place leaves it alone, while
  // deleting the folder and cloning again would lose it. The stream is a temporary, so the file is
  // closed before the command starts.
  std::ofstream(live / ".git" / "orvane-marker") << "kept by an update in place";
  sources.ui_source().add_commit("live", "Interface/FrameXML/Added.lua", "Added = 1\n");

  const test::ProcessResult second = regeneration.run();
  EXPECT_EQ(second.status, run.first.status) << second.err;
  EXPECT_EQ(second.err.find("[TIMING]"), std::string::npos);
  // This message would mean that updating the cached clone did not work; it must be absent as well
  // as the marker being kept.
  EXPECT_EQ(second.err.find("could not update cached clone"), std::string::npos) << second.err;
  EXPECT_TRUE(fs::exists(live / ".git" / "orvane-marker"));
  // The marker alone would also survive if no update had happened; the new file shows that the
  // working tree moved to the added commit.
  EXPECT_TRUE(fs::exists(live / "Interface" / "FrameXML" / "Added.lua"));
  // Within a day the same names read the wiki export from the cache.
  const std::vector<std::string> second_lines = lines_of(second.err);
  // The file name goes on after "wiki-export-" and the line then gives a size, so only the start
  // is built here; the end is checked separately below.
  const std::string cached = SOURCES_INFO_LINE + "  Using cached wiki export: " +
                             (sources.root() / "cache" / "orvane-ls" / "wiki-export-").string();
  const std::size_t cached_at = line_index(second_lines, cached);
  ASSERT_LT(cached_at, second_lines.size()) << second.err;
  EXPECT_TRUE(second_lines[cached_at].ends_with(" MB; set ORVANE_LS_REFRESH_WIKI to force refresh)"));
  EXPECT_EQ(second.err.find("  Fetching wiki export "), std::string::npos);
  // The status has already been compared with that of the first run. If both stopped, there are no
  // clean-up, success or provenance lines to look for.
  if (second.status != 0) return;
  EXPECT_TRUE(has_line(second.err, INFO_LINE + "Cleaning up temp dir..."));
  EXPECT_TRUE(has_line(second.err, INFO_LINE + "Done!"));
  const std::string provenance = read_text(sources.output_dir() / "precomputed-provenance.txt");
  // The new head in the provenance ties the outputs to the updated clone: a run that had read the
  // old commit would still name the old one.
  EXPECT_NE(provenance.find("@ " + sources.ui_source().head("live").substr(0, 12) + " (branch: live)"),
            std::string::npos)
      << provenance;
}

TEST(RegenerateStubs, FullRunExportsTheWikiPagesAndARefreshExportsThemAgain) {
  const FullRun& run = full_run();
  // All 3910 titles go into a single export request, hence 1/1. The same line is expected from the
  // refresh, so it has to ask for the same set of pages again.
  const std::string fetching = SOURCES_INFO_LINE + "  Fetching wiki export 1/1 (3910 titles)...";
  EXPECT_TRUE(has_line(run.first.err, fetching)) << run.first.err;
  const test::ProcessResult refreshed = run.regeneration.run({{"ORVANE_LS_REFRESH_WIKI", ""}});
  EXPECT_EQ(refreshed.status, run.first.status) << refreshed.err;
  EXPECT_TRUE(has_line(refreshed.err, fetching)) << refreshed.err;
  // The refreshed run may not also report the cached export, which would mean that it had still
  // read the stored copy.
  EXPECT_EQ(refreshed.err.find("  Using cached wiki export: "), std::string::npos);
}

// The same sources give the same bytes: nothing written depends on time, order or threads.
TEST(RegenerateStubs, ASecondIdenticalRunWritesByteIdenticalBlobs) {
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  ASSERT_EQ(run.second.status, 0) << run.second.err;
  // Two empty results would be equal too, so the first blob must hold something before the
  // comparisons count.
  EXPECT_FALSE(run.first_blobs.first.empty());
  // Wrapped in EXPECT_TRUE so that a difference does not print compressed bytes into the test
  // output.
  EXPECT_TRUE(run.second_blobs.first == run.first_blobs.first);
  EXPECT_TRUE(run.second_blobs.second == run.first_blobs.second);
}

// The main blob's write fails after the files blob and the provenance are in place: the
// pairing of a stop between the files, never a torn file.
TEST(RegenerateStubs, AMainBlobThatCannotBeWrittenLeavesTheNewFilesBlobBesideTheOldOne) {
  // The failure wanted here comes at the very end of a run, so the sources must be known to pass
  // all earlier checks; otherwise the run would stop before it wrote anything.
  const FullRun& run = full_run();
  ASSERT_EQ(run.first.status, 0) << run.first.err;
  test::TempDir out;
  fs::copy(fs::path(ORVANE_SOURCE_DIR) / "stubs" / "overrides", out.path() / "overrides", fs::copy_options::recursive);
  // A folder at the blob's name cannot be renamed over, even by root.
  fs::create_directories(out.path() / "precomputed.bin.zst" / "old");
  // A recognisable old content, so that the check after the run can tell a replaced files blob
  // from one left in place.
  out.write("precomputed-files.bin.zst", "old files");
  const test::ProcessResult stopped = run.regeneration.run({{"ORVANE_LS_REGEN_OUTPUT_DIR", out.path().string()}});
  EXPECT_EQ(stopped.status, 101) << stopped.err;
  // The run must end with a message that names the file it could not write, not with a log line of
  // some earlier step.
  EXPECT_EQ(lines_of(stopped.err).back().rfind("Error: ", 0), 0u) << stopped.err;
  EXPECT_NE(lines_of(stopped.err).back().find("precomputed.bin.zst"), std::string::npos) << stopped.err;
  EXPECT_TRUE(fs::is_directory(out.path() / "precomputed.bin.zst" / "old"));
  // Together with the untouched folder at the main blob's name this shows the order of the writes:
  // the files blob and the provenance are already new when the main blob fails.
  EXPECT_NE(read_text(out.path() / "precomputed-files.bin.zst"), "old files");
  EXPECT_EQ(read_text(out.path() / "precomputed-provenance.txt").rfind("# orvane-ls precomputed stubs\n", 0), 0u);
  // Nothing half-written is left beside them.
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(out.path())) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before the exact comparison.
  // A leftover temporary file would show up as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"overrides", "precomputed-files.bin.zst", "precomputed-provenance.txt",
                                             "precomputed.bin.zst"}));
}

// The export answering no page is the one source that fails.
TEST(RegenerateStubs, AnExportWithoutPagesIsTheOnlyDataSourceFailure) {
  Regeneration regeneration(AnnotationsSize::Full);
  regeneration.place_old_outputs();
  // Sets the export route to an answer with no pages; the other routes and the repositories stay
  // as they are.
  stand_ins::route_wiki_export(regeneration.sources->http(), {});
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(source_failure_lines(run.err), std::vector<std::string>{"wiki pages: empty (export fetch failed)"})
      << run.err;
  // The number in the message is the number of failures listed, so it is 1 here. In the tests with
  // small annotations it is computed from the list.
  EXPECT_EQ(lines_of(run.err).back(), "Error: Stub regeneration aborted — 1" + ABORT_MESSAGE_TAIL);
  regeneration.expect_old_outputs("an empty export");
}

// The small stand-in reaches the abort rule like the full one; the count check after it
// is tested in process.
TEST(RegenerateStubs, SmallAnnotationsEndInTheAbortRuleLeavingTheOldOutputsAndTheWorkFolder) {
  const Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  EXPECT_FALSE(failures.empty());
  EXPECT_EQ(lines_of(run.err).back(),
            "Error: Stub regeneration aborted — " + std::to_string(failures.size()) + ABORT_MESSAGE_TAIL);
  // The count check comes after the abort rule, so a run that the rule stops must not report it.
  EXPECT_EQ(run.err.find("Stub count below minimum"), std::string::npos);
  regeneration.expect_old_outputs("abort rule");
  // The submodule came with the checkout, and both reached the combined folder of the
  // work folder, which a stopped run leaves.
  const fs::path submodule_file = fs::path("Annotations") / "FrameXML" / "Interface" / "FrameXML" / "FixtureFrame.lua";
  EXPECT_TRUE(fs::is_regular_file(regeneration.sources->clones_dir() / "vscode-wow-api" / submodule_file));
  // The rest of the test looks inside the folder a stopped run leaves, so it stops when no such
  // folder is found rather than checking paths built on an empty one.
  const fs::path work = only_work_folder(*regeneration.sources);
  ASSERT_FALSE(work.empty());
  const fs::path combined = work / "combined-stubs";
  EXPECT_TRUE(fs::is_regular_file(combined / submodule_file));
  EXPECT_TRUE(fs::is_regular_file(combined / "Annotations" / "Core" / "Globals.lua"));
  // Completes the picture of the combined folder: annotations from the checkout, files from its
  // submodule and the overrides all end up below one root.
  EXPECT_TRUE(fs::is_regular_file(combined / "overrides" / "NamedFrameGlobals.lua"));
}

TEST(RegenerateStubs, AFailedNonRetailBranchLeadsTheFailuresOfTheAbortRule) {
  Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/classic"});
  const test::ProcessResult run = regeneration.run();
  EXPECT_EQ(run.status, 101) << run.err;
  // The failed clone is logged as an error, yet the run goes on and is stopped later by the abort
  // rule, which is why the status above is 101 and not the 1 of an immediate stop.
  EXPECT_TRUE(has_line(run.err, ERROR_LINE + "could not clone branch classic")) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.front(), "wow-ui-source classic: clone failed");
  // The failure is noted once, even though several later steps work over the branches.
  EXPECT_EQ(std::count(failures.begin(), failures.end(), failures.front()), 1);
  EXPECT_EQ(lines_of(run.err).back(),
            "Error: Stub regeneration aborted — " + std::to_string(failures.size()) + ABORT_MESSAGE_TAIL);
  regeneration.expect_old_outputs("abort rule");
}

// Without the retail clone: the two documentation entries lead, only pass 1 runs, and
// neither inferred file is written.
TEST(RegenerateStubs, WithoutTheRetailCloneOnlyPassOneRuns) {
  Regeneration regeneration(AnnotationsSize::Small);
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/live"});
  // The timing lines are compared below and appear at debug level, so this run asks for that
  // level.
  const test::ProcessResult run = regeneration.run({}, "debug");
  EXPECT_EQ(run.status, 101) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  // The next check copies the first three entries, which needs at least three to be there.
  ASSERT_GE(failures.size(), 3u) << run.err;
  EXPECT_EQ(std::vector<std::string>(failures.begin(), failures.begin() + 3),
            (std::vector<std::string>{"Blizzard APIDocumentation: no retail wow-ui-source clone",
                                      "Blizzard API functions: 0 (expected ≥500)",
                                      "Tooltip data accessors: 0 (expected ≥50)"}));
  // An empty secret-value index follows from the missing clone, which is already the first
  // failure, so it is not reported a second time.
  EXPECT_EQ(std::count(failures.begin(), failures.end(), "Secret-value index: empty (expected secrecy keys in retail "
                                                         "APIDocumentation)"),
            0);
  // Row 16 closes pass 1. Rows 17 to 20 need the retail clone, and rows 21 to 23 belong to writing
  // and clean-up, which a run stopped by the abort rule does not reach.
  EXPECT_EQ(timing_labels(run.err), row_labels(1, 16, false));
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "  Tooltip data accessors: 0 documented"));
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "Building PreResolvedGlobals (pass 1)..."));
  for (const char* absent : {"Parsing Blizzard APIDocumentationGenerated", "Extracting retail constants",
                             "Inferring FrameXML function return types", "Re-scanning stubs"}) {
    EXPECT_EQ(run.err.find(absent), std::string::npos) << absent;
  }
  // Three branches instead of the four of a full run: the scan carries on with those that could be
  // cloned.
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "Scanning FrameXML utility tables and mixins across 3 branch(es)..."));
  // The stopped run leaves its work folder, so the generated files can be read from there after
  // the command has ended.
  const fs::path generated = only_work_folder(*regeneration.sources) / "scan-stubs" / "generated";
  const std::vector<std::string> files = file_names_in(generated);
  EXPECT_EQ(files.size(), 14u);
  EXPECT_EQ(std::count(files.begin(), files.end(), "InferredReturns.lua"), 0);
  EXPECT_EQ(std::count(files.begin(), files.end(), "InferredFields.lua"), 0);
}

TEST(RegenerateStubs, RefreshMakesEveryCheckoutAfreshAndALiveFailureOnlyWarns) {
  Regeneration regeneration(AnnotationsSize::Small);
  // Fills the clones folder for the second run. Ending in the abort rule is expected with small
  // annotations, and by then the checkouts have been made.
  ASSERT_EQ(regeneration.run().status, 101);
  const fs::path clones = regeneration.sources->clones_dir();
  for (const char* folder : {"vscode-wow-api", "wow-ui-source-live", "wow-ui-source-forever"}) {
    std::ofstream(clones / folder / ".git" / "orvane-marker") << "gone after a fresh clone";
  }
  // The branch is removed only after the first run, so a cached live clone exists when the refresh
  // fails to make a new one.
  stand_ins::run_fixture_git(regeneration.sources->ui_source().path(), {"update-ref", "-d", "refs/heads/live"});
  const test::ProcessResult run = regeneration.run({{"ORVANE_LS_REFRESH_CLONES", ""}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_FALSE(fs::exists(clones / "vscode-wow-api" / ".git" / "orvane-marker"));
  EXPECT_FALSE(fs::exists(clones / "wow-ui-source-forever" / ".git" / "orvane-marker"));
  // The failed live clone keeps its old folder, and is only a warning: the failures
  // begin with what the missing documentation gives.
  EXPECT_TRUE(fs::exists(clones / "wow-ui-source-live" / ".git" / "orvane-marker"));
  // A failed live clone is logged as a warning, whereas a failed classic clone is logged as an
  // error and gets a failure entry of its own.
  EXPECT_TRUE(has_line(run.err, "[WARN  " + ORCHESTRATE + "could not clone live branch")) << run.err;
  const std::vector<std::string> failures = source_failure_lines(run.err);
  ASSERT_FALSE(failures.empty()) << run.err;
  // Although the old live folder is still on disk, the run counts as having no retail clone: after
  // a failed refresh the earlier checkout is not used in its place.
  EXPECT_EQ(failures.front(), "Blizzard APIDocumentation: no retail wow-ui-source clone");
}

TEST(RegenerateStubs, FatalStopsEndWithOneErrorLineAndStatusOne) {
  struct Case {
    const char* name;
    std::function<std::map<std::string, std::optional<std::string>>(Regeneration&)> prepare;
    std::function<std::string(const Regeneration&)> line;
    // The cases ending in an ERROR_LINE message have status 1. The stops whose last line starts
    // with "Error: " have 101, here and in the other tests.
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
         // PATH names a folder that is never created, so the program cannot start git at all; the
         // message ends with the system's text for a missing file.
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
         // An existing folder gets past the check of the previous cases and fails at the first git
         // question, which needs a repository.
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
         // The submodule is written by hand because adding it through git would need a repository
         // that can be fetched. Its URL names a path that is not there.
         std::ofstream(clone / ".gitmodules")
             << "[submodule \"sub\"]\n\tpath = sub\n\turl = file://" << (r.dir.path() / "gone.git").string() << "\n";
         stand_ins::run_fixture_git(clone, {"add", ".gitmodules"});
         // Mode 160000 marks an index entry as a submodule commit, and git accepts it without
         // having the object. Without this entry the update would find no submodule to fetch and
         // would succeed.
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
         // The byte FF never occurs in valid UTF-8, so the path cannot be read as text. The
         // message shows the replacement character U+FFFD instead, which is the three bytes EF BF
         // BD in the line expected below.
         return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_OUTPUT_DIR", "/tmp/\xff"}};
       },
       [](const Regeneration&) {
         return ERROR_LINE + "ORVANE_LS_REGEN_OUTPUT_DIR must be an absolute path: /tmp/\xEF\xBF\xBD";
       }},
      {"a shared cache folder open to others",
       [](Regeneration& r) {
         fs::create_directories(r.sources->temp_dir() / "orvane-ls");
         // Opens the folder to group and others. With the three variables below removed, the
         // command falls back to this folder in the temporary directory and refuses it because it
         // is not private.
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
         // Valid JSON with the right field but a number in it: a version that is not a string is
         // treated like a missing one, and the message quotes the whole answer.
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
  cases.push_back({"a GlobalStrings table without its name column",
                   [](Regeneration& r) {
                     stand_ins::HttpReply changed;
                     // The table has a header and a row, but the column BaseTag is called Tag. The
                     // message lists the columns it did find, each in quotes.
                     changed.body = "ID,Tag\n1,ACCEPT\n";
                     r.sources->http().route("/db2/GlobalStrings/csv?build=" + std::string(stand_ins::STAND_IN_BUILD) +
                                                 "&locale=enUS",
                                             changed);
                     return std::map<std::string, std::optional<std::string>>{};
                   },
                   [](const Regeneration&) {
                     return std::string(R"(Error: GlobalStrings CSV missing 'BaseTag' column (got: ["ID", "Tag"]))");
                   },
                   101});
  // Each origin breaks the rule in a different way: a host that is not loopback, a scheme other
  // than http, and a path after the port.
  for (const char* origin : {"http://example.com:80", "https://127.0.0.1:1", "http://127.0.0.1:1/path"}) {
    cases.push_back({origin,
                     [origin](Regeneration&) {
                       // The lambdas run after this loop has ended, so they capture the pointer by
                       // value. It points at a string literal, which stays valid.
                       return std::map<std::string, std::optional<std::string>>{{"ORVANE_LS_REGEN_HTTP_ORIGIN", origin}};
                     },
                     [origin](const Regeneration&) {
                       return ERROR_LINE + "ORVANE_LS_REGEN_HTTP_ORIGIN must be a loopback http origin: " + origin;
                     }});
  }
  for (const Case& c : cases) {
    Regeneration regeneration(AnnotationsSize::Small);
    regeneration.place_old_outputs();
    // Runs before the command and before the expected line is computed, as both depend on what it
    // creates.
    const auto extra = c.prepare(regeneration);
    const test::ProcessResult run = regeneration.run(extra);
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    const std::vector<std::string> lines = lines_of(run.err);
    EXPECT_FALSE(lines.empty()) << c.name;
    // An ASSERT would leave the test at the first case without output; the plain condition lets
    // the remaining cases run.
    if (!lines.empty()) {
      // The whole last line is compared, so nothing may follow the error and the text has to match
      // in full.
      EXPECT_EQ(lines.back(), c.line(regeneration)) << c.name << "\n" << run.err;
    }
    regeneration.expect_old_outputs(c.name);
  }
}

TEST(RegenerateStubs, APellamCloneThatIsNotUnicodeIsIgnored) {
  const Regeneration regeneration(AnnotationsSize::Small);
  // Unlike the output folder, where such a value is a fatal stop, this variable is treated as if
  // it were not set: the annotations are cloned as usual, and the run ends at the abort rule
  // because they are small.
  const test::ProcessResult run = regeneration.run({{"ORVANE_LS_PELLAM_CLONE", "/tmp/\xff-clone"}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(run.err.find("Using existing clone"), std::string::npos);
  EXPECT_TRUE(has_line(run.err, INFO_LINE + "Shallow-cloning vscode-wow-api @ master...")) << run.err;
}

TEST(RegenerateStubs, WorkFolderThatCannotBeMadeIsAnInternalError) {
  const Regeneration regeneration(AnnotationsSize::Small);
  regeneration.place_old_outputs();
  const fs::path not_a_folder = regeneration.dir.write("tmp-file", "TMPDIR names a file");
  // A folder cannot be created below a plain file, so making the work folder fails. That ends with
  // status 101 and an "Error: " line instead of the status 1 of the stops above.
  const test::ProcessResult run = regeneration.run({{"TMPDIR", not_a_folder.string()}});
  EXPECT_EQ(run.status, 101) << run.err;
  EXPECT_EQ(lines_of(run.err).back().rfind("Error: ", 0), 0u) << run.err;
  regeneration.expect_old_outputs("work folder");
}

}  // namespace
}  // namespace orvane::stub_gen
