// The server's first workspace scan and a full rescan make one file's globals known in another.
#include <gtest/gtest.h>

#include <filesystem>

#include "../harness_client.hpp"
#include "server/lsp/main_loop/start_up.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

Json open_lua(const std::string& uri, const std::string& text) {
  return {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", text}}}};
}

std::vector<std::string> undefined_globals(const Json& diagnostics) {
  std::vector<std::string> out;
  for (const auto& d : diagnostics) {
    // Reading the code with a default lets a diagnostic without one be skipped instead of
    // throwing.
    if (d.value("code", "") == "undefined-global") out.push_back(d["message"].get<std::string>());
  }
  return out;
}

TEST(WorkspaceStartUp, GlobalsOfOtherFilesAreKnownFromTheStartAndAfterARescan) {
  TempDir root;
  // Written before the client starts and never opened in it, so SharedHelper can be known only
  // from the scan of the folder.
  root.write("defs.lua", "function SharedHelper() return 1 end\n");
  // LaterHelper is defined nowhere yet. Its warning shows that the check for undefined globals
  // runs, so the missing warning for SharedHelper means something.
  const std::string use = "SharedHelper()\nLaterHelper()\n";
  root.write("use.lua", use);
  Client client(Json::object(), root);

  client.notify("textDocument/didOpen", open_lua(root.uri("use.lua"), use));
  Json pushed = client.wait_notification("textDocument/publishDiagnostics");
  EXPECT_EQ(undefined_globals(pushed["diagnostics"]), (std::vector<std::string>{"undefined global 'LaterHelper'"}));

  // A new file arrives with a configuration file; the configuration change rescans from disk.
  root.write("later.lua", "function LaterHelper() end\n");
  root.write(".orvanerc.json", "{}\n");
  // Type 1 means created in the protocol. Both files are on disk before this is sent, because the
  // rescan reads them from there.
  client.notify("workspace/didChangeWatchedFiles",
                {{"changes", Json::array({{{"uri", root.uri(".orvanerc.json")}, {"type", 1}},
                                          {{"uri", root.uri("later.lua")}, {"type", 1}}})}});
  pushed = client.wait_notification("textDocument/publishDiagnostics");
  // The open document is published again without an edit: the rescan alone brings new diagnostics
  // for it.
  EXPECT_EQ(pushed["uri"], root.uri("use.lua"));
  // An empty list covers both names: LaterHelper is now known, and SharedHelper was not lost when
  // the tables were rebuilt.
  EXPECT_EQ(undefined_globals(pushed["diagnostics"]), std::vector<std::string>{});
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
