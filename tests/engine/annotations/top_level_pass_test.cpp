// The top-level declaration pass: which file-level statements declare what, the records of
// function statements, plain global assignments and member assignments, and the state the pass
// leaves for the later phases (members kept per table local, namespace member names, labels).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/value_kind_text.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dotted;
using testing::kind_text;
using testing::Lua;
using testing::Scanned;

std::vector<ExternalGlobal> scan(std::string_view source, bool no_implicit_protected = false) {
  Lua lua(source);
  return scan_globals(lua.tree, 0, std::filesystem::path("addon/main.lua"), false, no_implicit_protected, {}).globals;
}

// "Name kind": fn / m(a.b:c) / table / field(a.b=K) / value(K) / alias(A.b) / member(a.b).
std::string record_text(const ExternalGlobal& g) {
  std::string kind;
  if (g.kind.as<global_kind::Function>()) {
    kind = "fn";
  } else if (const auto* m = g.kind.as<global_kind::Method>()) {
    const std::string owner = dotted(m->owner_path);
    kind = "m(" + owner + (owner.empty() ? "" : (m->is_method ? ":" : ".")) + m->name + ")";
  } else if (g.kind.as<global_kind::Table>()) {
    kind = "table";
  } else if (const auto* f = g.kind.as<global_kind::Field>()) {
    std::vector<std::string> path = f->owner_path;
    path.push_back(f->name);
    kind = "field(" + dotted(path) + "=" + kind_text(f->value) + ")";
  } else if (const auto* v = g.kind.as<global_kind::Value>()) {
    kind = "value(" + kind_text(v->value) + ")";
  } else if (const auto* a = g.kind.as<global_kind::Alias>()) {
    kind = "alias(" + a->owner + "." + a->name + ")";
  } else if (const auto* member = g.kind.as<global_kind::Member>()) {
    std::vector<std::string> path = member->owner_path;
    path.push_back(member->name);
    kind = "member(" + dotted(path) + ")";
  }
  return g.name + " " + kind;
}

std::string records_text(const std::vector<ExternalGlobal>& globals) {
  std::string out;
  for (const ExternalGlobal& g : globals) out += (out.empty() ? "" : "; ") + record_text(g);
  return out;
}

struct FormCase {
  const char* source;
  const char* expected;  // the records, "; "-separated; "" for none
};

void expect_records(std::initializer_list<FormCase> cases) {
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(records_text(scan(c.source)), c.expected);
  }
}

TEST(TopLevelPass, FunctionStatements) {
  expect_records({
      {"function Foo() end", "Foo fn"},
      {"local function foo() end", ""},
      {"local Foo\nfunction Foo() end", "Foo fn"},  // one segment: no local test
      {"function _G.Foo() end", "Foo fn"},
      {"local _G = getfenv(0)\nfunction _G.Foo() end", ""},
      {"function Addon.Module:OnLoad() end", "Addon m(Module:OnLoad)"},
      {"function a.b.c.d() end", "a m(b.c.d)"},
      {"local addonName, NS = ...\nfunction NS.Init() end", "__addon_ns__ m(Init)"},
      {"local addonName, NS = ...\nfunction NS.Sub.Deep:Go() end", "__addon_ns__ m(Sub.Deep:Go)"},
      {"local T = {}\nfunction T.f() end", ""},
      {"function T.f() end\nlocal T = {}", "T m(f)"},
      {"local t = getSomething()\nfunction t.f() end", ""},
      {"local G = SomeGlobal\nfunction G.f() end", "SomeGlobal member(f)"},
      {"local G = _G.SomeGlobal\nfunction G.a.b() end", "SomeGlobal member(a.b)"},
      {"function G.f() end\nlocal G = SomeGlobal", "G m(f)"},
      {"---@type Foo\nlocal x = make()\nfunction x.a.b() end", ""},
      {"---@type Foo\nlocal x = make()\nfunction x.a() end", "Foo m(a)"},
      {"---@class Widget\nlocal W = {}\nfunction W:Show() end\nfunction W.parts.Build() end",
       "Widget m(Show); Widget m(parts.Build)"},
      {"local _, NS = ...\nlocal M = NS.Sub\nfunction M.f() end", "__addon_ns__ m(Sub.f)"},
      {"local _, NS = ...\nfunction M.f() end\nlocal M = NS.Sub", "M m(f)"},
      {"local W = Lib.NewClass(\"Widget\")\nfunction W:Show() end", "Widget m(Show)"},
  });
}

TEST(TopLevelPass, AssignmentShapes) {
  expect_records({
      {"Foo = 1", "Foo value(N:1)"},
      {"_G.Foo = 1", "Foo value(N:1)"},
      {"_G[\"Foo\"] = 1", "Foo value(N:1)"},
      {"_G._G.x = 1", "_G field(x=N:1)"},
      {"local _G = {}\n_G.Foo = 1", ""},
      {"local _G = getfenv(0)\n_G.Foo.bar = 1", ""},
      {"a, b = 1, 2", ""},
      {"x = 1, 2", ""},
      {"(getTable()).x = 1", ""},
      {"(getTable()).x.y = 1", ""},
      {"getTable().x = 1", ""},
      {"a[1] = 2", ""},
      {"a[k] = 2", ""},
      {"a[\"x\"] = 2", "a field(x=N:2)"},
      {"a[i].x = 2", ""},
      {"f()\nfor i = 1, 2 do end\nreturn x", ""},
      {"if c then A = 1 else B = 2 end\ndo C = 3 end", "A value(N:1); B value(N:2); C value(N:3)"},
      {"function f() Inner = 1 end", "f fn"},
  });
}

