// Call and type hierarchies and workspace symbols through the running server: items from
// open documents, calls found in closed files on disk, and the item data a client may send
// back broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/lsp/harness_client.hpp"

namespace orvane::server::lsp::hierarchy_requests_test {

using namespace harness;

// Runs a server on a small workspace and checks its answers to call hierarchy, type hierarchy and
// workspace symbol requests. The fixture writes four files, starts the client on their folder and
// opens only main.lua, so results from the others must come from closed files. Most tests prepare
// an item at a position and send it back to ask for its callers, callees or related classes. The
// positions are counted by hand in these texts, so an added or moved line shifts the expected
// numbers.
constexpr const char* kMainText =
    "---@class Widget\n"
    "Widget = {}\n"
    "function Widget:run() end\n"
    "function Helper() end\n"
    "function Caller()\n"
    "  Helper()\n"
    "  Helper()\n"
    "  Widget:run()\n"
    "end\n"
    "Helper()\n";
// Closed: found only by the disk search.
constexpr const char* kRemoteText =
    "function Remote()\n"
    "  Helper()\n"
    "  Widget:run()\n"
    "end\n";
// Base is generic, but only Child passes it a type argument. Twin is declared here and again in
// twin.lua, to show that one class with two declarations is listed once.
constexpr const char* kClassesText =
    "---@class Base<T>\n"
    "---@class Child : Base<string>\n"
    "---@class Other : Base\n"
    "---@class Twin : Base\n";
constexpr const char* kTwinText = "---@class Twin : Base\n";

// Lines and characters count from zero, as in the protocol.
Json at_position(const std::string& uri, int line, int character) {
  return {{"textDocument", {{"uri", uri}}}, {"position", {{"line", line}, {"character", character}}}};
}

// Compares by file name alone, because the temporary folder is part of the full path.
std::string file_of(const Json& item) {
  return fs::path(*uri_to_file_path(item["uri"].get<std::string>())).filename().string();
}

class HierarchyRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    root.write("main.lua", kMainText);
    root.write("remote.lua", kRemoteText);
    root.write("classes.lua", kClassesText);
    root.write("twin.lua", kTwinText);
    // The client starts after the files are written, so the workspace is complete from the
    // beginning.
    client.emplace(Json::object(), root);
    main = root.uri("main.lua");
    client->notify("textDocument/didOpen", open_params(main, kMainText));
    (void)next_messages(*client, main);
  }
  void TearDown() override { client->shutdown(); }
  Json request(const std::string& method, Json params) { return client->request(method, std::move(params)); }
  // Gives null unless exactly one item came back, which is why callers assert is_object() before
  // they use it.
  Json prepared(int line, int character) {
    const Json items = request("textDocument/prepareCallHierarchy", at_position(main, line, character));
    if (!items.is_array() || items.size() != 1) return Json();
    return items[0];
  }
  // "file:caller x ranges" for each incoming entry, in answer order.
  std::vector<std::string> incoming(const Json& item) {
    std::vector<std::string> out;
    const Json calls = request("callHierarchy/incomingCalls", {{"item", item}});
    for (const auto& call : calls) {
      // Two calls from one function make one entry with two ranges, written as "main.lua:Caller
      // x2".
      out.push_back(file_of(call["from"]) + ":" + call["from"]["name"].get<std::string>() + " x" +
                    std::to_string(call["fromRanges"].size()));
    }
    return out;
  }

  // Declared before the client: members are destroyed in reverse order, so the folder outlives the
  // client working in it.
  TempDir root;
  std::optional<Client> client;
  std::string main;
};

TEST_F(HierarchyRequests, IncomingCallsAcrossOpenAndClosedFiles) {
  const Json helper = prepared(3, 10);
  ASSERT_TRUE(helper.is_object()) << helper;
  EXPECT_EQ(helper["name"], "Helper");
  // 12 is the protocol's symbol kind for a function; further down, 6 is a method, 5 a class and 1
  // a file.
  EXPECT_EQ(helper["kind"], 12);
  EXPECT_EQ(helper["selectionRange"]["start"], Json({{"line", 3}, {"character", 9}}));
  EXPECT_EQ(incoming(helper),
            (std::vector<std::string>{"main.lua:Caller x2", "main.lua:main.lua x1", "remote.lua:Remote x1"}));

  // In "function Widget:run() end" the method name covers characters 16 to 18.
  const Json run = prepared(2, 17);
  ASSERT_TRUE(run.is_object()) << run;
  EXPECT_EQ(run["name"], "Widget:run");
  EXPECT_EQ(run["kind"], 6);
  // The closed file's call is found through the class field of the same name.
  EXPECT_EQ(incoming(run), (std::vector<std::string>{"main.lua:Caller x1", "remote.lua:Remote x1"}));
}

