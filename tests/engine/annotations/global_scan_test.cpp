// The global scan's entry and final assembly, globals created by creator calls, member records
// of dotted paths, and the patterns of globals written under computed names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/value_kind_text.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::dotted;
using testing::kind_text;
using testing::Lua;

// The scanned record named `name`: a test failure and null when there is none.
const ExternalGlobal* record_named(const GlobalScanResult& r, std::string_view name) {
  for (const ExternalGlobal& g : r.globals) {
    if (g.name == name) return &g;
  }
  ADD_FAILURE() << "no record " << name;
  return nullptr;
}

// Two records and whether the scan lets them hold one block between them.
struct SharingCase {
  const char* a;
  const char* b;
  bool shared;
};

GlobalScanResult scan_globals_of(const Lua& lua, const GlobalCreators& creators = {}) {
  return scan_globals(lua.tree, 0, std::filesystem::path("a.lua"), false, false, creators);
}

// The passes open a record's boxes while assigning blank facts; the scan hands back only
// boxes that hold something, since a file's records are kept for as long as it is open.
TEST(GlobalScan, RecordsKeepTheirRareBoxesOnlyWhenSet) {
  struct Case {
    const char* source;
    bool boxed;    // documentation and literal facts
    bool working;  // the scan's working facts
  };
  const Case cases[] = {
      {"Count = 1", true, false},  // the literal text of the number
      {"Empty = {}", false, false},
      {"Filled = { a = 1 }", false, true},  // the table's fields
      {"function Run(a) end", false, false},
      {"Lib = {}\nfunction Lib.Go() end", false, false},
      {"---@return number\nfunction Size() end", true, false},
      {"---Some text.\nfunction Documented() end", true, false},
      {"---@param self Lib\nfunction Lib:Go() end", false, true},  // the self parameter
      {"Name = \"text\"", true, false},
      {"---@secret-guard value accessible\nfunction Check(value) end", true, false},  // the secret facts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    const GlobalScanResult r = scan_globals_of(lua);
    ASSERT_FALSE(r.globals.empty());
    for (const ExternalGlobal& g : r.globals) {
      EXPECT_EQ(g.rare_box.allocated(), c.boxed) << g.name;
      if (g.rare_box.allocated()) {
        EXPECT_NE(g.rare(), RareGlobalFacts{}) << g.name;
      }
      EXPECT_EQ(g.working_box.allocated(), c.working) << g.name;
      if (g.working_box.allocated()) {
        EXPECT_NE(g.working(), WorkingGlobalFacts{}) << g.name;
      }
    }
  }
}

// A file's records stay in memory while it is open: the list comes back without room to grow,
// whether the file yields more records than it has definitions and assignments, or fewer.
TEST(GlobalScan, RecordListHoldsNoSpareRoom) {
  struct Case {
    const char* source;
    std::size_t records;
  };
  const Case cases[] = {
      {"", 0},
      {"local T = {}\nfunction T.f() end\nfunction T.g() end\nA = T\nB = T\nC = T", 9},  // members under each
      {"CreateFrame(\"Frame\", \"Named\")\nCreateFrame(\"Frame\", \"Other\")", 2},  // no definition at all
      {"local x\nlocal function f() x = 1 end\nx = 2\nfunction G() end", 1},  // local writes give none
  };
  GlobalCreators creators;
  creators.emplace("CreateFrame", 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    const GlobalScanResult r = scan_globals_of(lua, creators);
    EXPECT_EQ(r.globals.size(), c.records);
    EXPECT_EQ(r.globals.capacity(), r.globals.size());
  }
}

