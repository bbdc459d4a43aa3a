// The nested declaration walk: functions on function-body locals, namespace functions nested in
// bodies, globals and fields assigned in nested code and by several targets, `self` receivers,
// value sources, and methods on class-typed locals inside bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/value_kind_text.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::dotted;
using testing::kind_text;
using testing::Scanned;

// "method cache#1.get", "method Foo:util.parse", "field W.frame=call(CreateFrame|Frame|Frame|)",
// "member Config.value", "value Count=?", "table DB{a=N:1}".
std::string nested_record_text(const ExternalGlobal& g) {
  return std::visit(
      [&](const auto& k) -> std::string {
        using K = std::decay_t<decltype(k)>;
        auto owner = [&](const std::vector<std::string>& path) {
          return g.name + (path.empty() ? "" : "." + dotted(path));
        };
        if constexpr (std::is_same_v<K, global_kind::Method>) {
          return "method " + owner(k.owner_path) + (k.is_method ? ":" : ".") + k.name;
        } else if constexpr (std::is_same_v<K, global_kind::Field>) {
          return "field " + owner(k.owner_path) + "." + k.name + "=" + kind_text(k.value);
        } else if constexpr (std::is_same_v<K, global_kind::Member>) {
          return "member " + owner(k.owner_path) + "." + k.name;
        } else if constexpr (std::is_same_v<K, global_kind::Value>) {
          return "value " + g.name + "=" + kind_text(k.value);
        } else if constexpr (std::is_same_v<K, global_kind::Table>) {
          return "table " + g.name + testing::fields_text(g.working().table_fields);
        } else {
          return "other " + g.name;
        }
      },
      g.kind.variant());
}

// The file runs through every phase up to the nested walk; what the walk appends is kept.
struct NestedWalked {
  explicit NestedWalked(std::string_view text) : scanned(text, {}, false) { run(); }
  // With registrations of table locals under globals, as the top-level pass leaves them.
  NestedWalked(std::string_view text, const std::vector<std::pair<std::string, MemberAlias>>& aliases)
      : scanned(text, {}, false) {
    run_top_level_pass(scanned.state);
    copy_table_local_members(scanned.state);
    for (const auto& [table, alias] : aliases) scanned.state.member_walk.member_walk_aliases[table].push_back(alias);
    build_function_body_locals(scanned.state);
    walk();
  }

  void run() {
    run_top_level_pass(scanned.state);
    copy_table_local_members(scanned.state);
    build_function_body_locals(scanned.state);
    walk();
  }
  void walk() {
    const std::size_t before = scanned.state.globals.size();
    run_nested_walk(scanned.state);
    records.assign(scanned.state.globals.begin() + static_cast<std::ptrdiff_t>(before), scanned.state.globals.end());
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const ExternalGlobal& g : records) out.push_back(nested_record_text(g));
    return out;
  }
  const ExternalGlobal& only() const {
    EXPECT_EQ(records.size(), 1u);
    return records.front();
  }
  syntax::TextSize offset(std::string_view needle) const { return scanned.offset(needle); }

  Scanned scanned;
  std::vector<ExternalGlobal> records;
};

struct NestedCase {
  const char* source;
  std::vector<std::string> expected;
};

void expect_nested_cases(const std::vector<NestedCase>& cases) {
  for (const NestedCase& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(NestedWalked(c.source).texts(), c.expected);
  }
}

