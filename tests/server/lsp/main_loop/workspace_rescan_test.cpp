// The whole-workspace rescan seen from the server state: what it keeps of the configuration it
// replaces and what it records about the texts it indexed.
#include "server/lsp/main_loop/workspace_rescan.hpp"

#include <gtest/gtest.h>

#include <string>

#include "server/lsp/main_loop/loop_context.hpp"
#include "server/lsp/rebuild/changed_lua_files.hpp"
#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

struct RescanFixture {
  test::TempDir dir;
  Connection connection;
  ServerState state;
  ClientFlags flags;
  LoopContext ctx{.connection = connection, .state = state, .flags = flags};

  RescanFixture() {
    state.services = default_services();
    state.roots = {dir.path()};
  }
  std::string uri(const std::string& name) const { return *path_to_file_uri((dir.path() / name).string()); }
  void rescan() { rescan_workspace_and_publish(ctx, std::nullopt, {}); }
};

TEST(WorkspaceRescan, ABrokenConfigurationKeepsTheRootsLastSettings) {
  RescanFixture f;
  f.dir.write("a.lua", "local unused = 1\n");
  f.dir.write(".orvanerc.json", R"({ "ignore": ["a.lua"] })");
  f.rescan();
  const auto a = f.dir.path() / "a.lua";
  ASSERT_TRUE(f.state.config->is_excluded_path(a));
  // Twice: the second rescan starts from a set whose settings were themselves the fallback.
  for (int round = 0; round < 2; ++round) {
    f.dir.write(".orvanerc.json", R"({ "ignore": [ )");
    f.rescan();
    EXPECT_TRUE(f.state.config->is_excluded_path(a)) << "round " << round;
    EXPECT_FALSE(f.state.config->reports().empty()) << "round " << round;
  }
  f.dir.write(".orvanerc.json", R"({ "ignore": [] })");
  f.rescan();
  EXPECT_FALSE(f.state.config->is_excluded_path(a));
}

TEST(WorkspaceRescan, LineEndingsAloneAreNoChangeAfterARescan) {
  RescanFixture f;
  f.dir.write("a.lua", "function A()\n  return 1\nend\n");
  f.dir.write("b.lua", "function B() end\n");
  f.rescan();
  f.dir.write("a.lua", "function A()\r\n  return 1\r\nend\r\n");
  EXPECT_FALSE(reparse_changed_file(f.state, f.dir.path() / "a.lua", f.uri("a.lua")));
  // A real change is still read.
  f.dir.write("b.lua", "function B2() end\n");
  EXPECT_TRUE(reparse_changed_file(f.state, f.dir.path() / "b.lua", f.uri("b.lua")));
}

}  // namespace
}  // namespace orvane::server::lsp
