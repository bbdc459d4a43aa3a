// The hover query over Lua snippets: the order of kinds, each kind's text and
// documentation, token choice at boundaries, and the thread's query record afterwards.
#include "engine/analysis/queries/hover.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "engine/analysis/queries/query_context.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::analyze_snippet;
using testing::QuerySnippet;

struct HoverCase {
  const char* name;
  std::string snippet;
  const char* text;  // nullptr: no hover
  const char* docs = nullptr;
};

void expect_hovers(const std::vector<HoverCase>& cases, StoreRef store) {
  for (const HoverCase& c : cases) {
    const QuerySnippet s = analyze_snippet(c.snippet, store);
    const std::optional<HoverResult> hover = hover_at(s.file, *s.tree, s.offset);
    if (!c.text) {
      EXPECT_FALSE(hover) << c.name << ": " << (hover ? hover->text : "");
      continue;
    }
    ASSERT_TRUE(hover) << c.name;
    EXPECT_EQ(hover->text, c.text) << c.name;
    EXPECT_EQ(hover->docs, c.docs ? std::optional<std::string>(c.docs) : std::nullopt) << c.name;
  }
}

constexpr const char* kKeyofPrelude =
    "---@class Handlers\nlocal Handlers = {}\n--- Runs each frame.\nfunction Handlers:Update() end\n"
    "Handlers.Count = 1\n\n---@param name keyof Handlers\nlocal function call(name) end\n";

TEST(HoverAt, SymbolForms) {
  expect_hovers(
      {
          {"local with a string value", "local frame = \"Frame\"\nprint(fra<|>me)\n",
           "(local) frame: string = \"Frame\""},
          {"top-level assignment without local is a global", "count = 1\nlocal x = cou<|>nt\n",
           "(global) count: number = 1"},
          {"top-level local", "local count = 1\nlocal x = cou<|>nt\n", "(local) count: number = 1"},
          {"optional parameter as declared", "---@param x? number\nlocal function f(x) return <|>x end\n",
           "(param) x: number?"},
          {"just past a name the token there is the next one", "local x = 1\nprint(x<|> )\n", nullptr},
          {"parameter described", "---@param x number the amount\nlocal function f(x) return <|>x end\n",
           "(param) x: number", "the amount"},
          {"parameter typed nil only keeps its type, no marker",
           "local function g(y) y = nil return <|>y end\n", "(param) y: nil"},
          {"no type", "local x\nprint(<|>x)\n", "(local) x: ?"},
          {"narrowed at the reference", "---@type string|nil\nlocal s\nif s then print(<|>s) end\n",
           "(local) s: string"},
          {"function value", "---@param a number\n---@return number\nlocal function add(a) return a end\nad<|>d(1)\n",
           "(local) function add(a: number)\n  -> number"},
          {"function parameter behind a function alias",
           "---@alias Handler fun(x: number): string\n---@param cb Handler\nlocal function f(cb) return c<|>b end\n",
           "(param) cb: Handler\n  = fun(x: number): string"},
      },
      testing::empty_store());
}

TEST(HoverAt, MembersPathsAndDefinitions) {
  expect_hovers(
      {
          {"method on a union receiver lists each definition",
           "---@class A\nlocal A = {}\nfunction A:Go() end\n---@class B\nlocal B = {}\nfunction B:Go(n) end\n"
           "---@param x A|B\nlocal function f(x) x:G<|>o() end\n",
           "(method) function A:Go()\n(method) function B:Go(n)"},
          {"the same function on both receivers is listed once",
           "---@class A\nlocal A = {}\nfunction A:Go() end\n---@class B: A\nlocal B = {}\n"
           "---@param x A|B\nlocal function f(x) x:G<|>o() end\n",
           "(method) function A:Go()"},
          {"map-like field of a string-keyed table",
           "---@type table<string, number>\nlocal t = {}\nlocal v = t.ke<|>y\n", "(field) key: number"},
          {"member name in a method definition", "local M = {}\nfunction M:upd<|>ate() end\n",
           "(method) function update()"},
          {"member name in an assignment", "local M = {}\nM.cou<|>nt = 1\n", "(field) count: number"},
          {"constructor field name", "local t = { cou<|>nt = 1 }\n", "(field) count: number"},
          {"vararg parameter", "local function f(.<|>..) end\n", "(param) ..."},
          {"annotated vararg parameter", "---@param ... string\nlocal function f(.<|>..) end\n",
           "(param) ...: string"},
          {"vararg value without types", "local function f(...) return .<|>.. end\n", "(varargs) ...: ?"},
          {"vararg value at file level has no enclosing function", "print(.<|>..)\n", nullptr},
      },
      testing::empty_store());
}