TEST(TopLevelPass, GlobalAssignmentKinds) {
  expect_records({
      {"MAX_ROWS = 10", "MAX_ROWS value(N:10)"},
      {"OFFSET = -2", "OFFSET value(N:-2)"},
      {"TITLE = \"Hello\"", "TITLE value(S:\"Hello\")"},
      {"ON = true", "ON value(B)"},
      {"DEBUG = not RELEASE", "DEBUG value(B)"},
      {"COUNT = a + b", "COUNT value(N)"},
      {"SIZE = #list", "SIZE value(N)"},
      {"LABEL = a .. b", "LABEL value(S)"},
      {"X = a < b", "X value(B)"},
      {"X = (a + b)", "X value(?)"},
      {"X = ...", "X value(?)"},
      {"Cache = Cache or {}", "Cache table"},
      {"Handler = Handler or function() end", "Handler fn"},
      {"Value = a and 3", "Value value(N:3)"},
      {"local count\ncount = 5", ""},
      {"local a, count\ncount = 5", ""},
      {"count = 5\nlocal count", "count value(N:5)"},
      {"local count\n_G.count = 5", "count value(N:5)"},
      {"local count = 0\ncount = 5", ""},
      {"count = 5\nlocal count = 0", "count value(N:5)"},
      {"local count = 0\n_G.count = 5", "count value(N:5)"},
      {"Copy = Other", "Copy value(ref(Other))"},
      {"Copy = Lib.Sub.Thing", "Copy value(ref(Lib.Sub.Thing))"},
      {"Copy = Lib.Thing", "Copy alias(Lib.Thing)"},
      {"Copy = Lib[\"Thing\"]", "Copy alias(Lib.Thing)"},
      {"Copy = Lib[k]", "Copy value(?)"},
      {"local _, NS = ...\nCopy = NS.Thing", "Copy alias(__addon_ns__.Thing)"},
      {"---@class Widget\nlocal W = {}\nCopy = W.Thing", "Copy alias(Widget.Thing)"},
      {"local L = Other\nCopy = L.Thing", "Copy alias(Other.Thing)"},
      {"local T = { a = 1 }\nGlobal = T", "Global table"},
      {"Global = T\nlocal T = { a = 1 }", "Global value(ref(T))"},
      {"Frame = CreateFromMixins(MixinA, MixinB)", "Frame value(call(CreateFromMixins|-||))"},
      {"L = LibStub(\"Lib-1.0\")", "L value(call(LibStub|Lib-1.0|Lib-1.0|))"},
  });
}

TEST(TopLevelPass, MemberAssignmentKinds) {
  expect_records({
      {"Addon.version = \"1.0\"", "Addon field(version=S:\"1.0\")"},
      {"Addon.a.b.c = 1", "Addon field(a.b.c=N:1)"},
      {"Addon.on = not off", "Addon field(on=B)"},
      {"Addon.size = (1)", "Addon field(size=?)"},
      {"Addon.list = {}", "Addon field(list={})"},
      {"Addon.opts = { size = 1 }", "Addon field(opts={size=N:1})"},
      {"Addon.ref = Other.thing", "Addon field(ref=ref(Other.thing))"},
      {"Addon.lib = LibStub(\"X\")", "Addon field(lib=call(LibStub|X|X|))"},
      {"local opts = getOptions()\nAddon.o = opts.make(\"a\")", "Addon field(o=call(|a|a|))"},
      {"local _, NS = ...\nNS.L = {}", "__addon_ns__ field(L={})"},
      {"local _, NS = ...\nNS.Sub.x = 1", "__addon_ns__ field(Sub.x=N:1)"},
      {"local _, NS = ...\nlocal M = NS.Sub\nM.x = 1", "__addon_ns__ field(Sub.x=N:1)"},
      {"local T = {}\nT.x = 1", ""},
      {"local T = {}\nT.a.b = 1", ""},
      {"local opts = getOptions()\nopts.debug = true", ""},
      {"Lib.Frame.show = 1\nlocal Lib = {}", "Lib field(Frame.show=N:1)"},
      {"local G = SomeGlobal\nG.x = 1", "SomeGlobal member(x)"},
      {"---@type Foo\nlocal x = make()\nx.a.b = 1", ""},
      {"---@type Foo\nlocal x = make()\nx.a = 1", "Foo field(a=N:1)"},
      {"---@class Widget\nlocal W = {}\nW.parts.size = 1", "Widget field(parts.size=N:1)"},
  });
}

}  // namespace
}  // namespace orvane::engine::annotations