TEST(NestedWalk, FunctionsOnFunctionBodyLocals) {
  expect_nested_cases({
      {"local function setup()\n local cache = NewCache()\n function cache.get() end\n function cache:put(v) end\n"
       " function cache.sub.deep() end\nend",
       {"method cache#1.get", "method cache#1:put", "method cache#1.sub.deep"}},
      // Reassigned anywhere in its scope: no longer the call's value.
      {"local function setup()\n local cache = NewCache()\n function cache.get() end\n cache = other\nend", {}},
      // A file-level local is no function-body local.
      {"local cache = NewCache()\nfunction cache.get() end\nlocal function f() function cache.put() end end", {}},
      // Ordinals count the call locals of one name over the file.
      {"function A() local f = New() function f.x() end end\nfunction B() local f = New() function f.y() end end",
       {"method f#1.x", "method f#2.y"}},
      // A parameter shadows; a table-valued local is no call local.
      {"function A(f) function f.x() end end\nfunction B() local t = {} function t.x() end end", {}},
      // Functions inside file-level expressions: call arguments, table constructors, operators.
      {"run(function() local c = New() function c.x() end end)\n"
       "local t = { f = function() local d = New() function d:y() end end }\n"
       "local ok = a and (function() local e = New() function e.z() end end)()",
       {"method c#1.x", "method d#1:y", "method e#1.z"}},
      // Fields set on a call local and a call local as the value, inside a function expression
      // at file level, and the same names at file level, where they are globals.
      {"run(function() local c = New() c.n = 1 X.v = c end)\nc.m = 2\nX.w = c", {"field c#1.n=?", "member X.v"}},
  });

  NestedWalked w("local function setup()\n  local cache = NewCache()\n  ---@param k string\n  function cache:get(k) end\nend");
  const ExternalGlobal& g = w.only();
  EXPECT_EQ(g.working().owner_label, "cache#1");
  ASSERT_EQ(g.params.size(), 1u);
  EXPECT_EQ(g.params[0].name, "k");
  EXPECT_EQ(g.decl_start, w.offset("function cache:get"));
  EXPECT_EQ(g.source_path, std::filesystem::path("addon/file.lua"));
}

TEST(NestedWalk, NamespaceFunctionsNestedInBodies) {
  const std::string ns = "local _, NS = ...\n";
  expect_nested_cases({
      {(ns + "local function init()\n function NS.Refresh() end\n function NS.ui.Draw() end\nend").c_str(),
       {"field __addon_ns__.Refresh=F", "field __addon_ns__.ui.Draw=F"}},
      {(ns + "function NS.Refresh() end").c_str(), {}},
      {(ns + "local function init() local function tick() end end").c_str(), {}},
      {"local function init() function NS.Refresh() end end", {}},  // no namespace variable
      // A path alias of the namespace declared before the definition is expanded; after, not.
      {(ns + "local db = NS.db\nlocal function init() function db.Reset() end end").c_str(),
       {"field __addon_ns__.db.Reset=F"}},
      {(ns + "local function init() function db.Reset() end end\nlocal db = NS.db").c_str(), {}},
  });

  NestedWalked w(ns + "local function init()\n  function NS.sub.Refresh() end\nend");
  const ExternalGlobal& g = w.only();
  EXPECT_TRUE(g.in_function_body);
  EXPECT_FALSE(g.working().owner_label);
  EXPECT_EQ(g.decl_start, w.offset("function NS.sub"));
  EXPECT_EQ(g.decl_end, w.offset("\nend"));
  EXPECT_EQ(g.name_start, w.offset("Refresh"));
  EXPECT_EQ(g.name_end, w.offset("Refresh") + 7);
}

