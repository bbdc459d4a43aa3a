// Through the whole server: the start-up warm delivers every file's references, the check
// finds the global nobody calls, and its hint joins the file's diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

std::vector<std::string> unused_function_messages(const Json& report) {
  std::vector<std::string> out;
  for (const auto& item : report["items"]) {
    if (item.value("code", "") == "unused-function") out.push_back(item["message"].get<std::string>());
  }
  return out;
}

// Pulls until the file shows hints (the check runs a few turns after the warm) or time runs out.
std::vector<std::string> wait_for_hints(Client& client, const std::string& uri) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (true) {
    auto found = unused_function_messages(client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}}));
    if (!found.empty() || std::chrono::steady_clock::now() > deadline) return found;
    std::this_thread::sleep_for(20ms);
  }
}

TEST(UnusedFunctionHints, AGlobalFunctionCalledFromAnotherFileIsNotReported) {
  TempDir root;
  root.write(".orvanerc.json", R"({ "diagnostics": { "enable": ["unused-function"] } })");
  root.write("a.lua", "function Unused() end\nfunction Used() end\n");
  root.write("b.lua", "Used()\n");
  const Json caps = {{"workspace", {{"diagnostics", {{"refreshSupport", true}}}}},
                     {"textDocument", {{"diagnostic", Json::object()}}}};
  Client client(caps, root);

  EXPECT_EQ(wait_for_hints(client, root.uri("a.lua")),
            std::vector<std::string>{"unused function 'Unused' (no references in workspace)"});
  EXPECT_TRUE(
      unused_function_messages(client.request("textDocument/diagnostic", {{"textDocument", {{"uri", root.uri("b.lua")}}}}))
          .empty());

  // Opened, the document shows the same hint with its own diagnostics.
  client.notify("textDocument/didOpen", open_params(root.uri("a.lua"), "function Unused() end\nfunction Used() end\n"));
  EXPECT_EQ(wait_for_hints(client, root.uri("a.lua")).size(), 1u);
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