TEST(HoverAt, KeyofStringsWordsAndNothing) {
  expect_hovers(
      {
          {"key-of method", std::string(kKeyofPrelude) + "call(\"Upd<|>ate\")\n", "(method) function Handlers:Update()",
           "Runs each frame."},
          {"key-of field", std::string(kKeyofPrelude) + "call(\"Cou<|>nt\")\n", "(field) Count: number"},
          {"just after the closing quote takes the left token", std::string(kKeyofPrelude) + "call(\"Count\"<|>)\n",
           "(field) Count: number"},
          {"undeclared key", std::string(kKeyofPrelude) + "call(\"Mis<|>sing\")\n", nullptr},
          {"expression-string word",
           "---@class Unit\n---@field health number\nlocal Unit = {}\n---@param code expression<Unit>\n"
           "local function eval(code) end\neval(\"hea<|>lth + 1\")\n",
           "(field) health: number"},
          {"operator words in an expression string",
           "---@class Unit\n---@field health number\nlocal Unit = {}\n---@param code expression<Unit>\n"
           "local function eval(code) end\neval(\"health an<|>d 1\")\n",
           nullptr},
          {"a comment", "-- just a wo<|>rd\n", nullptr},
          {"whitespace", "local x = 1\n   <|>   \n", nullptr},
          {"empty file", "<|>", nullptr},
          {"broken Lua", "local = = fu<|>nction (\n", nullptr},
          {"type name in a doc comment", "---@class Unit\nlocal Unit = {}\n---@type Un<|>it\nlocal u\n",
           "(class) Unit"},
      },
      testing::empty_store());
}

// Against the game-API store: stub functions, _G members and stub classes.
TEST(HoverAt, GameApiStore) {
  const StoreRef store = testing::annotation_store();
  const QuerySnippet s = analyze_snippet(
      "local f = Create<|>Frame(\"Frame\")\nlocal p = _G.pri<|>nt\n---@type Fra<|>me\nlocal g\ntable.fore<|>ach({}, print)\n",
      store);
  const std::optional<HoverResult> create = hover_at(s.file, *s.tree, s.marks[0]);
  ASSERT_TRUE(create);
  EXPECT_TRUE(create->text.starts_with("(global) function CreateFrame(")) << create->text;
  EXPECT_NE(create->text.find("\n  -> "), std::string::npos) << create->text;
  EXPECT_TRUE(create->docs) << create->text;

  // A member of the global table is a global: no owner name in front.
  const std::optional<HoverResult> print = hover_at(s.file, *s.tree, s.marks[1]);
  ASSERT_TRUE(print);
  EXPECT_TRUE(print->text.starts_with("(global) function print(")) << print->text;

  const std::optional<HoverResult> frame = hover_at(s.file, *s.tree, s.marks[2]);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->text.starts_with("(class) Frame {\n")) << frame->text;

  const std::optional<HoverResult> deprecated = hover_at(s.file, *s.tree, s.marks[3]);
  ASSERT_TRUE(deprecated);
  EXPECT_TRUE(deprecated->text.starts_with("(field) function tablelib.foreach(")) << deprecated->text;
  ASSERT_TRUE(deprecated->docs);
  EXPECT_NE(deprecated->docs->find("eprecated"), std::string::npos) << *deprecated->docs;
}