TEST(NestedWalk, GlobalsAssignedInNestedCode) {
  expect_nested_cases({
      {"function init() Count = 0 end", {"value Count=?"}},
      {"Count = 0", {}},  // one target at file level belongs to the statement loops
      {"function init() Count = 0 end\nfunction other() local Count end", {}},
      {"function init(Count) Count = 0 end", {}},
      {"function init() _G.Count = 0 end\nfunction other() local Count end", {"value Count=?"}},
      // With a file-level `local _G` the path keeps its `_G`, a local name the walk passes over.
      {"local _G = {}\nfunction init() _G.Count = 0 end", {}},
      {"function init() DB = DB or { a = 1 } end", {"table DB{a=N:1}"}},
      {"function init() DB = { 1, 2 } end", {"table DB{}"}},
      {"function init() DB = { 1, x = 2 } end", {"table DB{x=N:2, [any]=?}"}},
      {"function init() DB = { x = nil } end", {"table DB{x=?}"}},
      {"A, B = {}, 5", {"table A{}", "value B=?"}},
      {"A, B = {}", {"table A{}", "value B=?"}},
      {"x, y = f()", {"value x=?", "value y=?"}},
      {"function init() t[k] = 1; f().x = 1; (t).y = 1; f().x.y = 1; t[\"k\"] = 1 end", {"member t.k"}},
  });

  NestedWalked inside("function init() Count = 0 end");
  const ExternalGlobal& g = inside.only();
  EXPECT_EQ(g.decl_start, inside.offset("Count"));
  EXPECT_EQ(g.decl_end, inside.offset(" end"));
  EXPECT_EQ(g.name_start, inside.offset("Count"));
  EXPECT_EQ(g.name_end, inside.offset("Count") + 5);
  EXPECT_FALSE(g.in_function_body);

  NestedWalked through_g("function init() _G.Count = 0 end");
  const ExternalGlobal& h = through_g.only();
  EXPECT_EQ(h.decl_start, through_g.offset("Count"));
  EXPECT_EQ(h.decl_end, through_g.offset("Count") + 5);
}

TEST(NestedWalk, MultiTargetAssignmentsAtFileLevel) {
  const std::string ns = "local _, NS = ...\n";
  expect_nested_cases({
      {"Config.a, Config.b = 1, 2", {"member Config.a", "member Config.b"}},
      {(ns + "NS.a, Other = f, {}").c_str(), {"field __addon_ns__.a=inj", "table Other{}"}},
      {"local x, y = 1, 2\nx, y = 3, 4", {}},
      {"_G.A, _G.B = {}, 1", {"table A{}", "value B=?"}},
  });
  NestedWalked w("Config.a, Config.b = 1, 2\n_G.A, B = 1, 2");
  ASSERT_EQ(w.records.size(), 4u);
  EXPECT_FALSE(w.records[0].in_function_body);
  EXPECT_EQ(w.records[0].decl_start, 0u);
  EXPECT_EQ(w.records[0].name_start, w.offset("a,"));
  // `_G.A` is declared at its name, `B` over the whole statement.
  EXPECT_EQ(w.records[2].decl_start, w.offset("A,"));
  EXPECT_EQ(w.records[3].decl_start, w.offset("_G.A"));
}

TEST(NestedWalk, OwnersOfNestedFields) {
  const std::string ns = "local _, NS = ...\n";
  expect_nested_cases({
      {"function init() Config.value = 1 end", {"member Config.value"}},
      {"function init() Config.a.b = 1 end", {"member Config.a.b"}},
      {"function init(param) param.x = 1 end", {}},
      {"function init() t[k].x = 1 end", {}},
      {"function init() t.x = 1 end\nlocal t = {}", {}},
      {"function init() _G.Config.value = 1 end", {"member Config.value"}},
      {(ns + "function init() NS.db.profile = v end").c_str(), {"field __addon_ns__.db.profile=inj"}},
      // Class-holding and typed locals own their fields.
      {"---@class Widget\nlocal W = {}\nfunction init() W.count = 0 end", {"field Widget.count=?"}},
      {"---@type Frame\nlocal f = g()\nfunction init() f.title = 1 end", {"field Frame.title=?"}},
      // A local copy of a global declared before the statement; after it, the local name.
      {"local C = Config\nfunction init() C.value = 1 end", {"member Config.value"}},
      {"function init() C.value = 1 end\nlocal C = Config", {}},
      // A global the file assigns a table: fields with a source, members otherwise.
      {"Config = {}\nfunction init() Config.value = CreateFrame(\"Frame\") Config.other = 1 end",
       {"field Config.value=call(CreateFrame|Frame|Frame|)", "member Config.other"}},
      {"_G.Config = {}\nfunction init() Config.value = f() end", {"field Config.value=call(f|-||)"}},
      // Only a table that is the value, also as the right operand of `and`/`or`, makes one;
      // not one inside a call, a function or another table of the value.
      {"Config = c or {}\nfunction init() Config.value = f() end", {"field Config.value=call(f|-||)"}},
      {"Config = (c and {}) or nil\nfunction init() Config.value = f() end", {"member Config.value"}},
      {"A, Config = 1, {}\nfunction init() Config.value = f() end",
       {"value A=?", "table Config{}", "field Config.value=call(f|-||)"}},
      {"Config = f({})\nfunction init() Config.value = f() end", {"member Config.value"}},
      {"Config = { sub = {} }\nfunction init() Config.value = f() end", {"field Config.value=call(f|-||)"}},
      {"X = { Config = {} }\nfunction init() Config.value = f() end", {"member Config.value"}},
      {"Config = g(function() local t = {} Other = {} end)\nfunction init() Config.value = f() Other.v = f() end",
       {"table Other{}", "member Config.value", "field Other.v=call(f|-||)"}},
      {"if c then Config = {} end\nfunction init() Config.value = f() end", {"field Config.value=call(f|-||)"}},
      // A call local of the body owns its fields under its binding key.
      {"function init() local f = CreateFrame(\"Frame\") f.title = \"x\" end", {"field f#1.title=?"}},
      // A file local named `self` that holds a class owns `self.` paths, in a method too.
      {"---@class Widget\nlocal self = {}\nfunction M:a() self.count = 0 end", {"field Widget.count=?"}},
      {"---@type Frame\nlocal self = g()\nfunction M:a() self.count = 0 end", {"field Frame.count=?"}},
  });
}

