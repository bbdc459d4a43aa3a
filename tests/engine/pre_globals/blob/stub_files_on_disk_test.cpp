// The stub files on disk: where they go, the marker, files of the right size left
// alone, keys and links that would lead outside the folder, the private default
// root, and the removal of older version folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "engine/pre_globals/blob/stub_folder.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::pre_globals::blob {
namespace {

namespace fs = std::filesystem;
using orvane::test::TempDir;

// Sets (or unsets) an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

StubFileContents contents_of(std::vector<std::pair<std::string, std::string>> entries) {
  StubFileTexts texts;
  for (auto& [path, text] : entries) texts.emplace(path, std::make_shared<const std::string>(text));
  return StubFileContents(std::move(texts));
}

TEST(StubFilesOnDisk, TheFolderFollowsTheEnvironment) {
  {
    ScopedEnv dir(STUB_DIR_ENV, "/somewhere/stubs");
    EXPECT_EQ(stub_materialize_dir(), fs::path("/somewhere/stubs/49"));
  }
  TempDir temp;
  ScopedEnv tmp("TMPDIR", temp.path().string());
  for (const std::optional<std::string>& value : {std::optional<std::string>(""), std::optional<std::string>()}) {
    ScopedEnv dir(STUB_DIR_ENV, value);
    EXPECT_EQ(stub_materialize_dir(), temp.path() / ("orvane-ls-stubs-" + std::to_string(::geteuid())) / "49");
  }
}

TEST(StubFilesOnDisk, WritesFilesWithTheMarkerAndKeepsFilesOfTheRightSize) {
  TempDir root;
  const fs::path version = root.path() / "49";
  const auto count = write_stub_files(version, contents_of({{"vendor/Core/a.lua", "aaa"}, {"overrides/b.lua", "b"}}));
  EXPECT_EQ(count.entries, 2u);
  EXPECT_EQ(count.failed, 0u);
  EXPECT_EQ(read_file(version / "vendor/Core/a.lua"), "aaa");
  EXPECT_EQ(read_file(version / ".orvane-ls-stubs"),
            "Stub files written by orvane_ls; it deletes this directory once a newer version replaces it.\n");

  // Same size: counts as written, whatever it holds; another size is rewritten.
  auto same = materialize_stub_file(version, "vendor/Core/a.lua", "xyz");
  ASSERT_TRUE(same.ok()) << same.failure().message;
  EXPECT_EQ(*same, version / "vendor/Core/a.lua");
  EXPECT_EQ(read_file(version / "vendor/Core/a.lua"), "aaa");
  ASSERT_TRUE(materialize_stub_file(version, "vendor/Core/a.lua", "longer").ok());
  EXPECT_EQ(read_file(version / "vendor/Core/a.lua"), "longer");

  // A file written on demand brings the marker back.
  fs::remove(version / ".orvane-ls-stubs");
  ASSERT_TRUE(materialize_stub_file(version, "generated/c.lua", "c").ok());
  EXPECT_TRUE(fs::is_regular_file(version / ".orvane-ls-stubs"));
  EXPECT_EQ(fs::file_size(version / ".orvane-ls-stubs"), 93u);
}

TEST(StubFilesOnDisk, KeysThatLeaveTheFolderAreRefused) {
  TempDir root;
  const fs::path version = root.path() / "stubs" / "49";
  const std::vector<std::string> keys = {"/etc/x", "../x", "a/../../x", "C:x", "c:/x", "a//b", "", "a/./b", "a/",
                                         std::string("a\0b", 3)};
  for (const std::string& key : keys) {
    auto written = materialize_stub_file(version, key, "x");
    ASSERT_FALSE(written.ok()) << key;
    EXPECT_EQ(written.failure().message, "invalid stub path: " + key);
  }
  EXPECT_FALSE(fs::exists(root.path() / "stubs"));  // refused before anything was made
  EXPECT_TRUE(materialize_stub_file(version, "a/..b/c.", "ok").ok());
}

TEST(StubFilesOnDisk, LinksAreNeverFollowed) {
  TempDir root;
  TempDir outside;
  const fs::path version = root.path() / "49";
  const fs::path victim = outside.write("victim.lua", "precious");
  ASSERT_TRUE(write_stub_dir_marker(version).ok());

  // A link at the target is replaced, not written through.
  fs::create_directories(version / "vendor");
  fs::create_symlink(victim, version / "vendor/a.lua");
  ASSERT_TRUE(materialize_stub_file(version, "vendor/a.lua", "stub text").ok());
  EXPECT_EQ(read_file(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(version / "vendor/a.lua"));
  EXPECT_EQ(read_file(version / "vendor/a.lua"), "stub text");

  // A link of the right size at the target does not count as written either.
  fs::remove(version / "vendor/a.lua");
  fs::create_symlink(victim, version / "vendor/a.lua");
  ASSERT_TRUE(materialize_stub_file(version, "vendor/a.lua", "12345678").ok());
  EXPECT_FALSE(fs::is_symlink(version / "vendor/a.lua"));

  // A link on the way to the target stops the write.
  fs::create_directory_symlink(outside.path(), version / "generated");
  EXPECT_FALSE(materialize_stub_file(version, "generated/b.lua", "b").ok());
  EXPECT_FALSE(fs::exists(outside.path() / "b.lua"));

  // So does a version folder that is a link: nothing lands behind it.
  const fs::path linked_root = root.path() / "linked";
  fs::create_directories(linked_root);
  fs::create_directory_symlink(outside.path(), linked_root / "49");
  EXPECT_FALSE(materialize_stub_file(linked_root / "49", "c.lua", "c").ok());
  EXPECT_FALSE(write_stub_dir_marker(linked_root / "49").ok());
  EXPECT_FALSE(fs::exists(outside.path() / "c.lua"));
  EXPECT_FALSE(fs::exists(outside.path() / ".orvane-ls-stubs"));
}

TEST(StubFilesOnDisk, TheDefaultRootMustBePrivate) {
  TempDir temp;
  ScopedEnv tmp("TMPDIR", temp.path().string());
  ScopedEnv dir(STUB_DIR_ENV, std::nullopt);
  const fs::path version = stub_materialize_dir();
  const fs::path root = version.parent_path();

  ASSERT_TRUE(materialize_stub_file(version, "vendor/a.lua", "a").ok());
  struct stat info {};
  ASSERT_EQ(::stat(root.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // Open to the group: refused, nothing written.
  ::chmod(root.c_str(), 0770);
  auto refused = materialize_stub_file(version, "vendor/b.lua", "b");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().message, root.string() + " is not a folder of this user closed to others");
  EXPECT_FALSE(fs::exists(version / "vendor/b.lua"));
  ::chmod(root.c_str(), 0700);

  // Owned by someone else (only root can make one).
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(root.c_str(), 12345, 12345), 0);
    EXPECT_FALSE(materialize_stub_file(version, "vendor/b.lua", "b").ok());
    ASSERT_EQ(::chown(root.c_str(), 0, 0), 0);
  }

  // A link in its place, even to a private folder of ours.
  TempDir other;
  ::chmod(other.path().c_str(), 0700);
  fs::remove_all(root);
  fs::create_directory_symlink(other.path(), root);
  EXPECT_FALSE(materialize_stub_file(version, "vendor/b.lua", "b").ok());
  EXPECT_FALSE(fs::exists(other.path() / "49"));

  // The writing thread's warning names the folder.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_stub_files(version, contents_of({{"a.lua", "a"}})).entries, 0u);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Can't write the stub files to " + version.string()),
            std::string::npos);
}