TEST_F(HierarchyRequests, TheFileItemSpansTheWholeFile) {
  const Json calls = request("callHierarchy/incomingCalls", {{"item", prepared(3, 10)}});
  // Points into the answer above, so it is valid only as long as that answer lives.
  const Json* file_item = nullptr;
  for (const auto& call : calls) {
    if (call["from"]["kind"] == 1) file_item = &call["from"];
  }
  ASSERT_NE(file_item, nullptr) << calls;
  EXPECT_EQ((*file_item)["range"]["start"], Json({{"line", 0}, {"character", 0}}));
  EXPECT_EQ((*file_item)["range"]["end"], Json({{"line", 10}, {"character", 0}}));
  // Without data the file item cannot be followed further: an item sent back without data is
  // answered with null.
  EXPECT_FALSE(file_item->contains("data"));
}

TEST_F(HierarchyRequests, OutgoingCallsInFirstCallOrder) {
  const Json caller = prepared(4, 10);
  ASSERT_TRUE(caller.is_object());
  const Json calls = request("callHierarchy/outgoingCalls", {{"item", caller}});
  std::vector<std::string> got;
  for (const auto& call : calls) {
    got.push_back(call["to"]["name"].get<std::string>() + " x" + std::to_string(call["fromRanges"].size()));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"Helper x2", "Widget:run x1"}));
  EXPECT_EQ(calls[0]["fromRanges"][0]["start"], Json({{"line", 5}, {"character", 2}}));
}

TEST_F(HierarchyRequests, BrokenItemDataAnswersNull) {
  const Json good = prepared(3, 10);
  ASSERT_TRUE(good.is_object());
  // A null argument removes the data; anything else replaces it. The name and ranges stay good, so
  // a null answer can only be due to the data.
  const auto with_data = [&](Json data) {
    Json item = good;
    if (data.is_null()) {
      item.erase("data");
    } else {
      item["data"] = std::move(data);
    }
    return item;
  };
  const std::string text_end = std::to_string(std::string(kMainText).size());
  const Json items[] = {
      with_data(Json()),                                               // no data
      with_data("main.lua"),                                           // not an object
      with_data({{"uri", main}}),                                      // no offset
      with_data({{"uri", main}, {"offset", -1}}),                      // negative
      with_data({{"uri", main}, {"offset", 1.5}}),                     // not an integer
      with_data({{"uri", main}, {"offset", "40"}}),                    // text
      with_data({{"uri", main}, {"offset", 4294967296ull + 40}}),      // cut to 32 bits it would be valid
      with_data({{"uri", main}, {"offset", std::stoull(text_end) + 1}}),
      with_data({{"uri", root.uri("remote.lua")}, {"offset", 10}}),  // not open
      with_data({{"uri", 7}, {"offset", 40}}),
      with_data({{"uri", "not a uri"}, {"offset", 40}}),
  };
  for (const Json& item : items) {
    EXPECT_TRUE(request("callHierarchy/incomingCalls", {{"item", item}}).is_null()) << item["data"];
    EXPECT_TRUE(request("callHierarchy/outgoingCalls", {{"item", item}}).is_null()) << item["data"];
  }
  // Nothing at the position, and positions past the end.
  EXPECT_TRUE(request("textDocument/prepareCallHierarchy", at_position(main, 1, 12)).is_null());
  EXPECT_TRUE(request("textDocument/prepareCallHierarchy", at_position(main, 900, 900)).is_null());
  // Character 10 is inside the name Remote, but the file is closed, and preparing an item needs an
  // open document.
  EXPECT_TRUE(request("textDocument/prepareCallHierarchy", at_position(root.uri("remote.lua"), 0, 10)).is_null());
  // The document is unchanged and still answers.
  EXPECT_EQ(incoming(good).size(), 3u);
}

