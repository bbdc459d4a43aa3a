// Start-up on real stub blobs: a folder without a blob, a small blob, and a broken one that
// ends the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/pre_globals/blob/stub_blob_frames.hpp"
#include "engine/pre_globals/blob/write_stub_blobs.hpp"
#include "harness_client.hpp"
#include "workspace/stubs/stub_provider.hpp"
#include "support/run_process.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;
using core::ValueType;
using engine::analysis::testing::TestStoreBuilder;
namespace blob = engine::pre_globals::blob;

// Starts the server on stub folders that hold no blob, a small generated one or an unusable one,
// first in process and then as the real binary. For the small blob a store and a scan index are
// built and written where the packed provider looks, and the diagnostics of a file that reads the
// stub names show whether they were known. The binary gets a whole session on stdin and is judged
// by exit status, stderr and stdout. This constant is the part of the log prefix that follows the
// level, so each expectation puts its own level text in front.
constexpr const char* STUB_LOG = "orvane_lsp::lsp::main_loop::stub_loading] ";

// Writes blobs holding the function `GetTime` and the global-creating `CreateFrame` (its
// second argument names the global) into `stubs_dir`.
void write_small_blobs(const fs::path& stubs_dir, const fs::path& vendor) {
  // The function returns void because `ASSERT_TRUE` needs that. A failed assertion leaves only
  // this function, and the caller runs on.
  TestStoreBuilder b;
  engine::analysis::model::Function get_time;
  get_time.return_annotations = {ValueType::number()};
  b.global("GetTime", {ValueType::function(b.function(get_time))});
  b.global("CreateFrame", {ValueType::function(b.function())});
  blob::PrecomputedStubs bundle{b.build_value(), {}};
  engine::annotations::ExternalGlobal creator;
  creator.name = "CreateFrame";
  // The position counts from one: in `CreateFrame("Frame", "MyAddonFrame")` argument 2 is the
  // name, so the call makes the global `MyAddonFrame`.
  creator.edit_rare().creates_global = 2;
  bundle.scan_index.annotated.push_back(creator);
  blob::StubBlobStage stage;
  stage.roots.vendor = vendor;
  stage.stubs_dir = stubs_dir;
  // GoogleTest allows one stderr capture at a time, so this one must end before the caller starts
  // its own for the server.
  testing::internal::CaptureStderr();
  const auto written = blob::write_stub_blobs(bundle, stage);
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written.ok()) << written.failure().message;
}

std::vector<std::string> messages_of(const Json& diagnostics) {
  std::vector<std::string> out;
  // Code and message are joined so that one search covers both. A missing key counts as empty
  // text: an item without a code becomes ": message".
  for (const auto& d : diagnostics) out.push_back(d.value("code", "") + ": " + d.value("message", ""));
  return out;
}

bool mentions(const std::vector<std::string>& messages, const std::string& word) {
  for (const auto& m : messages) {
    if (m.find(word) != std::string::npos) return true;
  }
  return false;
}

