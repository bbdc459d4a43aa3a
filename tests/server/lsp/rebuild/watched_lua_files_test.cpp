// Closed Lua files changed on disk reach the open documents through the running server.
#include <gtest/gtest.h>

#include "server/lsp/harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using harness::change_params;
using harness::Client;
using harness::next_messages;
using harness::open_params;
using harness::TempDir;
using harness::watched_changes;

TEST(WatchedLuaFiles, DeclarationEditsOnDiskReachOpenDocuments) {
  TempDir root;
  root.write("lib.lua", "function Greet() end\n");
  Client client(Json::object(), root);
  const std::string user = root.uri("user.lua");
  client.notify("textDocument/didOpen", open_params(user, "Greet()\n"));
  EXPECT_TRUE(next_messages(client, user).empty());

  // The declaration is renamed on disk: the open document that calls it is analysed again.
  root.write("lib.lua", "function Welcome() end\n");
  client.notify("workspace/didChangeWatchedFiles", watched_changes({root.uri("lib.lua")}));
  EXPECT_EQ(next_messages(client, user), (std::vector<std::string>{"undefined global 'Greet'"}));

  // Named back; a new file that declares nothing rides along without changing anything.
  root.write("lib.lua", "function Greet() end\n");
  root.write("other.lua", "local x = 1\n");
  client.notify("workspace/didChangeWatchedFiles", watched_changes({root.uri("lib.lua"), root.uri("other.lua")}));
  EXPECT_TRUE(next_messages(client, user).empty());
  client.shutdown();
}

TEST(WatchedLuaFiles, ClosingAnEditedDocumentIndexesTheDiskText) {
  TempDir root;
  root.write("lib.lua", "function Greet() end\n");
  Client client(Json::object(), root);
  const std::string lib = root.uri("lib.lua");
  const std::string user = root.uri("user.lua");
  client.notify("textDocument/didOpen", open_params(user, "Greet()\n"));
  EXPECT_TRUE(next_messages(client, user).empty());
  // The editor renames the function but closes without saving: the disk's declaration counts again.
  client.notify("textDocument/didOpen", open_params(lib, "function Greet() end\n"));
  (void)next_messages(client, lib);
  client.notify("textDocument/didChange", change_params(lib, 0, 9, 14, "Hello"));
  EXPECT_EQ(next_messages(client, user), (std::vector<std::string>{"undefined global 'Greet'"}));
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", lib}}}});
  EXPECT_TRUE(next_messages(client, user).empty());
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