// Functions of one file with equal parameter lists hold one block between them; a list that
// differs in a type, a flag, a description or a name keeps its own, and so do lists whose types
// differ only inside a generic (their digests meet, their values do not).
TEST(GlobalScan, EqualParameterListsShareOneBlock) {
  std::string source =
      "---@param key string\nfunction GetA(key) end\n"
      "---@param key string\nfunction GetB(key) end\n"
      "---@param key number\nfunction GetNumber(key) end\n"
      "---@param key? string\nfunction GetOptional(key) end\n"
      "---@param key string the key\nfunction GetDescribed(key) end\n"
      "---@param name string\nfunction GetName(name) end\n"
      "function PlainA(a, b) end\nfunction PlainB(a, b) end\nfunction PlainOne(a) end\n";
  for (int i = 1; i <= 6; ++i) {
    source += "---@param t table<string, T" + std::to_string(i) + ">\nfunction Generic" + std::to_string(i) + "(t) end\n";
  }
  source += "---@param t table<string, T1>\nfunction GenericAgain(t) end\n";
  Lua lua(source);
  const GlobalScanResult r = scan_globals_of(lua);
  const auto params = [&](std::string_view name) -> const core::SharedList<ParamInfo>& {
    static const core::SharedList<ParamInfo> kNone;
    const ExternalGlobal* g = record_named(r, name);
    return g ? g->params : kNone;
  };
  const SharingCase cases[] = {
      {"GetA", "GetB", true},          {"PlainA", "PlainB", true},          {"Generic1", "GenericAgain", true},
      {"GetA", "GetNumber", false},    {"GetA", "GetOptional", false},      {"GetA", "GetDescribed", false},
      {"GetA", "GetName", false},      {"PlainA", "PlainOne", false},       {"GetA", "PlainOne", false},
      {"Generic1", "Generic2", false}, {"Generic5", "Generic6", false},
  };
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const core::SharedList<ParamInfo>& a = params(c.a);
    const core::SharedList<ParamInfo>& b = params(c.b);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.data() == b.data(), c.shared);
    EXPECT_EQ(a == b, c.shared);
  }
  for (int i = 1; i <= 6; ++i) {
    const core::SharedList<ParamInfo>& p = params("Generic" + std::to_string(i));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].typ.to_text(), "table<string, T" + std::to_string(i) + ">");
  }
}

// Functions that infer equal guards hold one guard between them; a guard about another
// parameter, with another condition or about another field keeps its own.
TEST(GlobalScan, EqualInferredGuardsShareOneBlock) {
  Lua lua(
      "function SetA(x) return x ~= nil end\nfunction SetB(x) return x ~= nil end\n"
      "function SetY(y) return y ~= nil end\nfunction Unset(x) return x == nil end\n"
      "function FieldF(x) return x.f ~= nil end\nfunction FieldG(x) return x.g ~= nil end\n"
      "function FieldFAgain(x) return x.f ~= nil end\n");
  const GlobalScanResult r = scan_globals_of(lua);
  const auto guard = [&](std::string_view name) -> const core::SharedOptional<core::InferredGuard>& {
    static const core::SharedOptional<core::InferredGuard> kNone;
    const ExternalGlobal* g = record_named(r, name);
    return g ? g->inferred_guard : kNone;
  };
  const SharingCase cases[] = {
      {"SetA", "SetB", true},      {"FieldF", "FieldFAgain", true}, {"SetA", "SetY", false},
      {"SetA", "Unset", false},    {"SetA", "FieldF", false},       {"FieldF", "FieldG", false},
  };
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const core::SharedOptional<core::InferredGuard>& a = guard(c.a);
    const core::SharedOptional<core::InferredGuard>& b = guard(c.b);
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(a.shares_with(b), c.shared);
    EXPECT_EQ(a == b, c.shared);
  }
  ASSERT_FALSE(guard("FieldG")->when_true.empty());
  EXPECT_EQ(guard("FieldG")->when_true[0].chain.vector(), std::vector<std::string>{"g"});
}

// Records with equal documentation and literal facts hold one box between them; facts that
// differ in a doc text, a return label or type, or a literal keep their own (digests meet for
// some, values decide). A change to one record after the scan leaves the other as it was.
TEST(GlobalScan, EqualDocumentationFactsShareOneBox) {
  Lua lua(
      "---Checks.\n---@return boolean ok\nfunction CheckA() end\n"
      "---Checks.\n---@return boolean ok\nfunction CheckB() end\n"
      "---Other.\n---@return boolean ok\nfunction CheckDoc() end\n"
      "---Checks.\n---@return boolean done\nfunction CheckLabel() end\n"
      "---Checks.\n---@return number ok\nfunction CheckType() end\n"
      "One = 1\nAlsoOne = 1\nTwo = 2\n");
  GlobalScanResult r = scan_globals_of(lua);
  const auto box = [&](std::string_view name) -> const core::SharedColdBox<RareGlobalFacts>& {
    static const core::SharedColdBox<RareGlobalFacts> kNone;
    const ExternalGlobal* g = record_named(r, name);
    return g ? g->rare_box : kNone;
  };
  const SharingCase cases[] = {
      {"CheckA", "CheckB", true},      {"One", "AlsoOne", true},       {"CheckA", "CheckDoc", false},
      {"CheckA", "CheckLabel", false}, {"CheckA", "CheckType", false}, {"One", "Two", false},
  };
  for (const SharingCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    ASSERT_TRUE(box(c.a).allocated());
    EXPECT_EQ(box(c.a).shares_with(box(c.b)), c.shared);
    EXPECT_EQ(box(c.a) == box(c.b), c.shared);
  }

  ExternalGlobal* b = nullptr;
  for (ExternalGlobal& g : r.globals) {
    if (g.name == "CheckB") b = &g;
  }
  ASSERT_NE(b, nullptr);
  b->edit_rare().doc = std::string("Changed.");
  const ExternalGlobal& a = *record_named(r, "CheckA");
  EXPECT_FALSE(a.rare_box.shares_with(b->rare_box));
  EXPECT_EQ(*a.rare().doc, "Checks.");
  EXPECT_EQ(*b->rare().doc, "Changed.");
  EXPECT_EQ(b->rare().return_labels.vector(), a.rare().return_labels.vector());
}

