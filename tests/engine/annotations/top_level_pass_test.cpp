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
#include "platform/guard.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dotted;
using testing::kind_text;
using testing::Lua;
using testing::Scanned;

// Scans short Lua sources and compares the records found with expected values. Most tests are
// tables of cases: expect_records scans each source through top_level_scan and compares the text
// that top_records_text makes of the records, in scan order. What that text leaves out, such as
// literals, declared types, offsets, visibility and labels, is checked on the records themselves.
// PassState calls the pass directly on a scan state, for the tests of what it leaves there. Many
// cases come in pairs that differ only in statement order, because a local counts for the
// statements after it and not for those before.
std::vector<ExternalGlobal> top_level_scan(std::string_view source, bool no_implicit_protected = false) {
  Lua lua(source);
  return scan_globals(lua.tree, 0, std::filesystem::path("addon/main.lua"), false, no_implicit_protected, {}).globals;
}

// "Name kind": fn / m(a.b:c) / table / field(a.b=K) / value(K) / alias(A.b) / member(a.b).
std::string top_record_text(const ExternalGlobal& g) {
  // Stays empty for a kind without a branch below, so such a record still prints as its name and a
  // space, and the comparison fails instead of losing it.
  std::string kind;
  if (g.kind.as<global_kind::Function>()) {
    kind = "fn";
  } else if (const auto* m = g.kind.as<global_kind::Method>()) {
    const std::string owner = dotted(m->owner_path);
    // The separator is dropped when the owner path is empty: `function NS.Init()` prints m(Init),
    // and `function W:Show()` prints m(Show) with no sign of the colon. A test that cares about
    // the colon there must read is_method.
    kind = "m(" + owner + (owner.empty() ? "" : (m->is_method ? ":" : ".")) + m->name + ")";
  } else if (g.kind.as<global_kind::Table>()) {
    kind = "table";
  } else if (const auto* f = g.kind.as<global_kind::Field>()) {
    // The name is pushed onto a copy of the owner path, so owner {a, b} with name c prints as
    // a.b.c and the record stays unchanged.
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

std::string top_records_text(const std::vector<ExternalGlobal>& globals) {
  std::string out;
  // Each record text holds at least one space, so an empty result means that there were no
  // records, and the separator is left out only before the first.
  for (const ExternalGlobal& g : globals) out += (out.empty() ? "" : "; ") + top_record_text(g);
  return out;
}

struct FormCase {
  const char* source;
  const char* expected;  // the records, "; "-separated; "" for none
};

// Every source gets a scan of its own, so the locals of one case cannot affect the next. The order
// of the records is part of the expectation, and a failed case does not keep the later ones from
// running.
void expect_records(std::initializer_list<FormCase> cases) {
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(top_records_text(top_level_scan(c.source)), c.expected);
  }
}

// The first name of the path decides the owner, looked up among the locals declared so far. A
// class local, a namespace local or a copy of a global replaces it: after `local G =
// _G.SomeGlobal`, `function G.a.b()` becomes SomeGlobal member(a.b). A plain table local, or one
// whose value is unknown, gives no record.
TEST(TopLevelPass, FunctionStatements) {
  // How deep a path may go depends on how the owner is known. A `---@class` local keeps the whole
  // path, so W.parts.Build becomes Widget m(parts.Build); a local with just `---@type Foo` gives a
  // record for x.a but none for x.a.b. On a copy of a global, the class takes the global's place,
  // while a declared type adds a second record after the global's.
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
      {"local t\nfunction t.f() end", ""},
      {"function t.f() end\nlocal t", "t m(f)"},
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
      // A copy of a global that holds a class is the class's, not the global's; one that only
      // a declared type names is still the global's table, and the type's too.
      {"---@class Widget\nlocal W = SomeGlobal\nfunction W.f() end", "Widget m(f)"},
      {"---@type Foo\nlocal W = SomeGlobal\nfunction W.f() end", "SomeGlobal member(f); Foo m(f)"},
      {"---@type Foo\nlocal W = _G.SomeGlobal\nfunction W:m() end", "SomeGlobal member(m); Foo m(m)"},
  });
}

