// Watched-file events that decide between folding closed files into the index and rescanning
// the whole workspace: folders, the closed-file limit, and events that name nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

const Json kWatchingPushClient = {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};

// An open document only a rescan republishes: it reads nothing the events below touch.
struct WatchedWorkspace {
  TempDir root;
  std::unique_ptr<Client> client;
  std::string open_uri;

  void start() {
    root.write("open.lua", "local unused = 1\n");
    client = std::make_unique<Client>(kWatchingPushClient, root);
    open_uri = root.uri("open.lua");
    client->notify("textDocument/didOpen", open_params(open_uri, "local unused = 1\n"));
    (void)next_messages(*client, open_uri);
  }
  // Whether the events were answered by a rescan (the open document republished).
  bool rescanned(const Json& changes) {
    client->notify("workspace/didChangeWatchedFiles", {{"changes", changes}});
    client->wait_for_loop();
    for (const auto& m : client->drain_for(std::chrono::milliseconds(200))) {
      const auto* n = std::get_if<Notification>(&m);
      if (n && n->method == "textDocument/publishDiagnostics" && n->params["uri"] == open_uri) return true;
    }
    return false;
  }
};

Json watched_event(const std::string& uri, int type) { return Json::array({{{"uri", uri}, {"type", type}}}); }

TEST(WatchedChanges, FolderEventsRescanOnlyWhenTheyCanChangeTheWorkspace) {
  struct Case {
    const char* what;
    void (*arrange)(const TempDir&);
    std::string name;
    bool rescan;
  };
  const std::vector<Case> cases = {
      {"a folder that exists", [](const TempDir& r) { r.write("made/new.lua", "local n = 1\nreturn n\n"); }, "made",
       true},
      {"a deleted folder that held indexed files",
       [](const TempDir& r) { std::filesystem::remove_all(r.path / "mod"); }, "mod", true},
      {"a deleted folder that held only a configuration",
       [](const TempDir& r) { std::filesystem::remove_all(r.path / "configured"); }, "configured", true},
      {"a path that names nothing known", [](const TempDir&) {}, "never", false},
      {"a file of no watched kind", [](const TempDir& r) { r.write("notes.txt", "x"); }, "notes.txt", false},
      // Only whole components count: "mo" is no folder of "mod/m.lua".
      {"a prefix of an indexed folder's name", [](const TempDir&) {}, "mo", false},
  };
  for (const auto& c : cases) {
    WatchedWorkspace w;
    w.root.write("mod/m.lua", "local m = 1\nreturn m\n");
    w.root.write("configured/.orvanerc.json", R"({ "ignore": [] })");
    w.start();
    c.arrange(w.root);
    EXPECT_EQ(w.rescanned(watched_event(w.root.uri(c.name), 3)), c.rescan) << c.what;
    w.client->shutdown();
  }
}

TEST(WatchedChanges, ThirtyThreeClosedFilesRescanAndThirtyTwoAreFoldedIn) {
  WatchedWorkspace w;
  for (int i = 0; i < 40; ++i) w.root.write("f" + std::to_string(i) + ".lua", "local f = 1\nreturn f\n");
  w.start();
  auto events = [&](int count, int version) {
    Json changes = Json::array();
    for (int i = 0; i < count; ++i) {
      const std::string name = "f" + std::to_string(i) + ".lua";
      w.root.write(name, "local f = " + std::to_string(version) + "\nreturn f\n");
      changes.push_back({{"uri", w.root.uri(name)}, {"type", 2}});
    }
    return changes;
  };
  EXPECT_FALSE(w.rescanned(events(32, 2)));
  EXPECT_TRUE(w.rescanned(events(33, 3)));
  // One file named many times is one change; the open document's own event is not counted.
  Json repeated = Json::array();
  for (int i = 0; i < 40; ++i) repeated.push_back({{"uri", w.root.uri("f0.lua")}, {"type", 2}});
  for (int i = 0; i < 40; ++i) repeated.push_back({{"uri", w.open_uri}, {"type", 2}});
  w.root.write("f0.lua", "local f = 4\nreturn f\n");
  EXPECT_FALSE(w.rescanned(repeated));
  w.client->shutdown();
}

TEST(WatchedChanges, EventsNamingNothingUsableAreIgnored) {
  WatchedWorkspace w;
  w.start();
  Json junk = Json::array({{{"uri", "untitled:Untitled-1"}, {"type", 2}},
                           {{"uri", 42}, {"type", 2}},
                           {{"type", 1}},
                           {{"uri", w.root.uri("gone.lua")}, {"type", 3}},
                           {{"uri", "https://example.com/x.lua"}, {"type", 1}}});
  EXPECT_FALSE(w.rescanned(junk));
  // Thousands at once, of files that vanished, stay on the cheap road: nothing to fold in.
  Json many = Json::array();
  for (int i = 0; i < 5000; ++i) many.push_back({{"uri", w.root.uri("vanished" + std::to_string(i) + ".txt")}, {"type", 3}});
  EXPECT_FALSE(w.rescanned(many));
  w.client->shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