// Secret-wrapped values are shown as their inner type only where no secret-capable flavor runs.
TEST(HoverAt, SecretWrappersAndClassicOnlyCode) {
  const QuerySnippet s = analyze_snippet(
      "---@return secret<number>\nlocal function f() end\nlocal v = f()\n"
      "if WOW_PROJECT_ID == WOW_PROJECT_CLASSIC then print(<|>v) end\nprint(<|>v)\n",
      testing::annotation_store());
  const std::optional<HoverResult> inside = hover_at(s.file, *s.tree, s.marks[0]);
  const std::optional<HoverResult> outside = hover_at(s.file, *s.tree, s.marks[1]);
  ASSERT_TRUE(inside);
  ASSERT_TRUE(outside);
  EXPECT_EQ(inside->text, "(local) v: number");
  EXPECT_EQ(outside->text, "(local) v: secret<number>");
}

TEST(HoverAt, OffsetsPastTheEndAndEveryOffsetOfBrokenInputs) {
  for (const char* text : {"local t = {\n", "function a:b(", "---@class A: A\nlocal A = {}\nA.x = A\n",
                           "local x = ((((((((((1))))))))))"}) {
    const QuerySnippet s = analyze_snippet(text);
    const TextSize end = static_cast<TextSize>(s.tree->source().size());
    for (TextSize offset = 0; offset <= end + 2; ++offset) (void)hover_at(s.file, *s.tree, offset);
    EXPECT_FALSE(hover_at(s.file, *s.tree, end + 1)) << text;
    EXPECT_FALSE(hover_at(s.file, *s.tree, 0xFFFFFFFFu)) << text;
  }
}

// The record a test installs first: nothing a hover does may leave another behind.
QueryContext marked_record() {
  QueryContext record;
  record.secrets_ruled_out = true;
  return record;
}

bool is_marked(const QueryContext& record) {
  return record.secrets_ruled_out && !record.secret_context && !record.call_site;
}

TEST(HoverAt, QueryRecordRestoredOnEveryPath) {
  const QuerySnippet s = analyze_snippet(std::string(kKeyofPrelude) + "call(\"Upd<|>ate\")\nHandlers:Update()\n");
  QueryContext::install(marked_record());
  for (TextSize offset = 0; offset <= s.tree->source().size(); ++offset) {
    (void)hover_at(s.file, *s.tree, offset);
    ASSERT_TRUE(is_marked(QueryContext::current())) << offset;
  }
  // A stop thrown inside a step, after the hover installed its own record.
  bool saw_hover_record = false;
  EXPECT_THROW(hover_at(s.file, *s.tree, s.offset,
                        [&]() -> std::optional<HoverResult> {
                          saw_hover_record = !is_marked(QueryContext::current());
                          throw std::runtime_error("stop");
                        }),
               std::runtime_error);
  EXPECT_TRUE(saw_hover_record);
  EXPECT_TRUE(is_marked(QueryContext::current()));
  // A step that answers first ends the query.
  const std::optional<HoverResult> first =
      hover_at(s.file, *s.tree, s.offset, [] { return std::optional<HoverResult>(HoverResult{"fake", std::nullopt}); });
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text, "fake");
  EXPECT_TRUE(is_marked(QueryContext::current()));
  QueryContext::install(QueryContext{});
}

TEST(HoverAt, TwoThreadsHoverAtOnce) {
  const QuerySnippet s = analyze_snippet(std::string(kKeyofPrelude) + "call(\"Upd<|>ate\")\n");
  const std::optional<HoverResult> expected = hover_at(s.file, *s.tree, s.offset);
  ASSERT_TRUE(expected);
  auto run = [&](bool marked, bool& ok) {
    QueryContext::install(marked ? marked_record() : QueryContext{});
    ok = true;
    for (int i = 0; i < 200; ++i) {
      ok = ok && hover_at(s.file, *s.tree, s.offset) == expected;
      ok = ok && is_marked(QueryContext::current()) == marked;
    }
    QueryContext::install(QueryContext{});
  };
  bool first_ok = false, second_ok = false;
  std::thread first(run, true, std::ref(first_ok));
  std::thread second(run, false, std::ref(second_ok));
  first.join();
  second.join();
  EXPECT_TRUE(first_ok);
  EXPECT_TRUE(second_ok);
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
