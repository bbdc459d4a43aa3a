// The provenance text line by line: a head that could not be read leaves its line out.
#include "stub_gen/orchestrate/provenance.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

// Both tests start from this run. `stubs_root` is left unset because building the text does not
// need it; a test that writes the file must set it first.
RegenerationRun provenance_run() {
  RegenerationRun run;
  run.sources.annotations_repo_url = "https://a.example/ann.git";
  run.sources.ui_source_repo_url = "https://u.example/ui.git";
  run.sources.resource_repo_url = "https://r.example/res.git";
  run.annotations_commit = "0123456789abcdef0123456789abcdef01234567";
  // No head for classic: its line is missing and the others keep their order.
  run.ui_source_heads = {{"live", "aaaaaaaaaaaa"}, {"classic_era", "bbbbbbbbbbbb"}, {"forever", "dddddddddddd"}};
  // Each branch has its own digit, so a commit printed beside the wrong branch would show in the
  // text.
  run.resource_commits = {{"live", std::string(40, '1')}, {"classic_era", std::string(40, '2')},
                          {"classic", std::string(40, '3')}, {"forever", std::string(40, '4')}};
  return run;
}

// The missing `classic` head removes just its own line: three lines come from the UI source and
// four from the resource repository, each group in the same branch order.
TEST(ProvenanceText, SevenKindsOfLineInOrder) {
  // The time is passed in, which makes the text repeatable and allows a comparison of the whole.
  // The counts are, in order, symbols, functions, tables and embedded source files.
  const std::string text = provenance_text(provenance_run(), "2026-03-07T07:05:00Z", {86164, 40240, 22364, 2814});
  EXPECT_EQ(text,
            "# orvane-ls precomputed stubs\n"
            "# Generated: 2026-03-07T07:05:00Z\n"
            "# Source: https://a.example/ann.git @ 0123456789abcdef0123456789abcdef01234567\n"
            "# Source: https://u.example/ui.git @ aaaaaaaaaaaa (branch: live)\n"
            "# Source: https://u.example/ui.git @ bbbbbbbbbbbb (branch: classic_era)\n"
            "# Source: https://u.example/ui.git @ dddddddddddd (branch: forever)\n"
            "# Source: https://r.example/res.git @ 1111111111111111111111111111111111111111 (branch: live)\n"
            "# Source: https://r.example/res.git @ 2222222222222222222222222222222222222222 (branch: classic_era)\n"
            "# Source: https://r.example/res.git @ 3333333333333333333333333333333333333333 (branch: classic)\n"
            "# Source: https://r.example/res.git @ 4444444444444444444444444444444444444444 (branch: forever)\n"
            "# Symbols: 86164, Functions: 40240, Tables: 22364\n"
            "# Embedded source files: 2814\n");
}

// The file goes directly under `stubs_root`, with a fixed name, and its full path is logged on
// success.
TEST(ProvenanceText, WrittenWholeOrNotAtAll) {
  test::TempDir dir;
  RegenerationRun run = provenance_run();
  run.stubs_root = dir.path();
  ::testing::internal::CaptureStderr();
  platform::Result<void> written = write_provenance(run, {1, 2, 3, 4});
  // Ends the capture before the ASSERT can leave the test early.
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok()) << written.failure().message;
  std::ifstream in(dir.path() / "precomputed-provenance.txt");
  std::stringstream text;
  text << in.rdbuf();
  // This call takes no time argument, so the `Generated` line cannot be predicted and only a line
  // with a known count is looked for: 4 is the last of the four counts.
  EXPECT_NE(text.str().find("# Embedded source files: 4\n"), std::string::npos);
  EXPECT_NE(log.find("Provenance written to: " + (dir.path() / "precomputed-provenance.txt").string()),
            std::string::npos);

  // A folder standing at the name: the write fails and what was there stays.
  RegenerationRun blocked = provenance_run();
  blocked.stubs_root = dir.path() / "blocked";
  // A folder that is not empty holds the target name, so a file can neither be opened for writing
  // there nor be renamed over it. The child folder makes it visible if the old content was cleared
  // away.
  std::filesystem::create_directories(blocked.stubs_root / "precomputed-provenance.txt" / "inside");
  ::testing::internal::CaptureStderr();
  // The failure comes back as a result, not as an exception. What the call logs is captured and
  // discarded by the next statement, which is still needed to give stderr back.
  EXPECT_FALSE(write_provenance(blocked, {1, 2, 3, 4}).ok());
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(std::filesystem::exists(blocked.stubs_root / "precomputed-provenance.txt" / "inside"));
}

}  // namespace
}  // namespace orvane::stub_gen