TEST(NestedWalk, SelfReceivers) {
  expect_nested_cases({
      // No method around: nothing; the walk passes unnamed and non-method definitions.
      {"local function f() self.x = 1 end", {}},
      {"function M:a() local function g() self.x = 1 end end", {"field M.x=?"}},
      {"function M:a() run(function() self.x = 1 end) end", {"field M.x=?"}},
      {"function M.a() self.x = 1 end", {}},
      // A method's receiver ends with its body: a later plain function has none.
      {"function M:a() self.x = 1 end\nfunction g() self.y = 1 end", {"field M.x=?"}},
      // The innermost method decides.
      {"function A:a() function B:b() self.x = 1 end self.y = 1 end", {"field B.x=?", "field A.y=?"}},
      // The namespace table; class-holding and typed receivers are left to the method scans.
      {"local _, NS = ...\nfunction NS:Init() self.x = 1 end", {"field __addon_ns__.x=?"}},
      {"---@class W\nlocal W = {}\nfunction W:Init() self.x = 1 end", {}},
      {"---@type T\nlocal W = g()\nfunction W:Init() self.x = 1 end", {}},
      // `function K:m()`: a local copy of a global, else a global, else a local's publications.
      {"local W = SomeGlobal\nfunction W:Init() self.x = 1 end", {"member SomeGlobal.x"}},
      {"function W:Init() self.x = 1 end\nlocal W = SomeGlobal", {}},
      {"function Widget:Init() self.count = 0 self.a.b = 1 end", {"field Widget.count=?", "field Widget.a.b=?"}},
      {"local Widget = {}\nfunction Widget:Init() self.count = 0 end", {}},
      // `function A.K:m()`: K's annotated class, unless K is a local name.
      {"---@class Btn\nX.B = {}\nfunction X.B:m() self.x = 1 end", {"field Btn.x=?"}},
      {"X.B = {}\nfunction X.B:m() self.x = 1 end", {}},
      {"---@class Btn\nX.B = {}\nfunction X.B:m() self.x = 1 end\nlocal function f(B) end", {}},
      // A path alias named `self` rewrites the path before any receiver is asked.
      {"local _, NS = ...\n---@class W\nlocal W = {}\nlocal self = NS.Sub\nfunction W:Init() self.x = 1 end",
       {"field __addon_ns__.Sub.x=?"}},
      // Each method's receiver decides for its own body, around and inside another method.
      {"---@class A\nlocal A = {}\nfunction A:a() self.p = 1 function B:b() self.x = 1 end self.y = 1 end",
       {"field B.x=?"}},
      {"---@class B\nlocal B = {}\nfunction A:a() self.p = 1 function B:b() self.x = 1 end self.y = 1 end",
       {"field A.p=?", "field A.y=?", "method B:b"}},
      // A call local of a body named `self` owns the paths it roots, even where the receiver's
      // rule would turn them away; another method's `self` stays its receiver.
      {"---@class W\nlocal W = {}\nfunction W:Init() local self = g() self.x = 1 end", {"field self#1.x=?"}},
      {"---@class W\nlocal W = {}\nfunction W:Init() self.x = 1 end\nfunction W:Make() local self = g() self.y = 1 end",
       {"field self#1.y=?"}},
      {"function M:Init() self.x = 1 end\nfunction M:Make() local self = g() self.y = 1 end",
       {"field M.x=?", "field self#1.y=?"}},
  });
}

