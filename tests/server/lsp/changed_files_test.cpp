// The changed-file filter: suffixes, configuration filters, content hashes, order.
#include "server/lsp/changed_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <unistd.h>

#include "workspace/config/config_source.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

// The folder name holds only the process id, so every test in one process uses the same folder.
// Each test starts with it empty because the destructor of the previous one removed it; two of
// these alive at once would share files.
struct ScratchFolder {
  fs::path root = fs::temp_directory_path() / ("orvane_changed_" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(root); }
  ~ScratchFolder() {
    // The error_code overload reports failure without throwing, which matters because an exception
    // leaving a destructor ends the process.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test hashes it. Binary mode writes the given bytes unaltered.
    std::ofstream(root / name, std::ios::binary) << text;
    return root / name;
  }
  // The file need not exist: the deletion test asks for the URI of a name it never wrote.
  std::string uri(const std::string& name) const { return *path_to_file_uri((root / name).string()); }
};

// Excludes the listed paths; claims one of them back as library code.
class ExcludingConfig final : public workspace::ConfigView {
 public:
  ExcludingConfig(std::vector<fs::path> excluded, fs::path library)
      : excluded_(std::move(excluded)), library_(std::move(library)) {}
  std::set<std::string> disabled_codes_for(const fs::path&) const override { return {}; }
  std::map<std::string, std::uint32_t> severity_overrides_for(const fs::path&) const override { return {}; }
  bool is_excluded_path(const fs::path& file) const override {
    // Whole paths are compared as written, with no folder or pattern matching, so the path the
    // filter derives from a URI must equal the one write() returned.
    return std::find(excluded_.begin(), excluded_.end(), file) != excluded_.end();
  }
  bool matches_library_patterns(const fs::path& file) const override { return file == library_; }
  std::vector<fs::path> plugin_paths() const override { return {}; }
  const std::vector<workspace::ConfigFileReport>& reports() const override { return reports_; }

 private:
  std::vector<fs::path> excluded_;
  fs::path library_;
  std::vector<workspace::ConfigFileReport> reports_;
};

// Drops the hashes but keeps order and duplicates, so an expected list checks both.
std::vector<fs::path> paths_of(const std::vector<ChangedFile>& changed) {
  std::vector<fs::path> out;
  for (const auto& c : changed) out.push_back(c.first);
  return out;
}

TEST(ChangedFiles, SuffixSchemeAndConfigurationFilters) {
  ScratchFolder ws;
  const auto toc = ws.write("A.toc", "## Title: A\n");
  const auto xml = ws.write("A.xml", "<Ui/>");
  const auto rc = ws.write(".orvanerc.json", "{}");
  ws.write("a.lua", "x = 1");
  ws.write("B.XML", "<Ui/>");
  const auto skipped = ws.write("Skip.toc", "## Title: S\n");
  const auto claimed = ws.write("Lib.toc", "## Title: L\n");
  ExcludingConfig config({skipped, claimed}, claimed);
  // Of nine URIs five survive. The Lua file, the upper-case suffix and the untitled document fail
  // on the URI itself, Skip.toc is excluded, and Lib.toc is excluded but claimed back. A.toc is
  // listed twice and comes out twice.
  const std::vector<std::string> uris = {ws.uri("a.lua"), ws.uri("B.XML"), "untitled:Untitled-1.toc",
                                         ws.uri("Skip.toc"), ws.uri("A.toc"), ws.uri("A.xml"),
                                         ws.uri(".orvanerc.json"), ws.uri("Lib.toc"), ws.uri("A.toc")};
  // Nothing recorded: every URI that passes the cheap tests, in order, duplicates kept; an
  // excluded file comes back in when a library rule claims it.
  auto changed = select_changed_metadata_files(uris, &config, {});
  EXPECT_EQ(paths_of(changed), (std::vector<fs::path>{toc, xml, rc, claimed, toc}));
  // Zero is the hash of a file that is not there, so a file that exists must never produce it.
  for (const auto& [path, hash] : changed) EXPECT_NE(hash, 0u) << path;
}

TEST(ChangedFiles, OnlyNewOrChangedContentIsSelected) {
  ScratchFolder ws;
  const auto toc = ws.write("A.toc", "## Title: A\n");
  const auto xml = ws.write("A.xml", "<Ui/>");
  // Records are keyed by the path string, not by the URI. A.toc starts with its current hash and
  // A.xml with no entry at all.
  KnownFileHashes known = {{toc.string(), file_content_hash(toc)}};
  const std::vector<std::string> uris = {ws.uri("A.toc"), ws.uri("A.xml")};

  // Saved unchanged: dropped; a file without a record: selected.
  EXPECT_EQ(paths_of(select_changed_metadata_files(uris, nullptr, known)), std::vector<fs::path>{xml});

  // Both titles give twelve bytes, so a comparison of sizes alone would miss this edit.
  ws.write("A.toc", "## Title: B\n");  // one byte changed
  auto changed = select_changed_metadata_files(uris, nullptr, known);
  ASSERT_EQ(paths_of(changed), (std::vector<fs::path>{toc, xml}));
  EXPECT_EQ(changed[0].second, file_content_hash(toc));
  // The selection leaves the records alone: the entry for A.toc still holds the hash of the old
  // title, and storing the new one is up to the caller.
  EXPECT_NE(changed[0].second, known[toc.string()]);
}

TEST(ChangedFiles, DeletedFileHashesToZeroOnce) {
  ScratchFolder ws;
  const auto rc = ws.root / ".orvanerc.json";
  const std::vector<std::string> uris = {ws.uri(".orvanerc.json")};
  // The file was never written, so any nonzero record plays the part of earlier content. The
  // current hash 0 differs from 42 and the path is selected; once 0 is recorded the two agree and
  // the deletion is not reported again.
  KnownFileHashes known = {{rc.string(), 42}};
  auto changed = select_changed_metadata_files(uris, nullptr, known);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0], ChangedFile(rc, 0));
  known[rc.string()] = 0;
  EXPECT_TRUE(select_changed_metadata_files(uris, nullptr, known).empty());
}

TEST(ChangedFiles, HashCoversLengthAndBytes) {
  ScratchFolder ws;
  const auto a = ws.write("a.xml", "abc");
  const auto b = ws.write("b.xml", "abd");
  const auto empty = ws.write("c.xml", "");
  EXPECT_NE(file_content_hash(a), file_content_hash(b));
  // An empty file must stay distinct from a missing one, which hashes to 0 below.
  EXPECT_NE(file_content_hash(empty), 0u);
  // Same bytes under another name give the same hash, so the path takes no part in it.
  ws.write("b.xml", "abc");
  EXPECT_EQ(file_content_hash(a), file_content_hash(b));
  EXPECT_EQ(file_content_hash(ws.root / "missing.xml"), 0u);
}

}  // namespace
}  // namespace orvane::server::lsp