TEST(StubStartUp, AProviderOnAFolderGivesTheServerItsStubsOrTheEmptyStore) {
  TempDir root;
  root.write("frames.lua", "CreateFrame(\"Frame\", \"MyAddonFrame\")\n");
  // This text reaches the server only through `didOpen`, while `frames.lua` lies on disk.
  // `MyAddonFrame` is therefore known only if the workspace file is scanned with the creator from
  // the stubs.
  const std::string reader = "local t = GetTime()\nlocal f = MyAddonFrame\nreturn t, f\n";
  struct Case {
    const char* name;
    bool blobs;
    bool stubs_known;
  };
  for (const Case& c : {Case{"empty stubs folder", false, false}, Case{"small blob", true, true}}) {
    SCOPED_TRACE(c.name);
    TempDir install;
    const fs::path stubs = install.path / "stubs";
    fs::create_directories(stubs);
    // The blobs have to be in place before the client starts the server on this folder.
    if (c.blobs) write_small_blobs(stubs, install.path / "vendor");
    StartOptions options;
    options.services.stubs = workspace::make_packed_stub_provider(stubs);
    testing::internal::CaptureStderr();
    Client client(Json::object(), root, "test-client", options);
    client.notify("textDocument/didOpen", open_params(root.uri("a.lua"), reader));
    const Json published = client.wait_notification("textDocument/publishDiagnostics");
    client.shutdown();
    auto outcome = client.outcome();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->ok());

    const auto messages = messages_of(published["diagnostics"]);
    // The stub function, and the global that a call of the stubs' creator in another file makes.
    EXPECT_EQ(mentions(messages, "GetTime"), !c.stubs_known) << ::testing::PrintToString(messages);
    // Both directions are checked: without a blob each name must turn up in a diagnostic, and with
    // the blob neither may.
    EXPECT_EQ(mentions(messages, "MyAddonFrame"), !c.stubs_known) << ::testing::PrintToString(messages);
    const std::string warning = std::string("WARN  ") + STUB_LOG + "precomputed stubs not found: can't read " +
                                (stubs / "precomputed.bin.zst").string();
    EXPECT_EQ(log.find(warning) != std::string::npos, !c.blobs) << log;
  }
}

TEST(StubStartUp, TheRealBinaryRunsWithoutABlobAndEndsOnABrokenOne) {
  TempDir install;
  const fs::path binary = install.path / "bin" / "orvane_ls";
  const fs::path stubs = install.path / "bin" / "stubs";
  const fs::path blob_file = stubs / "precomputed.bin.zst";
  fs::create_directories(stubs);
  // The expected messages name the `stubs` folder beside this copy, so the binary has to run from
  // the temporary install and not from its build folder.
  fs::copy_file(ORVANE_LS_BINARY, binary);
  TempDir root;
  root.write("a.lua", "return 1\n");
  // The whole session is prepared in advance and handed over as one stdin text, so the test never
  // waits for an answer between messages. Id 2 belongs to `shutdown`, and the check on stdout
  // looks for it.
  const std::string session =
      framed({{"jsonrpc", "2.0"},
              {"id", 1},
              {"method", "initialize"},
              {"params", {{"processId", nullptr}, {"rootUri", root.uri()}, {"capabilities", Json::object()}}}}) +
      framed({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}) +
      framed({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}}) +
      framed({{"jsonrpc", "2.0"}, {"method", "exit"}});
  struct Case {
    const char* name;
    std::string blob;  // empty: none
    int status;
    std::string log;
  };
  // The corrupt blob is built with an explicit length because it contains zero bytes; taken as a
  // plain C string it would end right after `_ORV1`.
  const Case cases[] = {
      {"no blob", "", 0,
       std::string("[WARN  ") + STUB_LOG + "precomputed stubs not found: can't read " + blob_file.string()},
      {"a corrupt blob", std::string("_ORV1\0\0\0 not compressed", 22), 1,
       std::string("[ERROR ") + STUB_LOG + "Fatal: precomputed stubs blob "},
      {"a Git LFS pointer", std::string(blob::GIT_LFS_POINTER_OPENING) + "v1\noid sha256:00\nsize 1\n", 1,
       std::string("[ERROR ") + STUB_LOG + "Fatal: " + blob_file.string() + " is a Git LFS pointer file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one install, so the blob of the case before must go first. Removing a file
    // that does not exist is no error, which suits the first case.
    fs::remove(blob_file);
    if (!c.blob.empty()) install.write("bin/stubs/precomputed.bin.zst", c.blob);
    test::ProcessOptions options;
    options.stdin_text = session;
    options.env["ORVANE_LS_LOG"] = std::nullopt;
    const auto r = test::run_process({binary.string()}, options);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.log), std::string::npos) << r.err;
    // Only a running server answers `shutdown`.
    EXPECT_EQ(r.out.find("\"id\":2") != std::string::npos, c.status == 0) << r.out;
  }
}

}  // namespace
}  // namespace orvane::server::lsp
