// Wiki API pages rendered as function stubs, and the pieces the rendering is built from.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "stub_gen/wiki/wiki_function_stub.hpp"

namespace orvane::stub_gen {
namespace {

// Feeds wiki page texts to render_wiki_function_stub and compares the whole stub: a documentation
// link, parameter, return and overload lines, then the function line. The result is empty when a
// page has no usable signature or when its stub would not parse as Lua on its own. The remaining
// tests cover the helpers for nowiki tags, signature parameters and the name a stub defines. This
// constant ends before API_, because a caller can supply the complete page title.
const std::string STUB_LINK = "---[Documentation](https://warcraft.wiki.gg/wiki/";

// Uses the function name as the link name too, so without a title the link ends in API_ plus that
// name.
std::optional<std::string> render_page(const std::string& name, const std::string& page,
                                  const std::optional<std::string>& title = std::nullopt) {
  return render_wiki_function_stub(name, page, name, title);
}

struct PageCase {
  std::string label;
  std::string name;
  std::string page;
  // An empty value means that the page must give no stub at all.
  std::optional<std::string> stub;  // without the link line
};

// Types come from the page's sections. A parameter without a usable type becomes any, as UnitToken
// does, while a return may be guessed from its name, as `count` becomes number. Values opens the
// returns section as a heading but not as a term, so w stays any. A list such as number,string
// becomes a union, but a second template argument is ignored. The function line takes the
// signature's spelling when it differs only in case, as with strsplit; otherwise the page's name
// wins.
TEST(WikiFunctionStub, PagesAndTheirStubs) {
  // In the overload case the first GetThing(a) is the stub itself. Its repeat, the call to Other
  // and GetThing(a, ...) add nothing, the last because its named parameters equal those of the
  // stub. That leaves a with an optional b, and b with a vararg, both with the return type
  // number?. A vararg among the returns is written only when it stands alone. In the
  // nested-template case the signature ends at the first closing braces, so no complete call is
  // left.
  const std::vector<PageCase> cases{
      {"worked example", "UnitName",
       "{{apisig|name, realm = UnitName(unit [, showServer])}}\n==Arguments==\n:;unit : {{apitype|string}}\n"
       ":;showServer : {{apitype|boolean?}}\n==Returns==\n:;name : {{apitype|string}}\n:;realm : {{apitype|string?}}\n",
       "---@param unit string\n---@param showServer? boolean\n---@return string name\n---@return string? realm\n"
       "function UnitName(unit, showServer) end"},
      {"luals block wins over the signature", "GetFoo",
       "<!-- luals\n---@return number\nfunction GetFoo() end\n-->\n{{apisig|x = GetFoo(a)}}",
       "---@return number\nfunction GetFoo() end"},
      {"luals block alone", "GetFoo", "text\n<!-- luals\nfunction GetFoo(a) end\n-->", "function GetFoo(a) end"},
      {"no signature", "GetFoo", "Just prose.", std::nullopt},
      {"signature without a call", "GetFoo", "{{apisig|see below}}", std::nullopt},
      {"no parameters", "GetStuff", "{{apisig|GetStuff()}}", "function GetStuff() end"},
      {"vararg", "GetStuff", "{{apisig|GetStuff(...)}}", "---@param ... any\nfunction GetStuff(...) end"},
      {"returned vararg only", "GetStuff", "{{apisig|... = GetStuff()}}",
       "---@return ...any\nfunction GetStuff() end"},
      {"named returns and a vararg", "GetStuff", "{{apisig|a, ... = GetStuff()}}",
       "---@return any a\nfunction GetStuff() end"},
      {"local returns", "GetStuff", "{{apisig|local x, y = GetStuff()}}",
       "---@return any x\n---@return any y\nfunction GetStuff() end"},
      {"braces mark optional", "GetStuff", "{{apisig|GetStuff(a {, b})}}",
       "---@param a any\n---@param b? any\nfunction GetStuff(a, b) end"},
      {"the {{=}} template", "GetFoo", "{{apisig|count {{=}} GetFoo(unit)}}",
       "---@param unit any\n---@return number count\nfunction GetFoo(unit) end"},
      {"nowiki tags", "GetFoo", "{{apisig|<nowiki>GetFoo(a</nowiki>, b)}}\n<NOWIKI />",
       "---@param a any\n---@param b any\nfunction GetFoo(a, b) end"},
      {"values heading and terms", "GetFoo",
       "{{apisig|v, w = GetFoo(a)}}\n;'''Arguments'''\n:;a : {{apitype|number}}\n==Values==\n:;v : string\n"
       ";Values\n:;w : string",
       "---@param a number\n---@return string v\n---@return any w\nfunction GetFoo(a) end"},
      {"returns term, numbered item, link and plain words", "GetFoo",
       ":;count : boolean\n{{apisig|count, name = GetFoo(unit, index, other)}}\n==Arguments==\n"
       ":;unit : String\n:;2. index : number\n:;other : UnitToken\n;Returns\n:;count : [[API Foo|number]]\n"
       ":;name : {{apitype|number,string}}\n:;extra : number",
       "---@param unit string\n---@param index number\n---@param other any\n---@return number count\n"
       "---@return number|string name\nfunction GetFoo(unit, index, other) end"},
      {"first template argument only", "GetFoo", "{{apisig|GetFoo(n)}}\n==Parameters==\n:;n : {{apitype|number|optional}}",
       "---@param n number\nfunction GetFoo(n) end"},
      {"no returns without an equals sign", "GetFoo", "{{apisig|GetFoo()}}\n==Returns==\n:;x : number",
       "function GetFoo() end"},
      {"other signatures as overloads", "GetThing",
       "{{apisig|n = GetThing(a) or GetThing(a) or GetThing(a, [b]) or Other(c) or GetThing(a, ...) or GetThing(b, ...)}}\n"
       "==Returns==\n:;n : {{apitype|number?}}",
       "---@param a any\n---@return number? n\n---@overload fun(a: any, b?: any): number?\n"
       "---@overload fun(b: any, ...: any): number?\nfunction GetThing(a) end"},
      {"overload without returns", "GetThing", "{{apisig|GetThing(a) or GetThing(a, b)}}",
       "---@param a any\n---@overload fun(a: any, b: any)\nfunction GetThing(a) end"},
      {"lower-case signature name", "Strsplit", "{{apisig|strsplit(...)}}", "---@param ... any\nfunction strsplit(...) end"},
      {"another signature name", "Foo", "{{apisig|Bar(x)}}", "---@param x any\nfunction Foo(x) end"},
      {"namespaced signature", "C_Foo.Get", "{{apisig|C_Foo.Get(x)}}", "---@param x any\nfunction C_Foo.Get(x) end"},
      {"signature across lines", "GetFoo", "{{apisig|GetFoo(a,\nb)}}",
       "---@param a any\n---@param b any\nfunction GetFoo(a, b) end"},
      {"nested templates end the signature early", "GetFoo", "{{apisig|GetFoo({{x}}, b)}}", std::nullopt},
  };
  for (const PageCase& c : cases) {
    std::optional<std::string> expected;
    // The link line is added here, so the table holds only the part that differs between pages.
    if (c.stub) expected = STUB_LINK + "API_" + c.name + ")\n" + *c.stub;
    EXPECT_EQ(render_page(c.name, c.page), expected) << c.label;
  }
}

TEST(WikiFunctionStub, LinkUsesTheTitleOrTheLinkName) {
  // A title is used exactly as given, prefix included, and takes precedence over the link name.
  EXPECT_EQ(render_wiki_function_stub("Foo", "{{apisig|Foo()}}", "Bar", std::string("API_Baz")),
            STUB_LINK + "API_Baz)\nfunction Foo() end");
  // Without a title the link name gets the API_ prefix. The function is still called Foo, because
  // the link name affects only the comment line.
  EXPECT_EQ(render_wiki_function_stub("Foo", "{{apisig|Foo()}}", "Bar", std::nullopt),
            STUB_LINK + "API_Bar)\nfunction Foo() end");
}

// Stubs of many pages share one file: a page whose stub would not parse on its own
// gives nothing rather than a text that breaks the declarations after it.
TEST(WikiFunctionStub, StubsThatDoNotParseAloneGiveNothing) {
  const std::vector<std::pair<std::string, std::string>> broken{
      {"unclosed long comment", "<!-- luals\n--[[ never closed\nfunction GetFoo() end\n-->"},
      {"unfinished luals body", "<!-- luals\nfunction GetFoo(\n-->"},
      {"words as a parameter", "{{apisig|GetFoo(unit or name)}}"},
      {"a comment in the parameters", "{{apisig|GetFoo(a --b)}}"},
      {"keyword as a parameter", "{{apisig|GetFoo(end)}}"},
  };
  for (const auto& [label, page] : broken) EXPECT_EQ(render_page("GetFoo", page), std::nullopt) << label;
  // The title is pasted into a comment line, so a newline in it would push the rest out as Lua
  // code. Here that rest is an unfinished assignment, which the parse of the whole stub rejects.
  EXPECT_EQ(render_page("GetFoo", "{{apisig|GetFoo()}}", std::string("API_Get\nFoo = (")), std::nullopt);
  // A long comment that is closed is accepted, so the first case above fails for the missing close
  // and not for having a comment.
  EXPECT_TRUE(render_page("GetFoo", "<!-- luals\n--[[ closed ]]\nfunction GetFoo() end\n-->"));
}

TEST(WikiFunctionStub, LargeCrLfAndUnfinishedPages) {
  EXPECT_EQ(render_page("GetFoo", "{{apisig|x = GetFoo(a)}}\r\n==Arguments==\r\n:;a : {{apitype|number}}\r\n"),
            STUB_LINK + "API_GetFoo)\n---@param a number\n---@return any x\nfunction GetFoo(a) end");
  // A signature that never closes gives nothing, whether it stops inside the parameters or right
  // after its opening.
  EXPECT_EQ(render_page("GetFoo", "{{apisig|GetFoo(a"), std::nullopt);
  EXPECT_EQ(render_page("GetFoo", "{{apisig|"), std::nullopt);

  std::string body;
  while (body.size() < (1u << 20)) body += "---@param a number A parameter with a long description.\n";
  body += "function GetFoo(a) end";
  // A luals body of over a mebibyte must come through unchanged, with nothing but the link line
  // added.
  EXPECT_EQ(render_page("GetFoo", "<!-- luals\n" + body + "\n-->"), STUB_LINK + "API_GetFoo)\n" + body);

  std::string page = "{{apisig|GetFoo(a0)";
  // Together with a0 this makes 3,000 signatures, each with a different parameter name, so 2,999
  // of them have to become overloads.
  for (int i = 1; i < 3000; ++i) page += " or GetFoo(a" + std::to_string(i) + ")";
  page += "}}\n==Arguments==\n";
  // The 10,000 rows cycle through 3,000 names, so a0 to a999 appear four times and the others
  // three times. Repeated names with the same type must do no harm.
  for (int i = 0; i < 10000; ++i) page += ":;a" + std::to_string(i % 3000) + " : {{apitype|number}}\n";
  const std::optional<std::string> stub = render_page("GetFoo", page);
  ASSERT_TRUE(stub);
  // Checking the last overload right before the function line shows that the list was worked
  // through to its end, in order, with a2999 typed from the page.
  EXPECT_NE(stub->find("\n---@overload fun(a2999: number)\nfunction GetFoo(a0) end"), std::string::npos);
}

TEST(WikiFunctionStub, StripNowikiTags) {
  // Opening, closing and self-closing forms go in any letter case, with or without blanks before
  // the end, while the text between them stays. A longer tag name that merely begins the same way
  // is kept.
  EXPECT_EQ(strip_nowiki_tags("a<nowiki>b</nowiki>c<NoWiki />d<nowiki/>e</nowiki  >f<nowikix>"), "abcdef<nowikix>");
}

TEST(WikiFunctionStub, ParseSignatureParams) {
  using Names = std::vector<std::string>;
  using Optional = std::set<std::string, std::less<>>;
  struct ParamsCase {
    std::string text;
    Names names;
    bool vararg;
    Optional optional;
  };
  // A bare vararg sets only the flag, but ...rest sets the flag and also stays in the list of
  // names. Empty parts between commas are dropped. Anything inside brackets or braces is optional
  // at any depth, so a [,b [, c]] marks both b and c.
  const std::vector<ParamsCase> cases{
      {"", {}, false, {}},
      {"  ...  ", {}, true, {}},
      {"unit [, showServer]", {"unit", "showServer"}, false, {"showServer"}},
      {"a [,b [, c]]", {"a", "b", "c"}, false, {"b", "c"}},
      {"a {, b}", {"a", "b"}, false, {"b"}},
      {"a, ...rest", {"a", "...rest"}, true, {}},
      {"a, , ...", {"a"}, true, {}},
      {"[unit]", {"unit"}, false, {"unit"}},
  };
  for (const ParamsCase& c : cases) {
    const SignatureParams params = parse_signature_params(c.text);
    EXPECT_EQ(params.names, c.names) << c.text;
    EXPECT_EQ(params.has_vararg, c.vararg) << c.text;
    EXPECT_EQ(params.optional_names, c.optional) << c.text;
  }
}

TEST(WikiFunctionStub, StubDefinedName) {
  EXPECT_EQ(stub_defined_name("---@return ...any\nfunction GetFoo(...) end"), "GetFoo");
  // The local function is passed over and the first global one wins, so C is not reported. Extra
  // blanks around the name do no harm, and a dotted name is kept whole.
  EXPECT_EQ(stub_defined_name("---@class X\nlocal function A() end\nfunction  C_X.B (a) end\nfunction C() end"),
            "C_X.B");
  // The name is accepted without a parameter list, up to the end of the text.
  EXPECT_EQ(stub_defined_name("function Name"), "Name");
  // A plain assignment does not count as a definition.
  EXPECT_EQ(stub_defined_name("---@meta\nX = 1"), std::nullopt);
}

}  // namespace
}  // namespace orvane::stub_gen
