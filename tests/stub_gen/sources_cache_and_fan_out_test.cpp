// The download cache folder under each variable, its private fallback, and the fan-out's order.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/invariant.hpp"
#include "stub_gen/sources/cache_dir.hpp"
#include "stub_gen/sources/fan_out.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// Sets the cache variables for one case and puts the old values back.
class CacheVariables {
 public:
  // Saves the variables in the order of NAMES, which the destructor relies on when it pairs them
  // by index.
  CacheVariables() {
    for (const char* name : NAMES) {
      // The text is copied at once, because a later setenv may change what the returned pointer
      // refers to. A null pointer means unset and is kept apart from an empty value.
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // Runs on every way out of the test, including an ASSERT that returns early, so no case leaks
  // its environment into the next test.
  ~CacheVariables() {
    for (std::size_t i = 0; i < NAMES.size(); ++i) set(NAMES[i], saved_[i]);
  }
  // Sets the value, replacing an old one, or removes the variable for nullopt. An empty string
  // still sets it, and the folder lookup treats the two differently.
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }

  // A test may change only these four variables, as no others are put back.
  static constexpr std::array<const char*, 4> NAMES = {"LOCALAPPDATA", "XDG_CACHE_HOME", "HOME", "TMPDIR"};

 private:
  // Holds one entry for each name in NAMES, at the same index; nullopt marks a variable that was
  // unset.
  std::vector<std::optional<std::string>> saved_;
};

TEST(StubGenCacheDir, FirstSetVariableWinsAndValuesAreUsedUnchanged) {
  const CacheVariables restore;
  struct Case {
    std::optional<std::string> local, xdg, home;
    std::string expected;
  };
  // A variable that is set but empty still wins: LOCALAPPDATA "" gives the relative path
  // "orvane-ls" and XDG_CACHE_HOME is not consulted.
  const Case cases[] = {
      {"/l", "/x", "/h", "/l/orvane-ls"},
      {std::nullopt, "/x", "/h", "/x/orvane-ls"},
      {std::nullopt, std::nullopt, "/h", "/h/.cache/orvane-ls"},
      {"", "/x", "/h", "orvane-ls"},
      {std::nullopt, "relative/~x", std::nullopt, "relative/~x/orvane-ls"},
      {std::nullopt, std::nullopt, std::nullopt, "TEMP/orvane-ls"},
  };
  test::TempDir temp;
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  for (const Case& c : cases) {
    CacheVariables::set("LOCALAPPDATA", c.local);
    CacheVariables::set("XDG_CACHE_HOME", c.xdg);
    CacheVariables::set("HOME", c.home);
    // "TEMP/" marks the fallback, whose folder is known only at run time; substr(5) removes the
    // marker.
    const std::string expected =
        c.expected.rfind("TEMP/", 0) == 0 ? (temp.path() / c.expected.substr(5)).string() : c.expected;
    EXPECT_EQ(stub_gen_cache_dir(), fs::path(expected)) << c.expected;
    // The folder counts as shared only if all three variables are unset, so an empty one is enough
    // to make it not shared.
    EXPECT_EQ(stub_gen_cache_dir_is_shared(), !c.local && !c.xdg && !c.home) << c.expected;
  }
}

TEST(StubGenCacheDir, TheSharedFallbackMustBeAPrivateFolderOfThisUser) {
  const CacheVariables restore;
  for (const char* name : {"LOCALAPPDATA", "XDG_CACHE_HOME", "HOME"}) ::unsetenv(name);
  test::TempDir temp;
  ::setenv("TMPDIR", temp.path().c_str(), 1);
  const fs::path folder = temp.path() / "orvane-ls";

  platform::Result<fs::path> made = prepare_stub_gen_cache_dir();
  ASSERT_TRUE(made.ok()) << made.failure().message;
  EXPECT_EQ(made.value(), folder);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  const std::string refused = "cache folder " + folder.string() + " is not a private folder of this user";
  ::chmod(folder.c_str(), 0777);
  // An existing folder that others may enter is refused and not tightened, so the second call
  // fails with the same message.
  ASSERT_FALSE(prepare_stub_gen_cache_dir().ok());
  EXPECT_EQ(prepare_stub_gen_cache_dir().failure().message, refused);

  fs::remove_all(folder);
  fs::create_directories(temp.path() / "elsewhere");
  // The link takes the very name of the cache folder, which is why the real one was removed first.
  // It is refused even though it leads to a directory.
  fs::create_directory_symlink(temp.path() / "elsewhere", folder);
  ASSERT_FALSE(prepare_stub_gen_cache_dir().ok());
  EXPECT_EQ(prepare_stub_gen_cache_dir().failure().message, refused);

  // A folder of the user's own choice is taken as it is.
  ::setenv("XDG_CACHE_HOME", (temp.path() / "mine").c_str(), 1);
  EXPECT_TRUE(prepare_stub_gen_cache_dir().ok());
}

TEST(FetchInParallel, ResultsComeBackInJobOrderWhenLaterJobsFinishFirst) {
  std::atomic<int> finished{0};
  std::vector<int> finish_order(4, -1);
  std::vector<std::function<std::string()>> jobs;
  for (int i = 0; i < 4; ++i) {
    // The index is captured by value because the loop changes it. Each job writes its own slot of
    // finish_order, so the vector needs no lock. The wait in job 0 ends only if the other jobs run
    // beside it.
    jobs.emplace_back([&, i] {
      // The first job waits until every later one has finished.
      if (i == 0) {
        while (finished.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // fetch_add returns the count before the increment, so the job that finishes last records 3.
      finish_order[static_cast<std::size_t>(i)] = finished.fetch_add(1);
      return "job " + std::to_string(i);
    });
  }
  EXPECT_EQ(fetch_each_in_parallel(jobs), (std::vector<std::string>{"job 0", "job 1", "job 2", "job 3"}));
  EXPECT_EQ(finish_order[0], 3);

  // The single function is called with each branch name, and the results keep the fixed branch
  // order.
  const std::vector<std::string> branches = fetch_in_parallel([](std::string_view branch) { return std::string(branch); });
  EXPECT_EQ(branches, (std::vector<std::string>{"live", "classic_era", "classic", "forever"}));
}

TEST(FetchInParallel, AnEmptyListStartsNothingAndAStoppedJobStopsTheFanOut) {
  std::vector<std::function<int()>> none;
  EXPECT_TRUE(fetch_each_in_parallel(none).empty());

  std::atomic<int> ran{0};
  std::vector<std::function<int()>> jobs = {
      [&] { return ++ran; },
      [&]() -> int {
        // Counts before it throws, so the stopped job is part of the total of 3.
        ++ran;
        throw std::runtime_error("download broke an invariant");
      },
      [&] { return ++ran; },
  };
  try {
    fetch_each_in_parallel(jobs);
    ADD_FAILURE() << "the stopped job did not stop the fan-out";
  } catch (const platform::InvariantError& error) {
    // The job threw a runtime_error, but the caller receives an InvariantError that carries the
    // same message.
    EXPECT_EQ(error.message(), "download broke an invariant");
  }
  // Every started job ran to its end before the stop.
  EXPECT_EQ(ran.load(), 3);
}

}  // namespace
}  // namespace orvane::stub_gen
