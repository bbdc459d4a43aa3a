// Open documents through their life as the client sees it: pulls of files that are not open,
// whole-workspace rescans after configuration saves and folder changes, and closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// The client watches files itself: the server's own watcher would rescan on its own time.
const Json kPushClient = {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};
const Json kPullClient = {{"workspace",
                           {{"diagnostics", {{"refreshSupport", true}}},
                            {"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}},
                          {"textDocument", {{"diagnostic", Json::object()}}}};

// The diagnostics of the next publication for `uri`.
Json next_messages_list(Client& client, const std::string& uri) {
  while (true) {
    Json p = client.wait_notification("textDocument/publishDiagnostics");
    if (p["uri"] == uri) return p["diagnostics"];
  }
}

Json pulled_items(Client& client, const std::string& uri) {
  return client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}})["items"];
}

// Publications for `uri` among `messages`, in order.
std::vector<Json> publications_for(const std::vector<Message>& messages, const std::string& uri) {
  std::vector<Json> out;
  for (const auto& m : messages) {
    const auto* n = std::get_if<Notification>(&m);
    if (n && n->method == "textDocument/publishDiagnostics" && n->params["uri"] == uri) {
      out.push_back(n->params["diagnostics"]);
    }
  }
  return out;
}

std::vector<std::string> codes_of(const Json& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d.contains("code") && d["code"].is_string() ? d["code"].get<std::string>() : "");
  return out;
}

TEST(DocumentLifecycle, PullOfAFileThatIsNotOpenReadsTheDisk) {
  TempDir root;
  root.write("broken.lua", "local x = = 1\n");
  root.write("script.lua", "#!/usr/bin/lua\nlocal x = = 1\n");
  root.write("skipped/unused.lua", "local unused = 1\n");
  root.write(".orvanerc.json", R"({ "ignore": ["skipped"] })");
  Client client(Json::object(), root);
  struct Case {
    std::string uri;
    bool any;
  };
  const std::vector<Case> cases = {
      {root.uri("broken.lua"), true},
      {root.uri("missing.lua"), false},
      {root.uri("script.lua"), false},
      {"untitled:Untitled-1", false},
      // The configuration's exclusion keeps a file out of the workspace, not out of a pull that
      // names it.
      {root.uri("skipped/unused.lua"), true},
  };
  for (const auto& c : cases) {
    Json items = pulled_items(client, c.uri);
    ASSERT_TRUE(items.is_array()) << c.uri;
    EXPECT_EQ(!items.empty(), c.any) << c.uri << ": " << items.dump();
  }
  // Nothing is kept between pulls: the file's new text is read again.
  root.write("broken.lua", "local x = 1\nreturn x\n");
  EXPECT_EQ(pulled_items(client, root.uri("broken.lua")), Json::array());
  client.shutdown();
}

