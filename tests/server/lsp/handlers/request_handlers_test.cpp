// The request table through the running server: each method's answer for each state of the
// document it names, the decoding and refusal errors, and the answers' shapes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/pre_globals/blob/stub_files_on_disk.hpp"
#include "server/lsp/harness_client.hpp"
#include "server/lsp/main_loop/message_handling.hpp"

namespace orvane::server::lsp::request_handlers_test {

using namespace harness;

// `add` is a local function, `Greet` a global one that b.lua calls.
constexpr const char* kMainText =
    "local function add(x, y)\n"
    "  return x + y\n"
    "end\n"
    "local total = add(1, 2)\n"
    "print(total)\n"
    "function Greet(name) return name end\n";
// The rename test expects 2 edits in caller.lua and the lens test expects "2 usages"; both counts
// come from these two calls, so another call here changes both.
constexpr const char* kCallerText = "Greet(\"x\")\nGreet(\"y\")\n";

Json at_position(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// Works on its own copy of the params, so one base object can serve several requests. A key that
// is already there is overwritten.
Json with(Json params, const char* key, Json value) {
  params[key] = std::move(value);
  return params;
}

Json whole_range() { return {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99}, {"character", 0}}}}; }

// Reads in binary, as TempDir::write writes, so the text matches the file byte for byte. A file
// that cannot be opened gives an empty string.
std::string read_file(const TempDir& root, const std::string& name) {
  std::ifstream in(root.path / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The server does not run until a test calls start(). A test that needs extra files, such as
// settings, writes them to `root` before that call.
class RequestHandlers : public ::testing::Test {
 protected:
  // With the default argument the client declares no capabilities, and several tests depend on the
  // plain answer shapes that follow. closed.lua is written but not opened, which gives the tests a
  // workspace file the client has never shown to the server.
  void start(Json capabilities = Json::object()) {
    root.write("main.lua", kMainText);
    root.write("caller.lua", kCallerText);
    root.write("closed.lua", "local closed = 1\n");
    // Constructing the client starts the server on this root and completes the handshake, so the
    // files above have to be on disk by now.
    client.emplace(std::move(capabilities), root);
    main = root.uri("main.lua");
    // The wait that follows returns at the first diagnostics published for main.lua. Without it, a
    // request could arrive before the document has been analysed.
    client->notify("textDocument/didOpen", open_params(main, kMainText));
    (void)next_messages(*client, main);
  }
  // Runs after a failed ASSERT too. The check covers a test that stopped before start(), when
  // there is no client to shut down.
  void TearDown() override {
    if (client) client->shutdown();
  }
  // Gives the bare result, or an object with an "error" key if the server refused. A null answer
  // therefore means an accepted request with nothing to report.
  Json request(const std::string& method, Json params) { return client->request(method, std::move(params)); }

  // Must stay declared before `client`. Members are destroyed in reverse order, so the server
  // thread is joined before its workspace directory is removed.
  TempDir root;
  std::optional<Client> client;
  std::string main;
};

// What each method answers for a document that gives it nothing to work on.
TEST_F(RequestHandlers, DocumentsWithoutAnAnalysisGetTheEmptyAnswer) {
  start();
  // The manifest exists only as an open document; nothing is written to disk under this name.
  const std::string toc = root.uri("Addon.toc");
  client->notify("textDocument/didOpen", open_params(toc, "## Title: X\n", "toc"));
  // The empty form depends on the method: typeDefinition answers an empty array, the other four
  // answer null. EXPECT_EQ tells the two apart, so swapping them fails.
  const struct {
    const char* method;
    Json empty;
  } methods[] = {
      {"textDocument/signatureHelp", Json()},
      {"textDocument/typeDefinition", Json::array()},
      {"textDocument/documentHighlight", Json()},
      {"textDocument/linkedEditingRange", Json()},
      {"textDocument/prepareRename", Json()},
  };
  // Each state is a different reason for having no analysis, and each is tried with every method
  // above: 4 documents by 5 methods make 20 comparisons.
  const struct {
    const char* state;
    std::string uri;
  } documents[] = {
      {"not open", root.uri("closed.lua")},
      {"TOC manifest", toc},
      {"non-file URI", "untitled:Untitled-1"},
      {"file outside the workspace", "file:///nowhere/Missing.lua"},
  };
  for (const auto& document : documents) {
    for (const auto& m : methods) {
      EXPECT_EQ(request(m.method, at_position(document.uri, 0, 3)), m.empty) << m.method << " / " << document.state;
    }
    // Only the shape is checked here. An array of any length passes, while null or a single
    // location object fails.
    EXPECT_EQ(request("textDocument/definition", at_position(document.uri, 0, 3)).is_array(), true) << document.state;
    // The new name has to be present even though there is nothing to rename. Without it the answer
    // would be an "invalid params" error instead of null.
    EXPECT_TRUE(request("textDocument/rename", with(at_position(document.uri, 0, 3), "newName", "z")).is_null())
        << document.state;
    EXPECT_TRUE(request("textDocument/codeLens", {{"textDocument", {{"uri", document.uri}}}}).is_null())
        << document.state;
    EXPECT_TRUE(request("textDocument/inlayHint", {{"textDocument", {{"uri", document.uri}}}, {"range", whole_range()}})
                    .is_null())
        << document.state;
  }
}

TEST_F(RequestHandlers, ParamsThatDoNotDecodeAndUnknownMethodsGetErrors) {
  start();
  // The entries cover a wrong type, a missing member, a negative line and an array where an object
  // is needed. Most name main.lua, which is open and analysed, so the refusal cannot be put down
  // to the document's state.
  const struct {
    const char* method;
    Json params;
  } bad[] = {
      {"textDocument/signatureHelp", {{"textDocument", {{"uri", main}}}, {"position", "0:3"}}},
      {"textDocument/definition", {{"textDocument", {{"uri", main}}}}},
      {"textDocument/definition", with(at_position(main, -1, 0), "x", 1)},
      {"textDocument/references", at_position(main, 0, 3)},  // no context
      {"textDocument/rename", at_position(main, 0, 3)},      // no newName
      {"textDocument/inlayHint", {{"textDocument", {{"uri", main}}}}},
      {"textDocument/codeLens", {{"textDocument", {{"uri", 7}}}}},
      {"codeLens/resolve", {{"data", {{"uri", main}}}}},
      {"orvane/typeHover", Json::array({{{"uri", main}}})},
      {"orvane/typeHover", {{"textDocument", {{"uri", main}}}}},
      {"textDocument/hover", Json::array()},
  };
  for (const auto& c : bad) {
    // The harness folds an error response into {"error": message}. The numeric code is lost on the
    // way, so only the text can be checked below.
    const Json answer = request(c.method, c.params);
    ASSERT_TRUE(answer.is_object() && answer.contains("error")) << c.method << " " << c.params;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The rest of the message is free to describe the detail.
    EXPECT_EQ(answer["error"].get<std::string>().rfind("invalid params", 0), 0u) << answer;
  }
  const Json unknown = request("textDocument/implementation", at_position(main, 0, 3));
  EXPECT_EQ(unknown["error"], "method not found: textDocument/implementation");
  // Both forms of the type-hover params decode.
  EXPECT_TRUE(request("orvane/typeHover", Json::array({{{"uri", main}}, "string"})).is_null());
  // Null is the proof of decoding here, since params that fail to decode come back as an error
  // object, as the list above shows.
  EXPECT_TRUE(request("orvane/typeHover", {{"textDocument", {{"uri", main}}}, {"name", "string"}}).is_null());
}

TEST_F(RequestHandlers, PositionQueriesOnAnAnalysedDocument) {
  start();
  // Character 21 is the `2` in `add(1, 2)`. It stands after the comma, so the active parameter,
  // counted from zero, is 1.
  const Json help = request("textDocument/signatureHelp", at_position(main, 3, 21));
  ASSERT_EQ(help["signatures"].size(), 1u) << help;
  EXPECT_EQ(help["activeParameter"], 1);
  // The client did not declare support for a per-signature index, so the index appears only on the
  // enclosing help object.
  EXPECT_FALSE(help["signatures"][0].contains("activeParameter"));
  EXPECT_EQ(help["signatures"][0]["parameters"].size(), 2u);

  const Json highlights = request("textDocument/documentHighlight", at_position(main, 4, 7));
  ASSERT_EQ(highlights.size(), 2u) << highlights;
  // Kind 1 is plain text in the protocol, so the declaration and the read are not told apart.
  for (const auto& h : highlights) EXPECT_EQ(h["kind"], 1);
  // The end is exclusive: `total` starts at 6 and has five letters, so the range ends at 11.
  EXPECT_EQ(highlights[0]["range"], Json({{"start", {{"line", 3}, {"character", 6}}}, {"end", {{"line", 3}, {"character", 11}}}}));

  const Json linked = request("textDocument/linkedEditingRange", at_position(main, 4, 7));
  EXPECT_EQ(linked["ranges"].size(), 2u) << linked;
  EXPECT_FALSE(linked.contains("wordPattern"));

  const Json prepared = request("textDocument/prepareRename", at_position(main, 4, 7));
  EXPECT_EQ(prepared["placeholder"], "total");
  // The range starts at the name, not at the cursor: `print(` takes characters 0 to 5, so `total`
  // begins at 6 although the request named 7.
  EXPECT_EQ(prepared["range"]["start"], Json({{"line", 4}, {"character", 6}}));

  // A character far past its line clamps to the line's end, where `total)` ends.
  EXPECT_TRUE(request("textDocument/prepareRename", at_position(main, 1, 999)).is_null());
  EXPECT_EQ(request("textDocument/definition", at_position(main, 2, 1)), Json::array());
}

TEST_F(RequestHandlers, DefinitionIsOneLocationWithoutLinkSupport) {
  start();
  const Json local = request("textDocument/definition", at_position(main, 3, 15));
  ASSERT_TRUE(local.is_object()) << local;
  EXPECT_EQ(local["uri"], main);
  EXPECT_EQ(local["range"]["start"]["line"], 0);

  // caller.lua has to be open and published before it is queried, because a position in a document
  // that is not open gets no useful answer.
  client->notify("textDocument/didOpen", open_params(root.uri("caller.lua"), kCallerText));
  (void)next_messages(*client, root.uri("caller.lua"));
  const Json global = request("textDocument/definition", at_position(root.uri("caller.lua"), 0, 2));
  ASSERT_TRUE(global.is_object()) << global;
  EXPECT_EQ(global["uri"], main);
  EXPECT_EQ(global["range"]["start"]["line"], 5);
}

TEST_F(RequestHandlers, DefinitionLinksStartAtTheTokenUnderTheCursor) {
  // This flag switches the answer from one location object to an array of links, even when there
  // is a single target.
  start({{"textDocument", {{"definition", {{"linkSupport", true}}}}}});
  const Json links = request("textDocument/definition", at_position(main, 3, 15));
  ASSERT_TRUE(links.is_array() && links.size() == 1) << links;
  const Json& link = links[0];
  EXPECT_EQ(link["targetUri"], main);
  EXPECT_EQ(link["targetRange"], link["targetSelectionRange"]);
  // The cursor is at 15, but the origin range spans the whole token `add`, from 14 up to but not
  // including 17.
  EXPECT_EQ(link["originSelectionRange"],
            Json({{"start", {{"line", 3}, {"character", 14}}}, {"end", {{"line", 3}, {"character", 17}}}}));
  // typeDefinition reads its own flag, which this client left off.
  const Json type = request("textDocument/typeDefinition", at_position(main, 3, 15));
  // Whether a type location exists for `add` is left open; an array or an object passes. The next
  // check matters only when there is an entry, which must then be a plain location and not a link.
  EXPECT_TRUE(type.is_array() || type.is_object()) << type;
  if (type.is_array() && !type.empty()) EXPECT_FALSE(type[0].contains("targetUri"));
}

TEST_F(RequestHandlers, RenameEditsEveryFileUnlessEditsWait) {
  start();
  const Json edit = request("textDocument/rename", with(at_position(main, 5, 10), "newName", "Welcome"));
  ASSERT_TRUE(edit.contains("changes")) << edit;
  const Json& changes = edit["changes"];
  // The second file is caller.lua, which is not open in this test. Edits therefore have to come
  // from the workspace as well as from open documents.
  ASSERT_EQ(changes.size(), 2u) << edit;
  EXPECT_EQ(changes[main].size(), 1u);
  EXPECT_EQ(changes[root.uri("caller.lua")].size(), 2u);
  for (const auto& [uri, edits] : changes.items()) {
    for (const auto& e : edits) EXPECT_EQ(e["newText"], "Welcome");
  }
  EXPECT_FALSE(edit.contains("documentChanges"));
  // No renameable name at the position.
  EXPECT_TRUE(request("textDocument/rename", with(at_position(main, 2, 1), "newName", "x")).is_null());

  // An edit waiting in another open document: the edits would be computed over stale text.
  const std::string other = root.uri("closed.lua");
  // Opened with exactly the text on disk, so the change sent next is the only difference.
  client->notify("textDocument/didOpen", open_params(other, read_file(root, "closed.lua")));
  // Start and end are both 0, so this inserts `-- ` at the front. There must be no wait before the
  // rename below: it has to arrive while the edit is still pending within the debounce time. The
  // rename is refused although closed.lua does not mention `Greet`.
  client->notify("textDocument/didChange", change_params(other, 0, 0, 0, "-- "));
  EXPECT_TRUE(request("textDocument/rename", with(at_position(main, 5, 10), "newName", "Welcome")).is_null());
}

TEST_F(RequestHandlers, CodeLensesResolveToUsageCounts) {
  start();
  const Json lenses = request("textDocument/codeLens", {{"textDocument", {{"uri", main}}}});
  ASSERT_TRUE(lenses.is_array()) << lenses;
  std::optional<Json> greet, add;
  for (const auto& lens : lenses) {
    // A lens is anchored at a point, so its range is empty.
    EXPECT_EQ(lens["range"]["start"], lens["range"]["end"]);
    // The first answer has no command. Counting usages is left to codeLens/resolve, which needs
    // the lens's data to know what to count.
    EXPECT_FALSE(lens.contains("command"));
    // Lenses are picked by name, so the test does not depend on their order or on what other
    // lenses there are.
    if (lens["data"]["name"] == "Greet") greet = lens;
    if (lens["data"]["name"] == "add") add = lens;
  }
  ASSERT_TRUE(greet && add) << lenses;
  EXPECT_EQ(greet->at("data")["uri"], main);

  const Json greet_resolved = request("codeLens/resolve", *greet);
  // The two calls in caller.lua are counted; the definition itself is not.
  EXPECT_EQ(greet_resolved["command"]["title"], "2 usages") << greet_resolved;
  EXPECT_EQ(greet_resolved["command"]["command"], "orvane-ls.showReferences");
  EXPECT_EQ(greet_resolved["command"]["arguments"][2].size(), 2u);
  EXPECT_EQ(greet_resolved["data"], greet->at("data"));
  EXPECT_EQ(request("codeLens/resolve", *add)["command"]["title"], "1 usage");

  Json closed = *greet;
  // The data now names a file that is not open. The count drops to zero, with no error, although
  // `Greet` is still called in caller.lua.
  closed["data"]["uri"] = root.uri("closed.lua");
  const Json zero = request("codeLens/resolve", closed);
  EXPECT_EQ(zero["command"], Json({{"title", "0 usages"}, {"command", ""}}));
  Json bare = *greet;
  // A lens may lack its data and still resolve to zero. That differs from a lens holding nothing
  // but data, which the bad params test expects to be refused.
  bare.erase("data");
  EXPECT_EQ(request("codeLens/resolve", bare)["command"]["title"], "0 usages");
}

TEST_F(RequestHandlers, LensAndHintSwitchesFollowTheFileSettings) {
  // Both settings files are written before start(). The root file turns lenses and hints off, and
  // the one in `deep` turns only hints back on for the files below it.
  root.write(".orvanerc.json", R"({"codeLens": {"references": false}, "hint": {"enable": false}})");
  root.write("deep/.orvanerc.json", R"({"hint": {"enable": true}})");
  root.write("deep/inner.lua", kMainText);
  start();
  // Switched-off lenses give an empty array, whereas switched-off hints give null on the next
  // line.
  EXPECT_EQ(request("textDocument/codeLens", {{"textDocument", {{"uri", main}}}}), Json::array());
  EXPECT_TRUE(request("textDocument/inlayHint", {{"textDocument", {{"uri", main}}}, {"range", whole_range()}}).is_null());
  const std::string inner = root.uri("deep/inner.lua");
  // Same text as main.lua, so the settings are the only reason for a different answer. It must be
  // opened first, since hints for a document that is not open are null too.
  client->notify("textDocument/didOpen", open_params(inner, kMainText));
  (void)next_messages(*client, inner);
  const Json hints = request("textDocument/inlayHint", {{"textDocument", {{"uri", inner}}}, {"range", whole_range()}});
  ASSERT_TRUE(hints.is_array() && !hints.empty()) << hints;
  for (const auto& hint : hints) {
    // In the protocol 1 marks a type hint and 2 a parameter hint.
    EXPECT_TRUE(hint["kind"] == 1 || hint["kind"] == 2) << hint;
    EXPECT_FALSE(hint.contains("textEdits"));
  }
}

}  // namespace orvane::server::lsp::request_handlers_test

namespace orvane::server::lsp::request_handlers_test {

TEST(RequestTiming, OnlyMoreThanAHundredWholeMillisecondsIsSlow) {
  using namespace std::chrono;
  EXPECT_FALSE(request_time_is_slow(milliseconds(100)));
  // 100,999 microseconds is 100.999 milliseconds, which counts as 100 whole ones and so is not yet
  // slow.
  EXPECT_FALSE(request_time_is_slow(microseconds(100'999)));
  EXPECT_TRUE(request_time_is_slow(milliseconds(101)));
}

}  // namespace orvane::server::lsp::request_handlers_test

namespace orvane::server::lsp::request_handlers_test {

TEST(ClassLenses, ImplementationsResolveToTheSubclassesAndOverridesArriveComplete) {
  TempDir root;
  const std::string base_text =
      "---@class LensBase\nLensBase = {}\nfunction LensBase:Speak() end\n";
  root.write("base.lua", base_text);
  root.write("child.lua", "---@class LensChild : LensBase\nLensChild = {}\nfunction LensChild:Speak() end\n");
  // A subclass without an override, in a file that is never opened. It must still be counted as an
  // implementation.
  root.write("other.lua", "---@class LensOther : LensBase\nLensOther = {}\n");
  // Declared after `root` so that it is destroyed first, which joins the server thread before the
  // directory goes.
  Client client(Json::object(), root);
  const std::string base = root.uri("base.lua"), child = root.uri("child.lua");
  client.notify("textDocument/didOpen", open_params(base, base_text));
  (void)next_messages(client, base);
  client.notify("textDocument/didOpen", open_params(child, read_file(root, "child.lua")));
  (void)next_messages(client, child);

  std::optional<Json> implementations;
  for (const auto& lens : client.request("textDocument/codeLens", {{"textDocument", {{"uri", base}}}})) {
    // The key is checked before it is read because a lens can come without data, as the overrides
    // lens does. A lens whose data has no kind yields the default and is passed over.
    if (lens.contains("data") && lens["data"].value("kind", "") == "implementations") implementations = lens;
  }
  ASSERT_TRUE(implementations);
  EXPECT_EQ(implementations->at("data"), Json({{"className", "LensBase"}, {"kind", "implementations"}, {"uri", base}}));
  const Json resolved = client.request("codeLens/resolve", *implementations);
  EXPECT_EQ(resolved["command"]["title"], "2 implementations") << resolved;
  EXPECT_EQ(resolved["command"]["arguments"][1], implementations->at("range")["start"]);
  std::vector<std::string> files;
  for (const auto& location : resolved["command"]["arguments"][2]) files.push_back(location["uri"]);
  // The order is part of the check: child.lua comes before other.lua.
  EXPECT_EQ(files, (std::vector<std::string>{child, root.uri("other.lua")}));

  std::optional<Json> overrides;
  for (const auto& lens : client.request("textDocument/codeLens", {{"textDocument", {{"uri", child}}}})) {
    // An overrides lens is recognised by already having its command, so it needs no resolve
    // request.
    if (lens.contains("command")) overrides = lens;
  }
  ASSERT_TRUE(overrides);
  EXPECT_FALSE(overrides->contains("data"));
  EXPECT_EQ(overrides->at("command")["title"], "overrides LensBase");
  EXPECT_EQ(overrides->at("command")["command"], "orvane-ls.showSuperDefinition");
  const Json& targets = overrides->at("command")["arguments"][2];
  ASSERT_EQ(targets.size(), 1u) << *overrides;
  EXPECT_EQ(targets[0]["uri"], base);
  EXPECT_EQ(targets[0]["range"]["start"]["line"], 2);
  client.shutdown();
}

TEST(ClassLenses, StubFilesGetNoLensesEvenWhenOpen) {
  TempDir root;
  // The stub directory is separate from the workspace. The server runs in this process, so it sees
  // the environment variable set on the next line, which is why that comes before the client is
  // created.
  TempDir stub_root;
  ::setenv("ORVANE_LS_STUB_DIR", stub_root.path.c_str(), 1);
  Client client(Json::object(), root);
  const std::string stub = *path_to_file_uri((engine::pre_globals::blob::stub_materialize_dir() / "Api.lua").string());
  client.notify("textDocument/didOpen", open_params(stub, "function ApiThing() end\n"));
  // Null although the document is open and defines a function; an ordinary open file gets an
  // array.
  EXPECT_TRUE(client.request("textDocument/codeLens", {{"textDocument", {{"uri", stub}}}}).is_null());
  client.shutdown();
  ::unsetenv("ORVANE_LS_STUB_DIR");
}

}  // namespace orvane::server::lsp::request_handlers_test