// A target counts when it reduces to names: `a["x"]` is the same as `a.x`, while a number, a
// variable key, a call or a parenthesised root gives no record. The `_G` prefix is removed once,
// so `_G._G.x` is field x of a global named _G, and a local named _G turns the prefix off. Blocks
// are entered, with their records in source order.
TEST(TopLevelPass, AssignmentShapes) {
  expect_records({
      {"Foo = 1", "Foo value(N:1)"},
      {"_G.Foo = 1", "Foo value(N:1)"},
      {"_G[\"Foo\"] = 1", "Foo value(N:1)"},
      {"_G._G.x = 1", "_G field(x=N:1)"},
      {"local _G = {}\n_G.Foo = 1", ""},
      {"local _G = getfenv(0)\n_G.Foo.bar = 1", ""},
      {"a, b = 1, 2", "a value(?); b value(?)"},  // the nested walk records several targets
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
      // A class-holding local's constructor gives its class members, never a record of its own.
      {"---@class Widget\nlocal Widget = { size = 1 }", ""},
      {"local Widget = { Show = function() end }", ""},
  });
}

TEST(TopLevelPass, GlobalAssignmentKinds) {
  // A bare name declared earlier as a local writes that local and gives no record, but `_G.count`
  // still reaches the global. The same order rule holds for values: `Global = T` is a table once
  // the table local T exists, and a mere reference to the name T before that.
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

// The record carries the global's name, and the rest of the target is its path. Roots resolve much
// as for function statements, with one difference to keep in mind: for a copy of a global that has
// a `---@type`, a field goes to the type alone, while a function statement gives a record for
// both.
TEST(TopLevelPass, MemberAssignmentKinds) {
  // A table value can give more than one record. The field comes first, then one method for each
  // function of the table, with the full target path in front: f inside `Addon.a.b = {...}`
  // becomes a.b.f. A function added to a local T by a statement is listed as a method but does not
  // show up among the field's table entries.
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
      {"local opts\nopts = getOptions()\nopts.debug = true", ""},
      {"opts.debug = true\nlocal opts", "opts field(debug=B)"},
      {"Lib.Frame.show = 1\nlocal Lib = {}", "Lib field(Frame.show=N:1)"},
      {"local G = SomeGlobal\nG.x = 1", "SomeGlobal member(x)"},
      {"---@type Foo\nlocal x = make()\nx.a.b = 1", ""},
      {"---@type Foo\nlocal x = make()\nx.a = 1", "Foo field(a=N:1)"},
      {"---@class Widget\nlocal W = {}\nW.parts.size = 1", "Widget field(parts.size=N:1)"},
      {"---@class Widget\nlocal W = SomeGlobal\nW.x = 1", "Widget field(x=N:1)"},
      {"---@type Foo\nlocal W = SomeGlobal\nW.x = 1", "Foo field(x=N:1)"},
      // A constructor's functions and a published table local's functions sit below the whole target path.
      {"Addon.a.b = { f = function() end }", "Addon field(a.b={f=F}); Addon m(a.b.f)"},
      {"local T = {}\nfunction T.f() end\nAddon.a.b = T", "Addon field(a.b={}); Addon m(a.b.f)"},
  });
}

// Returns a reference into the list, so the list has to live as long as the result is read; a
// temporary list will do only within the same expression. The size check is an EXPECT because
// gtest's ASSERT macros need a function that returns void, so after a wrong count the caller still
// gets a record to compare.
const ExternalGlobal& only_record(const std::vector<ExternalGlobal>& globals) {
  EXPECT_EQ(globals.size(), 1u) << top_records_text(globals);
  // Static, because a reference to it is returned and a plain local would be gone by then.
  static const ExternalGlobal kNone;
  return globals.empty() ? kNone : globals.front();
}

std::string types_text(const std::vector<AnnotationType>& types) {
  std::string out;
  for (const AnnotationType& t : types) out += (out.empty() ? "" : ", ") + t.to_text();
  return out;
}