TEST(StubFilesOnDisk, OlderVersionFoldersAreRemovedOnlyWhenTheyAreOurs) {
  TempDir root;
  const StubFileContents contents = contents_of({{"vendor/a.lua", "a"}, {"vendor/Core/b.lua", "b"}});
  const auto marked = [&](const std::string& name) {
    root.write(name + "/.orvane-ls-stubs", "marker");
    root.write(name + "/user.txt", "anything");
  };
  for (const char* name : {"48", "7", "048", "+48", "48a", "50", "49"}) marked(name);
  root.write("12", "a file");
  root.write("30/vendor/a.lua", "old");        // only current stub files: ours
  root.write("31/vendor/a.lua", "old");        // plus something else: kept
  root.write("31/notes.txt", "mine");
  fs::create_directories(root.path() / "32");  // empty: kept
  root.write("33/vendor/Core/b.lua", "old");   // a link inside: kept
  fs::create_symlink(root.path() / "12", root.path() / "33/vendor/link.lua");
  TempDir target;
  target.write(".orvane-ls-stubs", "marker");
  fs::create_directory_symlink(target.path(), root.path() / "20");  // a link, not a folder: kept

  ::testing::internal::CaptureStderr();
  remove_older_stub_versions(root.path(), contents);
  const std::string log = ::testing::internal::GetCapturedStderr();

  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root.path())) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"+48", "048", "12", "20", "31", "32", "33", "48a", "49", "50"}));
  EXPECT_TRUE(fs::exists(target.path() / ".orvane-ls-stubs"));
  EXPECT_NE(log.find("Removing the stub files of an older version: " + (root.path() / "48").string()),
            std::string::npos);
}

TEST(StubFilesOnDisk, TheWritingThreadWritesOnlyIntoANamedFolder) {
  TempDir root;
  root.write("48/.orvane-ls-stubs", "marker");
  {
    ScopedEnv dir(STUB_DIR_ENV, "");
    materialize_stub_files();
    EXPECT_TRUE(fs::exists(root.path() / "48"));
  }
  ScopedEnv dir(STUB_DIR_ENV, root.path().string());
  materialize_stub_files();
  EXPECT_FALSE(fs::exists(root.path() / "48"));
  EXPECT_TRUE(fs::is_regular_file(root.path() / "49/.orvane-ls-stubs"));
}

}  // namespace
}  // namespace orvane::engine::pre_globals::blob
