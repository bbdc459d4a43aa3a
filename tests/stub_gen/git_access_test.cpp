// Git access against bare repositories made here: clones, in-place updates, re-clones
// that keep the old folder, branch heads read from ls-remote, short heads.
#include "stub_gen/sources/git.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "stub_source_stand_ins/git_fixture_repo.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using stand_ins::GitFixtureRepo;

// 40 and 64 digits are the lengths of Git's SHA-1 and SHA-256 object names, and the reader has to
// accept both. Different letters make a hash taken from the wrong branch show up in the
// comparison.
const std::string H40 = std::string(40, 'a');
const std::string H40B = std::string(40, 'b');
const std::string H64 = std::string(64, 'c');

TEST(LsRemoteHeads, ReadsEachBranchFromItsOwnLine) {
  const std::string url = "https://example.invalid/r.git";
  struct Case {
    const char* name;
    std::string output;
    std::string expected;  // "live=..,classic_era=..,classic=..,forever=.." or the error
  };
  const std::string all = H40 + "\trefs/heads/live\n" + H40B + "\trefs/heads/classic_era\n" + H64 +
                          "\trefs/heads/classic\n" + H40 + "\trefs/heads/forever\n";
  // The text follows the order in which the result lists its branches: live, classic_era, classic,
  // forever. A change of that order fails the test even when every hash is right.
  const std::string want = "live=" + H40 + ",classic_era=" + H40B + ",classic=" + H64 + ",forever=" + H40;
  std::string crlf;
  for (char c : all) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The live2 line stands first, so matching a branch by prefix would pick its hash for live. In
  // the slash case 39 letters plus the slash make 40 characters, so the length is right and only
  // the character check can reject it. With only live present, the error names classic_era, the
  // next branch looked for.
  const Case cases[] = {
      {"plain", all, want},
      {"CR LF line ends", crlf, want},
      {"no final line feed", all.substr(0, all.size() - 1), want},
      {"live2 beside live", H40B + "\trefs/heads/live2\n" + all, want},
      {"first line of a branch wins", all + H40B + "\trefs/heads/live\n", want},
      {"first missing branch named", H40 + "\trefs/heads/live\n", url + " has no branch classic_era"},
      {"line without a tab", H40 + " refs/heads/live\n", url + " has no branch live"},
      {"hash with a slash", std::string(39, 'a') + "/\trefs/heads/live\n", url + " has no branch live"},
      {"upper-case hash", std::string(40, 'A') + "\trefs/heads/live\n", url + " has no branch live"},
      {"short hash", std::string(12, 'a') + "\trefs/heads/live\n", url + " has no branch live"},
      {"tag, not a head", H40 + "\trefs/tags/live\n", url + " has no branch live"},
      {"empty", "", url + " has no branch live"},
  };
  for (const Case& c : cases) {
    platform::Result<BranchCommits> read = read_ls_remote_heads(url, c.output);
    // Success and failure are both turned into one string, so a case that fails unexpectedly
    // prints its error message next to the text that was expected.
    std::string got;
    if (read.ok()) {
      for (const auto& [branch, hash] : read.value()) got += (got.empty() ? "" : ",") + branch + "=" + hash;
    } else {
      got = read.failure().message;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(GitCommand, CarriesTheStallLimit) {
  const platform::ChildCommand command = git_command(120);
  EXPECT_EQ(command.program, "git");
  // Git gives up on an HTTP transfer that stays below the limit, in bytes per second, for the
  // given time in seconds. The argument 120 becomes that time, so less than one byte per second
  // for 120 seconds ends the command.
  EXPECT_EQ(command.env, (std::vector<std::pair<std::string, std::string>>{{"GIT_HTTP_LOW_SPEED_LIMIT", "1"},
                                                                             {"GIT_HTTP_LOW_SPEED_TIME", "120"}}));
}

// Git children of this process see no machine configuration and a fixed identity.
class GitAccess : public ::testing::Test {
 protected:
  // This runs once, before the first test of the fixture. The variables are set in the test
  // process itself, because the Git commands started later inherit its environment; the final 1
  // overwrites values that are already set.
  static void SetUpTestSuite() {
    for (const auto& [name, value] : stand_ins::isolated_git_environment()) ::setenv(name.c_str(), value.c_str(), 1);
  }

  // The two trees must be on disk before the repository is built from them. Each branch has a file
  // the other lacks, so a test can tell which branch was checked out. Only the parent folder of
  // the checkout is created, so the first update in a test meets a missing folder and has to
  // clone.
  void SetUp() override {
    fs::create_directories(dir.path() / "tree" / "live" / "Interface");
    std::ofstream(dir.path() / "tree" / "live" / "Interface" / "A.lua") << "A = 1\n";
    fs::create_directories(dir.path() / "tree" / "classic");
    std::ofstream(dir.path() / "tree" / "classic" / "B.lua") << "B = 2\n";
    repo = std::make_unique<GitFixtureRepo>(
        dir.path() / "origin.git",
        GitFixtureRepo::BranchTrees{{"live", dir.path() / "tree" / "live"}, {"classic", dir.path() / "tree" / "classic"}});
    fs::create_directories(clones);
  }

  // Runs `update_or_clone_branch` with the log lines captured.
  bool update(bool refresh, std::string& log, const std::string& branch = "live") {
    ::testing::internal::CaptureStderr();
    const bool done = update_or_clone_branch(repo->url(), branch, folder, refresh);
    // The log is replaced on each call, so a count made afterwards covers the latest run only.
    log = ::testing::internal::GetCapturedStderr();
    return done;
  }

  static int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // Members are initialised in the order of declaration, and clones and folder are built from dir,
  // so dir has to stay first. Destruction runs the other way, so repo goes before dir.
  test::TempDir dir;
  std::unique_ptr<GitFixtureRepo> repo;
  fs::path clones = dir.path() / "clones";
  fs::path folder = clones / "checkout";
};

TEST_F(GitAccess, FreshCloneOfOneBranchAndItsShortHead) {
  std::string log;
  ASSERT_TRUE(update(false, log)) << log;
  EXPECT_TRUE(fs::exists(folder / "Interface" / "A.lua"));
  // B.lua exists only on the classic branch.
  EXPECT_FALSE(fs::exists(folder / "B.lua"));
  const std::optional<std::string> head = git_short_head(folder);
  ASSERT_TRUE(head);
  // A short head is the first 12 digits of the full hash.
  EXPECT_EQ(*head, repo->head("live").substr(0, 12));
  // The tree folder holds plain files and is no repository, which gives an empty result instead of
  // an error.
  EXPECT_EQ(git_short_head(dir.path() / "tree"), std::nullopt);
  // Only the checkout is left in the parent: the clone's own folder was moved into place.
  EXPECT_EQ(std::distance(fs::directory_iterator(clones), fs::directory_iterator()), 1);
}

TEST_F(GitAccess, SecondRunUpdatesInPlaceAndCleans) {
  std::string log;
  ASSERT_TRUE(update(false, log));
  // An update in place leaves an unknown file inside .git alone, while a new clone would replace
  // the whole folder. The marker therefore tells the two paths apart.
  std::ofstream(folder / ".git" / "orvane-marker") << "kept when updated in place";
  // Stray.lua is untracked and A.lua is a changed tracked file; the update has to remove the first
  // and restore the second.
  std::ofstream(folder / "Stray.lua") << "stray\n";
  std::ofstream(folder / "Interface" / "A.lua") << "edited\n";
  repo->add_commit("live", "Interface/New.lua", "New = 3\n");
  ASSERT_TRUE(update(false, log)) << log;
  EXPECT_EQ(count_of(log, "could not update cached clone"), 0) << log;
  EXPECT_TRUE(fs::exists(folder / ".git" / "orvane-marker"));
  EXPECT_TRUE(fs::exists(folder / "Interface" / "New.lua"));
  EXPECT_FALSE(fs::exists(folder / "Stray.lua"));
  std::ifstream edited(folder / "Interface" / "A.lua");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(edited), {}), "A = 1\n");
  EXPECT_EQ(git_short_head(folder), repo->head("live").substr(0, 12));
}

TEST_F(GitAccess, RefreshAndAFolderWithoutGitRecloneWithoutAWarning) {
  std::string log;
  ASSERT_TRUE(update(false, log));
  std::ofstream(folder / ".git" / "orvane-marker") << "gone after a fresh clone";
  // With refresh set, even a healthy checkout is replaced, so the marker disappears.
  ASSERT_TRUE(update(true, log)) << log;
  EXPECT_FALSE(fs::exists(folder / ".git" / "orvane-marker"));

  fs::remove_all(folder);
  fs::create_directories(folder);
  // The folder exists but has no .git inside, so it is treated as nothing to update: it is cloned
  // afresh without the warning that a failed update gives.
  std::ofstream(folder / "half-written") << "an earlier clone that stopped";
  ASSERT_TRUE(update(false, log)) << log;
  EXPECT_FALSE(fs::exists(folder / "half-written"));
  EXPECT_TRUE(fs::exists(folder / "Interface" / "A.lua"));
  EXPECT_EQ(count_of(log, "could not update cached clone"), 0) << log;
}

TEST_F(GitAccess, FailedFetchWarnsOnceThenReclones) {
  std::string log;
  ASSERT_TRUE(update(false, log));
  // Only the address stored inside the checkout is broken. The fetch fails on it, while the new
  // clone uses the address passed by update() and succeeds.
  stand_ins::run_fixture_git(folder, {"remote", "set-url", "origin", "file://" + (dir.path() / "gone.git").string()});
  ASSERT_TRUE(update(false, log)) << log;
  EXPECT_EQ(count_of(log, "[WARN  orvane_stub_gen::stub_gen::sources] could not update cached clone at " +
                              folder.string() + ", recloning"),
            1)
      << log;
  EXPECT_TRUE(fs::exists(folder / "Interface" / "A.lua"));
}

TEST_F(GitAccess, AFailedRecloneKeepsTheOldFolder) {
  std::string log;
  ASSERT_TRUE(update(false, log));
  // The new commit gives the update something to fetch, so it cannot succeed with the objects the
  // checkout already has. The damage then stops both the fetch and the clone tried after it.
  repo->add_commit("live", "Interface/New.lua", "New = 3\n");
  repo->damage_objects();
  EXPECT_FALSE(update(false, log)) << log;
  EXPECT_EQ(count_of(log, "could not update cached clone"), 1) << log;
  EXPECT_TRUE(fs::exists(folder / ".git"));
  EXPECT_TRUE(fs::exists(folder / "Interface" / "A.lua"));
  // No half-made sibling is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(clones), fs::directory_iterator()), 1);
  // Refresh skips the update and goes straight to cloning; that failure must leave the old
  // checkout in place as well.
  EXPECT_FALSE(update(true, log)) << log;
  EXPECT_TRUE(fs::exists(folder / "Interface" / "A.lua"));
}

TEST_F(GitAccess, ResolvedBranchesAndTheirErrors) {
  const std::string missing_url = "file://" + (dir.path() / "missing.git").string();
  platform::Result<BranchCommits> failed = resolve_resource_branches(missing_url);
  ASSERT_FALSE(failed.ok());
  const std::string lead = "git ls-remote " + missing_url + " failed: ";
  // A search limited to position 0 tests for a prefix. The rest of the message is Git's own
  // wording, which differs between versions and is not compared.
  EXPECT_EQ(failed.failure().message.rfind(lead, 0), 0u) << failed.failure().message;
  EXPECT_NE(failed.failure().message.back(), '\n');

  // The fixture has live and classic only.
  platform::Result<BranchCommits> partial = resolve_resource_branches(repo->url());
  ASSERT_FALSE(partial.ok());
  EXPECT_EQ(partial.failure().message, repo->url() + " has no branch classic_era");

  const char* path = std::getenv("PATH");
  // The value is copied because a pointer from getenv may become invalid once setenv changes the
  // variable.
  const std::string saved = path ? path : "";
  ::setenv("PATH", (dir.path() / "no-git-here").c_str(), 1);
  // PATH is put back right after this call and before the assertions, since a failing ASSERT
  // leaves the test at once and later tests would not find git.
  platform::Result<BranchCommits> no_git = resolve_resource_branches(repo->url());
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_FALSE(no_git.ok());
  EXPECT_EQ(no_git.failure().message, "git ls-remote " + repo->url() + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace orvane::stub_gen