// Members below equal owner paths hold one path between them, whatever their roots, and values
// given by equal calls hold one call; a path or a call that differs anywhere keeps its own.
TEST(GlobalScan, EqualOwnerPathsAndCallsShareOneBlock) {
  Lua lua(
      "A.sub.x = 1\nB.sub.y = 2\nA.other.z = 3\nA.sub.deep.w = 4\nfunction B.sub.Run() end\n"
      "F1 = CreateFrame(\"Frame\")\nF2 = CreateFrame(\"Frame\")\nF3 = CreateFrame(\"Button\")\n"
      "F4 = CreateFrame(\"Frame\", nil, UIParent)\nA.sub.f = CreateFrame(\"Frame\")\n");
  const GlobalScanResult r = scan_globals_of(lua);
  const auto record = [&](std::string_view name, std::string_view member) -> const ExternalGlobal* {
    for (const ExternalGlobal& g : r.globals) {
      const auto* field = g.kind.as<global_kind::Field>();
      const auto* method = g.kind.as<global_kind::Method>();
      const std::string_view leaf = field ? field->name.view() : method ? method->name.view() : std::string_view();
      if (g.name == name && leaf == member) return &g;
    }
    ADD_FAILURE() << "no record " << name << "." << member;
    return nullptr;
  };
  const auto path = [&](std::string_view name, std::string_view member) -> const core::SharedList<std::string>* {
    const ExternalGlobal* g = record(name, member);
    if (!g) return nullptr;
    if (const auto* field = g->kind.as<global_kind::Field>()) return &field->owner_path;
    return &g->kind.as<global_kind::Method>()->owner_path;
  };
  const SharingCase paths[] = {
      {"A.x", "B.y", true},  {"A.x", "B.Run", true}, {"A.x", "A.f", true},
      {"A.x", "A.z", false}, {"A.x", "A.w", false},
  };
  for (const SharingCase& c : paths) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const std::string_view a(c.a), b(c.b);
    const auto* pa = path(a.substr(0, 1), a.substr(2));
    const auto* pb = path(b.substr(0, 1), b.substr(2));
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->data() == pb->data(), c.shared);
    EXPECT_EQ(*pa == *pb, c.shared);
  }
  EXPECT_EQ(dotted(*path("A", "w")), "sub.deep");

  const auto call = [&](std::string_view name, std::string_view member) -> const value_kind::FunctionCall* {
    const ExternalGlobal* g = record(name, member);
    if (!g) return nullptr;
    if (const auto* field = g->kind.as<global_kind::Field>()) return field->value.as<value_kind::FunctionCall>();
    const auto* value = g->kind.as<global_kind::Value>();
    return value ? value->value.as<value_kind::FunctionCall>() : nullptr;
  };
  const value_kind::FunctionCall* frame = call("F1", "");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(call("F2", ""), frame);
  EXPECT_EQ(call("A", "f"), frame);
  for (const char* other : {"F3", "F4"}) {
    SCOPED_TRACE(other);
    const value_kind::FunctionCall* c = call(other, "");
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, frame);
    EXPECT_NE(*c, *frame);
  }
}