TEST(DocumentLifecycle, ConfigurationSavesRescanAndRepublishOpenDocuments) {
  TempDir root;
  root.write("a.lua", "local unused = 1\n");
  root.write("b.lua", "local b = 1\nreturn b\n");
  root.write("x.toc", "## Interface: 100000\na.lua\n");
  StartOptions options;
  // Edits stay pending through the rescans below.
  options.loop.debounce = std::chrono::milliseconds(20000);
  Client client(kPushClient, root, "test-client", options);
  const std::string a = root.uri("a.lua"), b = root.uri("b.lua"), toc = root.uri("x.toc");
  const std::string config = root.uri(".orvanerc.json");
  client.notify("textDocument/didOpen", open_params(a, "local unused = 1\n"));
  EXPECT_EQ(codes_of(next_messages_list(client, a)), std::vector<std::string>{"unused-local"});
  client.notify("textDocument/didOpen", open_params(b, "local b = 1\nreturn b\n"));
  EXPECT_EQ(next_messages_list(client, b), Json::array());
  client.notify("textDocument/didOpen", open_params(toc, "## Interface: 100000\na.lua\n", "toc"));
  // Pending until the quiet period, which the test never reaches.
  client.notify("textDocument/didChange", change_params(b, 0, 0, 0, "local pending = 2\n"));
  client.wait_notification("textDocument/publishDiagnostics");  // b shifted at once
  client.wait_for_loop();

  auto save = [&](const std::string& text) {
    root.write(".orvanerc.json", text);
    client.notify("textDocument/didSave", {{"textDocument", {{"uri", config}}}});
    client.wait_for_loop();
    return client.drain_for(std::chrono::milliseconds(100));
  };
  // Excluded now: a empties; b is analysed with its pending text; the manifest hears nothing.
  auto messages = save(R"({ "ignore": ["a.lua"] })");
  auto for_a = publications_for(messages, a);
  ASSERT_EQ(for_a.size(), 1u);
  EXPECT_EQ(for_a[0], Json::array());
  auto for_b = publications_for(messages, b);
  ASSERT_EQ(for_b.size(), 1u);
  EXPECT_EQ(codes_of(for_b[0]), std::vector<std::string>{"unused-local"});
  EXPECT_TRUE(publications_for(messages, toc).empty());

  // No longer excluded: analysed again.
  messages = save(R"({ "ignore": [] })");
  for_a = publications_for(messages, a);
  ASSERT_EQ(for_a.size(), 1u);
  EXPECT_EQ(codes_of(for_a[0]), std::vector<std::string>{"unused-local"});

  // The same content saved again starts no rescan.
  messages = save(R"({ "ignore": [] })");
  EXPECT_TRUE(publications_for(messages, a).empty());
  EXPECT_TRUE(publications_for(messages, b).empty());
  client.shutdown();
}

TEST(DocumentLifecycle, RemovingTheLastWorkspaceFolderStillRescans) {
  TempDir root;
  root.write("a.lua", "local unused = 1\n");
  Client client(kPushClient, root);
  const std::string a = root.uri("a.lua");
  client.notify("textDocument/didOpen", open_params(a, "local unused = 1\n"));
  EXPECT_EQ(codes_of(next_messages_list(client, a)), std::vector<std::string>{"unused-local"});
  client.notify("workspace/didChangeWorkspaceFolders",
                {{"event", {{"added", Json::array()}, {"removed", Json::array({{{"uri", root.uri()}, {"name", "r"}}})}}}});
  client.wait_for_loop();
  auto for_a = publications_for(client.drain_for(std::chrono::milliseconds(100)), a);
  ASSERT_EQ(for_a.size(), 1u);
  EXPECT_EQ(codes_of(for_a[0]), std::vector<std::string>{"unused-local"});
  client.shutdown();
}

TEST(DocumentLifecycle, PullClientClosesStoreTheDisksList) {
  TempDir root;
  root.write("a.lua", "local a = 1\nreturn a\n");
  root.write("b.lua", "local b = 1\nreturn b\n");
  Client client(kPullClient, root);
  client.wait_request("workspace/diagnostic/refresh");  // the start-up warm is in
  const std::string a = root.uri("a.lua"), b = root.uri("b.lua");
  auto cached = [&](const std::string& uri) {
    Json answer = client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}});
    for (const auto& report : answer["items"]) {
      if (report["uri"] == uri) return report["items"];
    }
    return Json();
  };
  // Edited, analysed, closed unsaved: what the disk holds counts, though the document was
  // no longer dirty.
  client.notify("textDocument/didOpen", open_params(a, "local a = 1\nreturn a\n"));
  client.notify("textDocument/didChange", change_params(a, 0, 0, 0, "local unused = 2\n"));
  for (int i = 0; i < 200; ++i) {
    if (!pulled_items(client, a).empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(codes_of(pulled_items(client, a)), std::vector<std::string>{"unused-local"});
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", a}}}});
  EXPECT_EQ(cached(a), Json::array());

  // Never edited, but the disk changed underneath (no event came): the disk's text counts.
  client.notify("textDocument/didOpen", open_params(b, "local b = 1\nreturn b\n"));
  EXPECT_EQ(pulled_items(client, b), Json::array());
  root.write("b.lua", "local unused = 3\n");
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", b}}}});
  EXPECT_EQ(codes_of(cached(b)), std::vector<std::string>{"unused-local"});
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