TEST(NestedWalk, SelfFieldsOfPublishedLocals) {
  const char* source = "local Widget = {}\nfunction Widget:Init() self.count = 0 self[k] = 1 end";
  NestedWalked registered(source, {{"Widget", MemberAlias{"Addon", {"Widget"}, std::nullopt}},
                             {"Widget", MemberAlias{"Other", {}, std::nullopt}}});
  EXPECT_EQ(registered.texts(), (std::vector<std::string>{"member Addon.Widget.count", "member Other.count"}));
  EXPECT_TRUE(registered.records[0].in_function_body);
  EXPECT_EQ(registered.records[0].name_start, registered.offset("count"));

  NestedWalked other(source, {{"Frame", MemberAlias{"Addon", {"Frame"}, std::nullopt}}});
  EXPECT_TRUE(other.records.empty());
}

TEST(NestedWalk, FieldKinds) {
  const std::string ns = "local _, NS = ...\n";
  expect_nested_cases({
      {"function W:Init() self.x, self.y = 1, 2 end", {"field W.x=?", "field W.y=?"}},
      {"function W:Init() self.handler = function() end self.count = 0 end", {"field W.handler=F", "field W.count=?"}},
      {"function W:Init() self.target = other end", {"field W.target=?"}},
      // A call through a parameter has no recognised kind: no source.
      {"function W:Init(make) self.frame = make() end", {"field W.frame=?"}},
      // Read from a variable that no constructor of the file names at the path: injected.
      {(ns + "function init() NS.opts.mode = other end").c_str(), {"field __addon_ns__.opts.mode=inj"}},
      {(ns + "function init() NS.opts.mode = other end\nNS.opts = { mode = 1 }").c_str(),
       {"field __addon_ns__.opts.mode=?"}},
      {(ns + "function init() NS.opts.mode = other end\nfunction f() _G.NS.opts = { mode = 1 } end").c_str(),
       {"field __addon_ns__.opts.mode=?", "field __addon_ns__.opts=?"}},
      {(ns + "local o = NS.opts\nfunction init() o.mode = other end\nNS.opts = { mode = 1 }").c_str(),
       {"field __addon_ns__.opts.mode=?"}},
      {(ns + "function init() NS.opts.mode = other end\nNS.opts = { [\"mode\"] = 1 }").c_str(),
       {"field __addon_ns__.opts.mode=inj"}},
      // Several values: the one at the target's position, as written.
      {(ns + "function init() NS.a, NS.b = 1, other end").c_str(),
       {"field __addon_ns__.a=?", "field __addon_ns__.b=inj"}},
      {(ns + "function init() NS.a, NS.b = f() end").c_str(), {"field __addon_ns__.a=?", "field __addon_ns__.b=?"}},
  });
}