TEST_F(HierarchyRequests, SupertypesAndSubtypes) {
  const auto names = [&](const char* method, Json item) {
    std::vector<std::string> out;
    for (const auto& entry : request(method, {{"item", std::move(item)}})) {
      out.push_back(entry["name"].get<std::string>() + "@" + file_of(entry));
    }
    return out;
  };
  // The URI and the zero ranges match nothing in the workspace, so a correct answer must have been
  // found by class name.
  const auto by_name = [](const std::string& name) {
    const Json origin = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
    return Json{{"name", name},     {"kind", 5},           {"uri", "file:///x.lua"},
                {"range", origin}, {"selectionRange", origin}, {"data", {{"className", name}}}};
  };
  // A generic parent is listed by its name alone.
  EXPECT_EQ(names("typeHierarchy/supertypes", by_name("Child")), (std::vector<std::string>{"Base@classes.lua"}));
  // Twin is declared twice: one entry.
  EXPECT_EQ(names("typeHierarchy/subtypes", by_name("Base")),
            (std::vector<std::string>{"Child@classes.lua", "Other@classes.lua", "Twin@classes.lua"}));
  // Without data the item's name is the class.
  Json plain = by_name("Child");
  plain.erase("data");
  EXPECT_EQ(names("typeHierarchy/supertypes", plain), (std::vector<std::string>{"Base@classes.lua"}));
  EXPECT_TRUE(request("typeHierarchy/subtypes", {{"item", by_name("NoSuchClass")}}).empty());
  EXPECT_TRUE(request("typeHierarchy/supertypes", {{"item", by_name("NoSuchClass")}}).empty());
  Json broken = by_name("Base");
  // A "className" that is not text falls back to the name.
  broken["data"] = {{"className", 5}};
  // The name changes too, so the fallback finds no class. Had "Base" stayed, its subtypes would be
  // listed.
  broken["name"] = "NoSuchClass";
  EXPECT_TRUE(request("typeHierarchy/subtypes", {{"item", broken}}).empty());

  const Json prepared_class = request("textDocument/prepareTypeHierarchy", at_position(main, 0, 12));
  ASSERT_TRUE(prepared_class.is_array() && prepared_class.size() == 1) << prepared_class;
  EXPECT_EQ(prepared_class[0]["name"], "Widget");
  // The prepared item carries its class name as data, the same shape by_name builds by hand.
  EXPECT_EQ(prepared_class[0]["data"], Json({{"className", "Widget"}}));
  EXPECT_TRUE(request("textDocument/prepareTypeHierarchy", at_position(main, 900, 0)).is_null());
}

TEST_F(HierarchyRequests, WorkspaceSymbolsIgnoreCase) {
  // Joins name and kind, so "Widget/5" is the class and "Widget:run/6" the method.
  const auto names = [&](const std::string& query) {
    std::vector<std::string> out;
    for (const auto& symbol : request("workspace/symbol", {{"query", query}})) {
      out.push_back(symbol["name"].get<std::string>() + "/" + std::to_string(symbol["kind"].get<int>()));
    }
    return out;
  };
  EXPECT_EQ(names("helper"), (std::vector<std::string>{"Helper/12"}));
  EXPECT_EQ(names("HELPER"), (std::vector<std::string>{"Helper/12"}));
  // The global holding the class is listed once, as a class; the method by its field name.
  EXPECT_EQ(names("widget"), (std::vector<std::string>{"Widget/5", "Widget:run/6"}));
  // A part of the name is enough: "RUN" matches Widget:run, whose container is its class.
  const Json run = request("workspace/symbol", {{"query", "RUN"}});
  ASSERT_EQ(run.size(), 1u) << run;
  EXPECT_EQ(run[0]["containerName"], "Widget");
  EXPECT_TRUE(request("workspace/symbol", {{"query", "no such name at all"}}).empty());
}

TEST(HierarchyWorkspaceSymbols, TheFirstTwoHundredAreKeptSorted) {
  TempDir root;
  std::string text;
  // Numbering from 1000 keeps every name at four digits, so alphabetical order equals numeric
  // order: Global1000 to Global1249.
  for (int i = 0; i < 250; ++i) text += "Global" + std::to_string(1000 + i) + " = " + std::to_string(i) + "\n";
  root.write("many.lua", text);
  Client client(Json::object(), root);
  client.notify("textDocument/didOpen", open_params(root.uri("many.lua"), text));
  (void)next_messages(client, root.uri("many.lua"));
  // The empty query matches every symbol, so only the cap limits the 250 globals to 200.
  const Json all = client.request("workspace/symbol", {{"query", ""}});
  ASSERT_EQ(all.size(), 200u);
  for (std::size_t i = 1; i < all.size(); ++i) {
    // Strictly less, so a name listed twice would fail as well as a wrong order.
    EXPECT_LT(all[i - 1]["name"].get<std::string>(), all[i]["name"].get<std::string>());
  }
  // This test does not use the fixture, so it shuts its client down itself.
  client.shutdown();
}

}  // namespace orvane::server::lsp::hierarchy_requests_test
