// Every kind of document the editor can open, taken through one life (open, edit, closes,
// reopens, edits that do not read or land between units), as a pushing and a pulling client see it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness_client.hpp"
#include "server/lsp/stub_paths.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

const Json kKindsPushClient = {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};
const Json kKindsPullClient = {{"workspace",
                                {{"diagnostics", {{"refreshSupport", true}}},
                                 {"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}},
                               {"textDocument", {{"diagnostic", Json::object()}}}};

// The emoji takes two UTF-16 units: a position between them splits a character.
constexpr const char* kUnusedText = "local unused = '\xF0\x9F\x98\x80'\n";

// "[code,code]" of a diagnostics list; uncoded entries show as "?".
std::string kinds_codes_text(const Json& list) {
  std::string out = "[";
  for (const auto& d : list) {
    if (out.size() > 1) out += ",";
    out += d.contains("code") && d["code"].is_string() ? d["code"].get<std::string>() : "?";
  }
  return out + "]";
}

struct KindCase {
  const char* kind;
  std::string uri;
  std::string language;
  std::string text;
  // Per step: the publications for the URI (push client), space-separated.
  std::vector<std::string> pushed;
  // Per step: the pull answer for the URI, then "refresh" when the step asked for a pull.
  std::vector<std::string> pulled;
};

// The steps every case goes through, in order.
const std::vector<const char*> kSteps = {"open",   "edit",          "close dirty", "reopen", "close clean",
                                         "reopen", "reversed edit", "split edit"};

struct KindsWorkspace {
  TempDir root;
  TempDir outside;
  KindsWorkspace() {
    root.write(".orvanerc.json", R"({ "ignore": ["skipped"], "library": ["lib"] })");
    root.write("a.lua", kUnusedText);
    root.write("skipped/e.lua", kUnusedText);
    root.write("s.lua", std::string("#!/usr/bin/lua\n") + kUnusedText);
    root.write("x.py", kUnusedText);
    root.write("lib/l.lua", kUnusedText);
    outside.write("m.lua", std::string("---@meta\n") + kUnusedText);
  }
};

std::vector<KindCase> kinds_cases(const KindsWorkspace& w) {
  const std::string shebang = std::string("#!/usr/bin/lua\n") + kUnusedText;
  const std::string meta = std::string("---@meta\n") + kUnusedText;
  const std::string U = "[unused-local]", UU = "[unused-local,unused-local]";
  // Push: an edit is republished shifted at once (the edited line's records dropped), then
  // analysed; a close pushes nothing; a definition file's and a library file's lists are empty.
  // Pull: a close asks for a pull and leaves the disk's list in the workspace report; a pull of
  // a closed file reads the disk, whatever its kind.
  std::vector<KindCase> cases = {
      {"workspace Lua", w.root.uri("a.lua"), "lua", kUnusedText,
       {U, "[] " + UU, U, U, "", U, "", "[] " + U},
       {U + " cache=-", UU + " refresh cache=-", U + " refresh cache=" + U, U + " cache=-",
        U + " refresh cache=" + U, U + " cache=-", U + " cache=-", U + " refresh cache=-"}},
      // Stored and shared, never analysed; closed, it has no list of its own to keep.
      {"excluded", w.root.uri("skipped/e.lua"), "lua", kUnusedText,
       {"", "", "", "", "", "", "", ""},
       {"[] cache=-", "[] refresh cache=-", U + " refresh cache=-", "[] cache=-", U + " refresh cache=-", "[] cache=-",
        "[] cache=-", "[] cache=-"}},
      {"#!", w.root.uri("s.lua"), "lua", shebang,
       {"", "", "", "", "", "", "", ""},
       {"[] cache=-", "[] cache=-", "[] refresh cache=-", "[] cache=-", "[] refresh cache=-", "[] cache=-",
        "[] cache=-", "[] cache=-"}},
      {"other language", w.root.uri("x.py"), "python", kUnusedText,
       {"", "", "", "", "", "", "", ""},
       {"[] cache=-", "[] cache=-", U + " refresh cache=-", "[] cache=-", U + " refresh cache=-", "[] cache=-",
        "[] cache=-", "[] cache=-"}},
      // Analysed on a thread of its own; its close stops before the workspace report.
      {"definition file outside", w.outside.uri("m.lua"), "lua", meta,
       {"[]", "[] []", "[]", "[]", "", "[]", "", "[] []"},
       {"[] refresh cache=-", "[] refresh cache=-", "[] cache=-", "[] refresh cache=-", "[] cache=-",
        "[] refresh cache=-", "[] cache=-", "[] refresh cache=-"}},
      {"library file", w.root.uri("lib/l.lua"), "lua", kUnusedText,
       {"[]", "[] []", "[]", "[]", "", "[]", "", "[] []"},
       {"[] cache=-", "[] refresh cache=-", "[] refresh cache=[]", "[] cache=-", "[] refresh cache=[]", "[] cache=-",
        "[] cache=-", "[] refresh cache=-"}},
  };
  if (!stub_dir_candidates().empty()) {
    const std::string stub = *path_to_file_uri((stub_dir_candidates().front() / "orvane_kinds_stub.lua").string());
    // Its own analyses are never pushed, only its edits' shifted lists; its close sends nothing.
    cases.push_back({"stub", stub, "lua", meta, {"", "[] []", "[]", "", "", "", "", "[] []"},
                     {"[] cache=-", "[] refresh cache=-", "[] cache=-", "[] cache=-", "[] cache=-", "[] cache=-",
                      "[] cache=-", "[] refresh cache=-"}});
  }
  return cases;
}

// What arrived for `uri` after everything sent so far was handled and the quiet period passed.
std::vector<Message> kinds_settle(Client& client) {
  client.wait_for_loop();
  return client.drain_for(std::chrono::milliseconds(400));
}

// The workspace report's entry for `uri`, "-" when it has none.
std::string kinds_cached(Client& client, const std::string& uri) {
  Json answer = client.request("workspace/diagnostic", {{"previousResultIds", Json::array()}});
  for (const auto& report : answer.value("items", Json::array())) {
    if (report["uri"] == uri) return kinds_codes_text(report["items"]);
  }
  return "-";
}

void kinds_run_step(Client& client, const KindCase& c, std::size_t step) {
  const std::string_view name = kSteps[step];
  if (name == "open" || name == "reopen") {
    client.notify("textDocument/didOpen", open_params(c.uri, c.text, c.language));
  } else if (name == "edit") {
    client.notify("textDocument/didChange", change_params(c.uri, 0, 0, 0, "local other = 2\n"));
  } else if (name == "close dirty") {
    // Closed right away: the edit is still waiting for its quiet period.
    client.notify("textDocument/didChange", change_params(c.uri, 0, 0, 0, "local third = 3\n"));
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", c.uri}}}});
  } else if (name == "close clean") {
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", c.uri}}}});
  } else if (name == "reversed edit") {
    // The end before the start: the change does not read and is dropped.
    client.notify("textDocument/didChange", change_params(c.uri, 0, 5, 0, "x"));
  } else {
    // Between the two units of the emoji: the edit lands beside it, never inside it.
    const int line = c.text.starts_with("local") ? 0 : 1;
    client.notify("textDocument/didChange", change_params(c.uri, line, 17, 17, "x"));
  }
}

TEST(DocumentKinds, PushClientSeesEachKindThroughItsLife) {
  KindsWorkspace w;
  Client client(kKindsPushClient, w.root);
  kinds_settle(client);
  for (const auto& c : kinds_cases(w)) {
    std::vector<std::string> got;
    for (std::size_t step = 0; step < kSteps.size(); ++step) {
      kinds_run_step(client, c, step);
      std::string seen;
      for (const auto& m : kinds_settle(client)) {
        const auto* n = std::get_if<Notification>(&m);
        if (!n || n->method != "textDocument/publishDiagnostics" || n->params["uri"] != c.uri) continue;
        seen += (seen.empty() ? "" : " ") + kinds_codes_text(n->params["diagnostics"]);
      }
      got.push_back(seen);
    }
    EXPECT_EQ(got, c.pushed) << c.kind;
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", c.uri}}}});
    kinds_settle(client);
  }
  client.shutdown();
}

TEST(DocumentKinds, PullClientIsAskedToPullAndAnswersFromEachKind) {
  KindsWorkspace w;
  Client client(kKindsPullClient, w.root);
  client.wait_request("workspace/diagnostic/refresh");  // the start-up warm is in
  kinds_settle(client);
  for (const auto& c : kinds_cases(w)) {
    std::vector<std::string> got;
    for (std::size_t step = 0; step < kSteps.size(); ++step) {
      kinds_run_step(client, c, step);
      auto messages = kinds_settle(client);
      EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](const Message& m) {
        const auto* n = std::get_if<Notification>(&m);
        return n && n->method == "textDocument/publishDiagnostics";
      })) << c.kind << ", " << kSteps[step];
      Json answer = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", c.uri}}}});
      std::string seen = kinds_codes_text(answer.value("items", Json::array()));
      if (saw_request(messages, "workspace/diagnostic/refresh")) seen += " refresh";
      seen += " cache=" + kinds_cached(client, c.uri);
      got.push_back(seen);
    }
    EXPECT_EQ(got, c.pulled) << c.kind;
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", c.uri}}}});
    kinds_settle(client);
  }
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