TEST(NestedWalk, ValueSources) {
  // A call local of an enclosing function.
  {
    NestedWalked w("function W:Init()\n  local f = CreateFrame(\"Frame\")\n  f.title = \"x\"\n  self.frame = f\nend");
    EXPECT_EQ(w.texts(), (std::vector<std::string>{"field f#1.title=?", "field W.frame=call(CreateFrame|Frame|Frame|)"}));
    ASSERT_EQ(w.records.size(), 2u);
    EXPECT_EQ(w.records[0].working().owner_label, "f#1");
    const ExternalGlobal& frame = w.records[1];
    EXPECT_EQ(frame.working().value_source_label, "f#1");
    EXPECT_EQ(frame.working().init_call_offset, w.offset("CreateFrame"));
    EXPECT_FALSE(frame.working().owner_label);
    EXPECT_TRUE(frame.rare().types.empty());
  }
  // A direct call, with and without a type line above.
  {
    NestedWalked w("function W:Init()\n  self.frame = CreateFrame(\"Frame\")\nend");
    EXPECT_EQ(w.only().working().init_call_offset, w.offset("CreateFrame"));
    EXPECT_FALSE(w.only().working().value_source_label);
    NestedWalked typed("function W:Init()\n  ---@type Button\n  self.frame = CreateFrame(\"Frame\")\nend");
    const ExternalGlobal& g = typed.only();
    EXPECT_EQ(nested_record_text(g), "field W.frame=call(CreateFrame|Frame|Frame|)");
    ASSERT_EQ(g.rare().types.size(), 1u);
    EXPECT_EQ(g.rare().types[0].to_text(), "Button");
    EXPECT_FALSE(g.working().init_call_offset);
    NestedWalked typed_unknown("function W:Init()\n  ---@type Button\n  self.frame = other\nend");
    EXPECT_TRUE(typed_unknown.only().rare().types.empty());
    // A class line makes a source of a call whose kind is unknown.
    NestedWalked classed("function W:Init(make)\n  ---@class Panel\n  self.panel = make()\nend");
    const ExternalGlobal& p = classed.only();
    EXPECT_EQ(nested_record_text(p), "field W.panel=?");
    ASSERT_EQ(p.rare().types.size(), 1u);
    EXPECT_EQ(p.rare().types[0].to_text(), "Panel");
    EXPECT_FALSE(p.working().init_call_offset);
  }
  // A file-level local set from a call, declared before the statement.
  {
    const char* source = "local _, NS = ...\nlocal mainFrame = CreateFrame(\"Frame\")\nfunction init() NS.frame = mainFrame end";
    NestedWalked w(source);
    const ExternalGlobal& g = w.only();
    EXPECT_EQ(nested_record_text(g), "field __addon_ns__.frame=call(CreateFrame|Frame|Frame|)");
    EXPECT_EQ(g.working().value_source_label, "mainFrame");
    EXPECT_EQ(g.working().init_call_offset, w.offset("CreateFrame"));
    NestedWalked after("local _, NS = ...\nfunction init() NS.frame = mainFrame end\nlocal mainFrame = CreateFrame(\"Frame\")");
    EXPECT_EQ(nested_record_text(after.only()), "field __addon_ns__.frame=inj");
    EXPECT_FALSE(after.only().working().value_source_label);
  }
  // A declared type of the file local replaces the label, unless the local holds a constructed
  // class; a `---@type` local is no call-initialised local at all.
  {
    NestedWalked returns("local _, NS = ...\n---@return Frame\nfunction Lib.MakeFrame() end\nlocal main = Lib.MakeFrame()\n"
                   "function init() NS.frame = main end");
    const ExternalGlobal& g = returns.only();
    ASSERT_EQ(g.rare().types.size(), 1u);
    EXPECT_EQ(g.rare().types[0].to_text(), "Frame");
    EXPECT_FALSE(g.working().value_source_label);
    EXPECT_FALSE(g.working().init_call_offset);
    NestedWalked constructed("local _, NS = ...\nlocal obj = NewClass(\"Widget\")\n"
                       "function init() NS.w = obj end");
    const ExternalGlobal& h = constructed.only();
    ASSERT_EQ(h.rare().types.size(), 1u);
    EXPECT_EQ(h.rare().types[0].to_text(), "Widget");
    EXPECT_EQ(h.working().value_source_label, "obj");
    EXPECT_EQ(h.working().init_call_offset, constructed.offset("NewClass"));
    NestedWalked typed("local _, NS = ...\n---@type Frame\nlocal main = CreateFrame()\nfunction init() NS.frame = main end");
    EXPECT_EQ(nested_record_text(typed.only()), "field __addon_ns__.frame=inj");
  }
  // Function-body locals that are not bound once to a call give no source.
  {
    NestedWalked w("local _, NS = ...\nfunction init() local f = CreateFrame() f = nil NS.frame = f end\n"
             "function other(p) NS.p = p end");
    EXPECT_EQ(w.texts(), (std::vector<std::string>{"field __addon_ns__.frame=inj", "field __addon_ns__.p=inj"}));
    EXPECT_FALSE(w.records[0].working().value_source_label);
  }
}