// A type declared on the statement ends the search through the value. With f made by CreateFrame,
// `MyFrame = f` records the label f and the offset of the call, but under `---@type Frame` it
// records the type and neither of those. `---@class` also gives a type and sets type_from_class,
// which `---@type` leaves false.
TEST(TopLevelPass, GlobalRecordLiteralsTypesAndSources) {
  struct Case {
    const char* source;
    const char* string_value;  // "-" for none
    const char* number_value;
    const char* types;
    bool type_from_class;
    const char* value_source;  // "-" for none
    const char* init_call;     // text at which the offset points; "-" for none
  };
  const Case cases[] = {
      {"TITLE = \"Hello\"", "Hello", "-", "", false, "-", "-"},
      {"TITLE = '\"Hi\"'", "Hi", "-", "", false, "-", "-"},
      {"TITLE = [[long]]", "[[long]]", "-", "", false, "-", "-"},
      {"MAX = 10", "-", "10", "", false, "-", "-"},
      {"OFFSET = -2.5", "-", "-2.5", "", false, "-", "-"},
      {"---@class Widget\nWidget = {}", "-", "-", "Widget", true, "-", "-"},
      {"---@type number\nLimit = compute()", "-", "-", "number", false, "-", "-"},
      {"Frame = CreateFrame(\"Frame\")", "-", "-", "", false, "-", "CreateFrame"},
      {"Frame = Frame or CreateFrame(\"Frame\")", "-", "-", "", false, "-", "CreateFrame"},
      {"local f = CreateFrame(\"Frame\")\nMyFrame = f", "-", "-", "", false, "f", "CreateFrame"},
      {"local f = CreateFrame(\"Frame\")\n---@type Frame\nMyFrame = f", "-", "-", "Frame", false, "-", "-"},
      {"MyFrame = f\nlocal f = CreateFrame(\"Frame\")", "-", "-", "", false, "-", "-"},
      {"Unset = nil ---@type Foo", "-", "-", "Foo", false, "-", "-"},
      {"Unset = nil", "-", "-", "", false, "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Built here instead of through top_level_scan, because the expected call offset is looked up
    // in the same source afterwards.
    Lua lua(c.source);
    const std::vector<ExternalGlobal> globals =
        scan_globals(lua.tree, 0, std::filesystem::path("a.lua"), false, false, {}).globals;
    const ExternalGlobal& g = only_record(globals);
    // A missing literal becomes "-", so a case whose real string is "-" could not be told from one
    // without a string.
    EXPECT_EQ(g.rare().string_value.value_or("-"), c.string_value);
    EXPECT_EQ(g.rare().number_value.value_or("-"), c.number_value);
    EXPECT_EQ(types_text(g.rare().types), c.types);
    EXPECT_EQ(g.type_from_class, c.type_from_class);
    EXPECT_EQ(g.working().value_source_label.value_or("-"), c.value_source);
    // The marker must not be looked up as source text: `OFFSET = -2.5` does contain a "-".
    if (std::string_view(c.init_call) == "-") {
      EXPECT_FALSE(g.working().init_call_offset);
    } else {
      // The offset is that of the call, wherever it stands. In `Frame = Frame or
      // CreateFrame("Frame")` it is 17, past the `or`; for `MyFrame = f` it is 10, inside the
      // earlier declaration of f.
      EXPECT_EQ(g.working().init_call_offset, lua.offset(c.init_call));
    }
    EXPECT_EQ(g.source_path, std::filesystem::path("a.lua"));
  }
}

TEST(TopLevelPass, GlobalRecordFieldsMixinsRangesAndFlavors) {
  const std::vector<ExternalGlobal> tables =
      top_level_scan("Global = { a = 1, b = \"s\", 3 }\nlocal T = { a = 1 }\nT.b = true\nCopy = T");
  // An ASSERT, since the lines below index the list and would read past its end if a record were
  // missing.
  ASSERT_EQ(tables.size(), 2u);
  // The positional item 3 has no name and appears as the [any] entry, with an unknown value.
  EXPECT_EQ(testing::fields_text(tables[0].working().table_fields), "{a=N:1, b=S:\"s\", [any]=?}");
  // The copy includes b, which was assigned after T's constructor, so a copied table local brings
  // its later fields as well.
  EXPECT_EQ(testing::fields_text(tables[1].working().table_fields), "{a=N:1, b=B}");

  Lua mixed(
      "---@class Widget\nlocal W = {}\nFrame = CreateFromMixins(MixinA, Lib.Mix, W, \"x\")\nOther = Make(MixinA)");
  const std::vector<ExternalGlobal> mixins = scan_globals(mixed.tree, 0, std::nullopt, false, false, {}).globals;
  ASSERT_EQ(mixins.size(), 2u);
  // Plain names are kept as mixins, and a class local is replaced by its class, so W becomes
  // Widget. The dotted Lib.Mix and the string "x" are left out.
  EXPECT_EQ(mixins[0].working().mixins, (std::vector<std::string>{"MixinA", "Widget"}));
  // The same kind of argument gives no mixin here, because the function called is Make and not
  // CreateFromMixins.
  EXPECT_TRUE(mixins[1].working().mixins.empty());

  // The declaration range is the statement's, except for `_G.X` whose name it points at.
  Lua ranges("Foo = 1\n_G.Bar = 2\n_G[\"Baz\"] = 3");
  const std::vector<ExternalGlobal> named = scan_globals(ranges.tree, 0, std::nullopt, false, false, {}).globals;
  ASSERT_EQ(named.size(), 3u);
  // Ends are exclusive: `Foo = 1` covers 0 to 7 and its name 0 to 3. The second statement starts
  // at 8, so Bar lies at 11 to 14, and both of its ranges start there instead of at the `_G`.
  EXPECT_EQ(named[0].decl_start, 0u);
  EXPECT_EQ(named[0].decl_end, 7u);
  EXPECT_EQ(named[0].name_start, 0u);
  EXPECT_EQ(named[0].name_end, 3u);
  EXPECT_EQ(named[1].decl_start, ranges.offset("Bar"));
  EXPECT_EQ(named[1].decl_end, ranges.offset("Bar") + 3);
  EXPECT_EQ(named[1].name_start, ranges.offset("Bar"));
  // The bracket is part of the search text because `_G` alone occurs twice in this source.
  EXPECT_EQ(named[2].name_start, ranges.offset("_G[")) << "the last Name token of the target is `_G`";

  const std::vector<ExternalGlobal> flavored =
      top_level_scan("IsEra = WOW_PROJECT_ID == WOW_PROJECT_CLASSIC\nPlain = x == y\n"
                     "---@flavor-narrows retail\nTagged = WOW_PROJECT_ID == WOW_PROJECT_CLASSIC");
  ASSERT_EQ(flavored.size(), 3u);
  // Comparing WOW_PROJECT_ID with a project constant gives the guard; the comparison of x and y
  // next to it gives an empty one.
  EXPECT_EQ(flavored[0].flavor_guard, core::FlavorSet::classic_era());
  EXPECT_TRUE(flavored[1].flavor_guard.empty());
  // The tag wins over the expression, which on its own would give classic era as in the first
  // record.
  EXPECT_EQ(flavored[2].flavor_guard, core::FlavorSet::retail());

  // A global record carries no visibility of its own, whatever its name.
  EXPECT_EQ(only_record(top_level_scan("_private = 1")).visibility, VISIBILITY_PUBLIC);
}

// A leading underscore makes a member protected, but just the last name counts, so
// Widget._sub.cache is public. The bracket form follows the same rule. The no_implicit_protected
// flag switches off the underscore rule alone; an explicit `---@private` holds with the flag on or
// off.
TEST(TopLevelPass, MemberVisibility) {
  struct Case {
    const char* source;
    bool no_implicit_protected;
    Visibility expected;
  };
  const Case cases[] = {
      {"Widget._cache = {}", false, VISIBILITY_PROTECTED},
      {"Widget._cache = {}", true, VISIBILITY_PUBLIC},
      {"Widget.cache = {}", false, VISIBILITY_PUBLIC},
      {"Widget._sub.cache = 1", false, VISIBILITY_PUBLIC},
      {"Widget[\"_x\"] = 1", false, VISIBILITY_PROTECTED},
      {"---@private\nWidget._cache = {}", false, VISIBILITY_PRIVATE},
      {"---@private\nWidget._cache = {}", true, VISIBILITY_PRIVATE},
      {"---@private\nWidget.cache = {}", true, VISIBILITY_PRIVATE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(only_record(top_level_scan(c.source, c.no_implicit_protected)).visibility, c.expected);
  }
}

// A type can come from the statement's tag or from the assigned local, and has_type_annotation is
// true just for a `---@type` on the statement itself. Unlike `MyFrame = f` for a global,
// `Addon.frame = f` with f from CreateFrame takes the type Frame and still keeps the label and the
// call offset. A local that has its type from a tag passes on the type without a label.
TEST(TopLevelPass, MemberTypesDocsAndSources) {
  struct Case {
    const char* source;
    const char* types;
    bool has_type_annotation;
    const char* value_source;  // "-" for none
    const char* init_call;     // text at which the offset points; "-" for none
  };
  const Case cases[] = {
      {"Addon.x = 1", "", false, "-", "-"},
      {"---@class Options\nAddon.opts = { size = 1 }", "Options", false, "-", "-"},
      {"---@type Options\nAddon.opts = { size = 1 }", "Options", true, "-", "-"},
      {"Addon.opts = {}", "", false, "-", "-"},
      {"local n = 5\nAddon.n = n", "number", false, "-", "-"},
      {"---@type Frame\nlocal f = make()\nAddon.f = f", "Frame", false, "-", "-"},
      {"Addon.lib = LibStub(\"X\")", "", false, "-", "LibStub"},
      {"---@type Lib\nAddon.lib = LibStub(\"X\")", "Lib", true, "-", "-"},
      {"local f = make()\nAddon.frame = f", "", false, "f", "make"},
      {"local f = make()\n---@type Frame\nAddon.frame = f", "Frame", true, "-", "-"},
      {"Addon.frame = f\nlocal f = make()", "", false, "-", "-"},
      {"local f = CreateFrame(\"Frame\")\nAddon.frame = f", "Frame", false, "f", "CreateFrame"},
      {"local W = Lib.NewClass(\"Widget\")\nAddon.w = W", "Widget", false, "W", "Lib.NewClass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    const std::vector<ExternalGlobal> globals = scan_globals(lua.tree, 0, std::nullopt, false, false, {}).globals;
    const ExternalGlobal& g = only_record(globals);
    EXPECT_EQ(types_text(g.rare().types), c.types);
    EXPECT_EQ(g.has_type_annotation, c.has_type_annotation);
    EXPECT_EQ(g.working().value_source_label.value_or("-"), c.value_source);
    if (std::string_view(c.init_call) == "-") {
      EXPECT_FALSE(g.working().init_call_offset);
    } else {
      // For a dotted callee the offset is where the whole path starts, so it points at `Lib` in
      // `Lib.NewClass`.
      EXPECT_EQ(g.working().init_call_offset, lua.offset(c.init_call));
    }
  }

  // A constructor's literal type is its declared type; the statement is the record's range.
  Lua table("--- Sizes of things.\nAddon.opts = { size = 1 }");
  const std::vector<ExternalGlobal> globals = scan_globals(table.tree, 0, std::nullopt, false, false, {}).globals;
  const ExternalGlobal& g = only_record(globals);
  // The table needs content for this: the case `Addon.opts = {}` above has no type at all.
  EXPECT_EQ(g.rare().types.size(), 1u);
  EXPECT_EQ(g.rare().doc.value_or("-"), "Sizes of things.");
  EXPECT_EQ(g.decl_start, table.offset("Addon"));
  EXPECT_EQ(g.name_start, table.offset("Addon"));
  // The source has no newline at its end, so the statement ends at the file size. The name range
  // of a member assignment covers the whole statement, not just the target, and the doc line above
  // stays outside both ranges.
  EXPECT_EQ(g.decl_end, table.tree.source().size());
  EXPECT_EQ(g.name_end, table.tree.source().size());
}

// The state the pass leaves for the phases after it.
struct PassState : Scanned {
  // The base builds the scan state first, then the pass runs on it, so a test can read the results
  // as soon as the object exists.
  explicit PassState(std::string_view text) : Scanned(text) { run_top_level_pass(state); }
};

TEST(TopLevelPass, FunctionsOfTableLocalsWaitForTheirTable) {
  PassState s("local T = {}\n---@param a number\nfunction T.f(a) end\nfunction T:g() end\nfunction T.sub.h() end\n"
              "function U.f() end\nlocal U = {}");
  // The function of U comes before `local U`, so it counts as a global's and is recorded at once
  // instead of being kept.
  EXPECT_EQ(top_records_text(s.state.globals), "U m(f)");
  ASSERT_EQ(s.state.table_local_members.size(), 1u);
  const std::vector<ExternalGlobal>& kept = s.state.table_local_members.at("T");
  // Members kept from function statements have an empty name, hence the leading space in each text
  // and the double space after a separator. They are kept under the local's name, and a later
  // `Addon.a.b = T` can then place them below its own path.
  EXPECT_EQ(top_records_text(kept), " m(f);  m(g);  m(sub.h)");
  // The text m(g) looks the same for `T.g` and `T:g`, so the colon is checked on the record.
  EXPECT_TRUE(kept[1].kind.as<global_kind::Method>()->is_method);
  ASSERT_EQ(kept[0].params.size(), 1u);
  EXPECT_EQ(kept[0].params[0].typ.to_text(), "number");
  EXPECT_EQ(kept[0].source_path, s.path);
  // Field values of a table local are its constructor's business, not members.
  PassState fields("local T = {}\nT.x = 1\nT.y = {}\nT.a.b = 2");
  EXPECT_TRUE(fields.state.globals.empty());
  EXPECT_TRUE(fields.state.table_local_members.empty());
}

TEST(TopLevelPass, MemberAssignmentsOfFileLocalsByTheirValues) {
  // A table local keeps assigned functions, a local function's name and a function behind
  // `and`/`or` as members, `_G.` prefix or not; names of other locals and other values give nothing.
  PassState table("local T = {}\nlocal function helper() end\nlocal other = 1\n"
                  "T.a = function() end\nT.b = helper\nT.c = other\nT.d = ready and function() end\n"
                  "T.e = 1\nT.f = { 1 }\nT.g = make()\n_G.T.h = function() end");
  // T is never assigned to a global in this source, so even the members that are kept do not reach
  // the global records.
  EXPECT_EQ(top_records_text(table.state.globals), "");
  // Asserted first because at() throws for a missing key.
  ASSERT_EQ(table.state.table_local_members.count("T"), 1u);
  // Unlike members from function statements, those from assignments carry the local's name T.
  EXPECT_EQ(top_records_text(table.state.table_local_members.at("T")), "T m(a); T m(b); T m(d); T m(h)");

  // A plain local gives nothing, a local of a known type (a created frame) functions and fields
  // alike; what a root's name alone cannot tell is still followed: an alias of a path, a copy of
  // a global, a `_G.` prefix, a local declared after the statement.
  expect_records({
      {"local x = 1\nx.a = function() end\nx.b = 2", ""},
      {"local Frame = CreateFrame(\"Frame\")\nFrame.y = function() end\nFrame.z = 1", "Frame m(y); Frame field(z=N:1)"},
      {"local G = SomeGlobal\nG.x = 1\nG.f = function() end", "SomeGlobal member(x); SomeGlobal member(f)"},
      {"local _, NS = ...\nlocal M = NS.Sub\nM.f = function() end", "__addon_ns__ m(Sub.f)"},
      {"local T = {}\n_G.T.x = 1", ""},
      {"T.x = 1\nlocal T = {}", "T field(x=N:1)"},
  });
}

// Just the direct members of the namespace are collected, written with a dot or a string key.
// `NS.Sub.x = 1` adds neither Sub nor x, and assignments to another global or to a table local add
// nothing.
TEST(TopLevelPass, NamespaceMemberNames) {
  PassState s("local _, NS = ...\nNS.L = {}\nNS.Sub.x = 1\nNS[\"v\"] = 1\nOther.w = 1\nlocal T = {}\nT.t = 1");
  // Copied to a vector and sorted, so the comparison does not depend on the container's order.
  std::vector<std::string> names(s.state.namespace_member_names.begin(), s.state.namespace_member_names.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"L", "v"}));
}

TEST(TopLevelPass, ConstructedClassLocalsLabelTheirStatement) {
  // The member walk's label is the statement's own and is cleared before the next one.
  PassState last("local obj = Lib.NewClass(\"Widget\")\nobj.x = 1");
  // The labelled assignment has to be the last statement here, since the next one would clear the
  // label before the test could see it.
  EXPECT_EQ(last.state.member_walk.owner_label.value_or("-"), "obj");
  EXPECT_FALSE(last.state.pending_owner_label);
  PassState next("local obj = Lib.NewClass(\"Widget\")\nobj.x = 1\nNext = 1");
  EXPECT_FALSE(next.state.member_walk.owner_label);
  PassState function("local obj = Lib.NewClass(\"Widget\")\nfunction obj.f() end");
  EXPECT_FALSE(function.state.member_walk.owner_label) << "function statements label only their records";

  const std::vector<ExternalGlobal> globals = top_level_scan(
      "local obj = Lib.NewClass(\"Widget\")\nfunction obj.f() end\nobj.x = 1\nNext = 1\nfunction obj:g() end");
  // This must stop the test on a mismatch: the loop below indexes labels by record, and the array
  // has exactly the four entries expected here.
  ASSERT_EQ(top_records_text(globals), "Widget m(f); Widget field(x=N:1); Next value(N:1); Widget m(g)");
  const char* labels[] = {"obj", "obj", "-", "obj"};
  for (std::size_t i = 0; i < globals.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(globals[i].working().owner_label.value_or("-"), labels[i]);
    // The constructor name is the last part of `Lib.NewClass`, and it is set on the same records
    // as the label. Record 2 is Next, which has neither.
    EXPECT_EQ(globals[i].working().constructor_name.value_or("-"), i == 2 ? "-" : "NewClass");
  }
}

// Incomplete statements of a file with syntax errors: no stop, and what is recorded lies inside the file.
TEST(TopLevelPass, BrokenStatements) {
  // Each source lacks or garbles a piece that the pass would read, such as a name after a dot, a
  // target, or the end of a table. No particular records are expected from them.
  for (const char* source : {"function () end", "x. = 1", "= 1", "local = {}", "function a.() end", "a.b =",
                             "_G. = 1", "function a:b:c() end", "a.b, = 1", "local W = {\n---@class W",
                             "---@class W\nlocal W = {", "T.x = function(", "function _G.() end", "_G[] = 1",
                             "local _, NS = ...\nNS. = {", "(). = 1", "a[\"\"] = 1"}) {
    SCOPED_TRACE(source);
    Lua lua(source);
    // Running the scan through the guard gives a result that can be tested, so a failure is
    // reported with its message and, from the trace, its source.
    auto result = platform::run_guarded("top-level pass", [&] {
      return scan_globals(lua.tree, 0, std::nullopt, false, false, {}).globals;
    });
    // The records are read through *result below, so the test must not go on without a good
    // result.
    ASSERT_TRUE(result.ok()) << result.failure().message;
    const auto size = static_cast<syntax::TextSize>(lua.tree.source().size());
    for (const ExternalGlobal& g : *result) {
      // Equal ends are allowed, so an empty range passes; one that is reversed or runs past the
      // end of the source does not.
      EXPECT_LE(g.decl_start, g.decl_end);
      EXPECT_LE(g.decl_end, size);
      EXPECT_LE(g.name_start, g.name_end);
      EXPECT_LE(g.name_end, size);
    }
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