// The globals a table local is published under hold its entries once between them, and the
// entries are the same as a scan of each alone gives.
TEST(GlobalScan, GlobalsValuedFromOneTableLocalShareItsEntries) {
  Lua lua("local _, ns = ...\nlocal T = { a = 1, n = { b = \"x\" } }\nT.c = true\nns.value = T\nLib = {}\nLib.data = T\n");
  const GlobalScanResult r = scan_globals_of(lua);
  std::vector<const FieldValueKind*> tables;
  for (const ExternalGlobal& g : r.globals) {
    if (const auto* f = g.kind.as<global_kind::Field>(); f && f->value.kind() == FieldValueKindIndex::Table) {
      tables.push_back(&f->value);
    }
  }
  ASSERT_EQ(tables.size(), 2u);
  using Held = SharedAlternative<value_kind::Table>;
  EXPECT_TRUE(std::get<Held>(tables[0]->variant()).shares_with(std::get<Held>(tables[1]->variant())));
  EXPECT_EQ(kind_text(*tables[0]), "{a=N:1, n={b=S:\"x\"}, c=B}");
  EXPECT_EQ(*tables[1], *tables[0]);
  Lua alone("local _, ns = ...\nlocal T = { a = 1, n = { b = \"x\" } }\nT.c = true\nns.value = T\n");
  const GlobalScanResult one = scan_globals_of(alone);
  ASSERT_EQ(one.globals.size(), 1u);
  EXPECT_EQ(one.globals[0].kind.as<global_kind::Field>()->value, *tables[0]);
}

TEST(GlobalScan, EntryAndNamespaceClass) {
  struct Case {
    const char* source;
    const char* namespace_class;  // "-" for none
  };
  const Case cases[] = {
      {"", "-"},
      {"---@class MyNS\nlocal _, ns = ...", "MyNS"},
      {"local _, ns = ...", "-"},
      {"local _, ns = ...\n---@class Other\nlocal o = {}", "-"},
      {"---@class First\nlocal _, a = ...\n---@class Second\nlocal _, b = ...", "Second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    GlobalScanResult r = scan_globals_of(lua);
    EXPECT_TRUE(r.globals.empty());
    EXPECT_EQ(r.namespace_class.value_or("-"), c.namespace_class);
  }
}

TEST(GlobalScan, NodesOtherThanBlocksAndOutsideTheTree) {
  Lua lua("---@class NS\nlocal _, ns = ...\nCreateFrame(\"Frame\", \"F\")");
  GlobalCreators creators;
  creators.emplace("CreateFrame", 2);
  const std::uint32_t statement = lua.nth(SyntaxKind::LocalAssignStatement).index();
  GlobalScanResult r = scan_globals(lua.tree, statement, std::nullopt, false, false, creators);
  EXPECT_TRUE(r.globals.empty());
  EXPECT_FALSE(r.namespace_class);
  EXPECT_TRUE(scan_dynamic_global_patterns(lua.tree, statement).empty());
  const auto outside = static_cast<std::uint32_t>(lua.tree.nodes().size());
  try {
    (void)scan_globals(lua.tree, outside, std::nullopt, false, false, creators);
    ADD_FAILURE() << "no stop";
  } catch (const platform::InvariantError& e) {
    EXPECT_EQ(e.message(), "index out of bounds");
  }
  EXPECT_THROW((void)scan_dynamic_global_patterns(lua.tree, outside), platform::InvariantError);
  EXPECT_EQ(run_scan_globals_default(lua.tree, 0, std::nullopt).size(), 0u);  // no creators by default
}

// The same answers from a few creators and from a set large enough to be looked up by hash,
// with names of the same length and prefix beside the real ones.
TEST(CreatedGlobals, CreatorCalls) {
  GlobalCreators few;
  few.emplace("CreateFrame", 2);
  few.emplace("Never", 0);
  GlobalCreators many = few;
  for (const char* other : {"CreateFramf", "CreateFram", "CreateFrames", "Neves", "A", "B", "C", "D", "E"}) {
    many.emplace(other, 1);
  }
  struct Case {
    const char* call;
    const char* expected;  // "-" for none
  };
  const Case cases[] = {
      {"CreateFrame(\"Frame\", \"MyFrame\")", "MyFrame"},
      {"CreateFrame(\"Frame\", \"'Q'\")", "Q"},
      {"CreateFrame(\"Frame\")", "-"},
      {"CreateFrame(\"Frame\", name)", "-"},
      {"CreateFrame(\"Frame\", \"\")", "-"},
      {"UI.CreateFrame(\"Frame\", \"X\")", "-"},
      {"obj:CreateFrame(\"Frame\", \"X\")", "-"},
      {"Never(\"X\")", "-"},
  };
  for (const GlobalCreators* creators : {&few, &many}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.call);
      Lua lua(c.call);
      EXPECT_EQ(created_global_name(lua.root().statements().front().node(), *creators).value_or("-"), c.expected)
          << creators->size() << " creators";
    }
  }
}

