// Open files edited in random sequences: their published and pulled diagnostics equal those of
// a fresh open of the same texts in a workspace whose files hold those texts.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "harness_client.hpp"
#include "support/splitmix_rng.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// Lines that declare, extend and use classes and globals of the other files and of their own.
constexpr std::string_view kLines[] = {
    "---@class Foo",         "Foo = {}",         "function Foo:Bar() end", "function Foo:Baz() end",
    "Foo:Bar()",             "Foo:Baz()",        "Foo.count = 1",          "print(Foo.count)",
    "---@class Qux : Foo",   "Qux = {}",         "Qux:Bar()",              "Qux:Walk()",
    "function Helper() end", "Helper()",         "Keeper:Run()",           "Keeper:Stop()",
    "local unused = Foo",    "",
};
constexpr std::size_t kSlots = 6;
const std::array<std::string, 3> kOpen = {"a.lua", "c.lua", "d.lua"};
// Never opened: the others read its class.
constexpr std::string_view kClosed = "---@class Keeper\nKeeper = {}\nfunction Keeper:Run() end\n";

using Texts = std::map<std::string, std::vector<std::string>>;

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\n";
  return out;
}

void write_workspace(const TempDir& root, const Texts& texts) {
  root.write("b.lua", std::string(kClosed));
  for (const auto& [name, lines] : texts) root.write(name, joined(lines));
}

// A list with the workspace's own folder written as ROOT, so lists of two workspaces compare.
std::string normalized(Json list, const TempDir& root) {
  std::string text = list.dump();
  for (const std::string& own : {root.uri(), root.path.string()}) {
    for (auto at = text.find(own); at != std::string::npos; at = text.find(own, at)) text.replace(at, own.size(), "ROOT");
  }
  return text;
}

// What a server that starts on files holding `texts` publishes when it opens them.
std::map<std::string, std::string> fresh_open(const Texts& texts) {
  TempDir root;
  write_workspace(root, texts);
  Client client(Json::object(), root);
  std::map<std::string, std::string> out;
  for (const auto& [name, lines] : texts) {
    client.notify("textDocument/didOpen", open_params(root.uri(name), joined(lines)));
    for (;;) {
      auto published = client.wait_notification("textDocument/publishDiagnostics");
      if (published["uri"] != root.uri(name)) continue;
      out[name] = normalized(published["diagnostics"], root);
      break;
    }
  }
  client.shutdown();
  return out;
}

Json pull(Client& client, const std::string& uri) {
  return client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}})["items"];
}

TEST(EditSequences, DiagnosticsAfterEditsEqualAFreshOpen) {
  Texts texts = {
      // A method renamed on line 3 leaves the call on line 4 undefined.
      {"a.lua", {"---@class Foo", "Foo = {}", "function Foo:Bar() end", "Foo:Bar()", "", ""}},
      {"c.lua", {"Foo:Baz()", "Helper()", "", "", "", ""}},
      {"d.lua", {"Keeper:Run()", "Qux:Walk()", "", "", "", ""}},
  };
  TempDir root;
  write_workspace(root, texts);
  Client client(Json::object(), root);
  for (const auto& name : kOpen) {
    client.notify("textDocument/didOpen", open_params(root.uri(name), joined(texts[name])));
  }
  std::map<std::string, Json> last_published;
  auto replace_line = [&](const std::string& name, std::size_t slot, std::string_view line) {
    auto& lines = texts[name];
    const int end = static_cast<int>(lines[slot].size());
    lines[slot] = std::string(line);
    client.notify("textDocument/didChange", change_params(root.uri(name), static_cast<int>(slot), 0, end, lines[slot]));
  };

  test::Rng rng(0x90a);
  for (int step = 0; step < 40; ++step) {
    std::string sent;
    if (step == 0) {
      replace_line("a.lua", 2, "function Foo:Baz() end");
      sent = "a.lua:3 renamed";
    } else if (step == 1) {
      // Back again, and a completion analyses the text before the quiet period ends.
      replace_line("a.lua", 2, "function Foo:Bar() end");
      (void)client.request("textDocument/completion", {{"textDocument", {{"uri", root.uri("a.lua")}}},
                                                       {"position", {{"line", 3}, {"character", 4}}}});
      sent = "a.lua:3 renamed back, completion";
    } else {
      for (int edits = rng.between(1, 4); edits > 0; --edits) {
        const std::string& name = kOpen[rng.below(kOpen.size())];
        const std::size_t slot = rng.below(kSlots);
        replace_line(name, slot, kLines[rng.below(std::size(kLines))]);
        sent += name + ":" + std::to_string(slot + 1) + " ";
      }
      // Completion analyses the newest text at once, before the quiet period ends.
      if (rng.percent(30)) {
        (void)client.request("textDocument/completion", {{"textDocument", {{"uri", root.uri("a.lua")}}},
                                                         {"position", {{"line", 0}, {"character", 0}}}});
      }
    }
    SCOPED_TRACE("step " + std::to_string(step) + ": " + sent);
    const auto expected = fresh_open(texts);
    for (const auto& name : kOpen) {
      SCOPED_TRACE(name + ":\n" + joined(texts[name]));
      const std::string uri = root.uri(name);
      // The edits settle within a few quiet periods; a stale analysis never does.
      std::string pulled;
      for (int tries = 0; tries < 100; ++tries) {
        pulled = normalized(pull(client, uri), root);
        if (pulled == expected.at(name)) break;
        std::this_thread::sleep_for(30ms);
      }
      EXPECT_EQ(pulled, expected.at(name));
    }
    // The last list published for each file is the one pulled.
    for (auto& m : client.drain_for(0ms)) {
      if (auto* n = std::get_if<Notification>(&m); n && n->method == "textDocument/publishDiagnostics") {
        last_published[n->params["uri"].get<std::string>()] = n->params["diagnostics"];
      }
    }
    for (const auto& name : kOpen) {
      ASSERT_TRUE(last_published.contains(root.uri(name))) << name;
      EXPECT_EQ(normalized(last_published[root.uri(name)], root), expected.at(name)) << name;
    }
  }
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