TEST(NestedWalk, ConstructedClassLocalsLabelTheirFields) {
  NestedWalked w("local obj = NewClass(\"Widget\")\nfunction init() obj.x = 1 end");
  ASSERT_EQ(w.texts(), std::vector<std::string>{"field Widget.x=?"});
  EXPECT_EQ(w.records[0].working().owner_label, "obj");
  EXPECT_TRUE(w.records[0].in_function_body);
}

TEST(TypedLocalMembers, MethodsOnClassTypedLocalsInBodies) {
  const std::string obj = "---@class Foo\nlocal obj = {}\n";
  expect_nested_cases({
      {(obj + "function init() function obj:Refresh() end end").c_str(), {"method Foo:Refresh"}},
      {(obj + "function init() function obj.util.parse() end end").c_str(), {"method Foo.util.parse"}},
      {(obj + "function obj:Refresh() end").c_str(), {}},
      {(obj + "function init(obj) function obj:Refresh() end end").c_str(), {}},
      {(obj + "function init() function obj:Refresh() end local obj = {} end").c_str(), {}},
      {(obj + "function init() local function obj() end function obj.x() end end").c_str(), {}},
      {"function init()\n ---@class Bar\n local w = {}\n function w:Draw() end\nend", {"method Bar:Draw"}},
      {(obj + "function init() if a then for i = 1, 2 do do function obj.a() end end end end end").c_str(),
       {"method Foo.a"}},
      {(obj + "function init() local f = function() function obj.a() end end end").c_str(), {}},
      // A sibling's parameter or local hides nothing elsewhere; an inner level sees the outer map.
      {(obj + "function a(obj) end\nfunction b() local obj = 1 end\nfunction c() function obj.c() end end").c_str(),
       {"method Foo.c"}},
      {(obj + "function a() function b() function obj.deep() end end end").c_str(), {"method Foo.deep"}},
      // A body without a comment passes its levels' classes on: one declared a level above, and
      // one of the file's names behind bodies whose own definitions start at other names.
      {"function init()\n ---@class Bar\n local w = {}\n function a() function b() function w.deep() end end end\nend",
       {"method Bar.deep"}},
      {(obj + "function a() function x.y() function obj.deep() end end end").c_str(), {"method Foo.deep"}},
      {(obj + "function a() function b() end\n local obj = {}\n function c() function obj.d() end end end").c_str(), {}},
      // A record comes before those found in its body.
      {(obj + "function init() function obj.a() function obj.b() end end function obj.c() end end").c_str(),
       {"method Foo.a", "method Foo.b", "method Foo.c"}},
  });
}

TEST(NestedWalk, ThroughTheWholeScan) {
  testing::Lua lua("local _, NS = ...\nlocal function init()\n  function NS.Refresh() end\n  Count = 0\nend");
  const GlobalScanResult r = scan_globals(lua.tree, 0, std::nullopt, false, false, {});
  std::vector<std::string> texts;
  for (const ExternalGlobal& g : r.globals) texts.push_back(nested_record_text(g));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "field __addon_ns__.Refresh=F"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "value Count=?"), texts.end());
}

}  // namespace
}  // namespace orvane::engine::annotations