TEST(CreatedGlobals, RecordsComeFirstFromAnywhereInTheFile) {
  GlobalCreators creators;
  creators.emplace("CreateFrame", 2);
  Lua lua("f(CreateFrame(\"Frame\", \"A\"))\nfunction g() local x = CreateFrame(\"Button\", \"B\") end");
  GlobalScanResult r = scan_globals_of(lua, creators);
  ASSERT_EQ(r.globals.size(), 3u);
  const ExternalGlobal& a = r.globals[0];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(r.globals[1].name, "B");
  EXPECT_EQ(r.globals[2].name, "g");  // the declarations follow
  EXPECT_TRUE(a.call_created);
  EXPECT_EQ(a.source_path, std::filesystem::path("a.lua"));
  const syntax::SyntaxNode call = lua.find(SyntaxKind::FunctionCall, "CreateFrame");
  EXPECT_EQ(a.decl_start, call.text_range()->start);
  EXPECT_EQ(a.name_end, call.text_range()->end);
  ASSERT_NE(a.kind.as<global_kind::Value>(), nullptr);
  EXPECT_EQ(kind_text(a.kind.as<global_kind::Value>()->value), "call(CreateFrame|-||)");
  EXPECT_EQ(scan_globals_of(lua).globals.size(), 1u);  // only `g`
}

TEST(CreatedGlobals, PathMemberRecords) {
  Lua lua("a.b = 1\na.b.c.d = 1\nt[\"k\"] = 2");
  const auto statements = lua.root().statements();
  auto member = [&](std::size_t n, std::vector<std::string> segments) {
    const syntax::SyntaxNode target = statements[n].node().variable_list()->var_children().front();
    return new_path_member_record(segments, lua.tree, statements[n].node().index(), target.index(), true,
                                  std::filesystem::path("m.lua"));
  };
  ExternalGlobal short_one = member(0, {"a", "b"});
  EXPECT_EQ(short_one.name, "a");
  ASSERT_NE(short_one.kind.as<global_kind::Member>(), nullptr);
  EXPECT_TRUE(short_one.kind.as<global_kind::Member>()->owner_path.empty());
  EXPECT_EQ(short_one.kind.as<global_kind::Member>()->name, "b");
  EXPECT_TRUE(short_one.in_function_body);
  EXPECT_TRUE(short_one.is_hidden);
  EXPECT_EQ(short_one.name_start, lua.offset("b = 1"));
  ExternalGlobal long_one = member(1, {"a", "b", "c", "d"});
  EXPECT_EQ(dotted(long_one.kind.as<global_kind::Member>()->owner_path), "b.c");
  EXPECT_EQ(long_one.decl_start, statements[1].node().text_range()->start);
  ExternalGlobal keyed = member(2, {"t", "k"});
  EXPECT_EQ(keyed.name_start, lua.offset("t[\"k\"]"));  // the last Name token is `t`
  EXPECT_THROW((void)member(0, {"a"}), platform::InvariantError);
}

TEST(DynamicGlobalPatterns, FixedPartsOfComputedNames) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"_G[\"Prefix_\" .. name] = 1", "Prefix_*"},
      {"_G[name .. \"_Suffix\"] = 1", "*_Suffix"},
      {"_G[\"AB\" .. x] = 1", ""},
      {"_G[\"ABC\" .. x] = 1", "ABC*"},
      {"_G[\"Pre_\" .. x .. \"_Post\"] = 1", "Pre_*"},
      {"_G[x .. y .. \"_Post\"] = 1", ""},
      {"_G[prefix .. x] = 1", ""},
      {"_G[k] = 1", ""},
      {"_G[\"Name\"] = 1", ""},
      {"_G[\"Pre_\" .. a] = 1\n_G[\"Pre_\" .. b] = 2", "Pre_*"},
      {"function f() _G[\"In_\" .. k] = 1 end", ""},
      {"if c then _G[\"If_\" .. k] = 1 end\nfor i = 1, 2 do _G[\"Loop_\" .. i] = 1 end", "If_*,Loop_*"},
      {"local t = _G\nt[\"P_\" .. k] = v", ""},
      {"_G.x[\"P_\" .. k] = v", ""},
      {"a, _G[\"Two_\" .. k] = 1, 2", "Two_*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Lua lua(c.source);
    std::string got;
    for (const std::string& p : scan_dynamic_global_patterns(lua.tree, 0)) got += (got.empty() ? "" : ",") + p;
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
