// Calls as the global scan records them: callee paths through aliases and chains, argument
// paths, call kinds inside function bodies, call-initialised locals, field assignments to
// table locals, and the lookups over those maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/value_kind_text.hpp"
#include "engine/annotations/value_recognisers.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using testing::dotted;
using testing::fields_text;
using testing::kind_text;
using testing::Scanned;

// The call of the file's statement that starts with `prefix`, as a call statement or a value.
syntax::SyntaxNode call_at(const Scanned& s, std::string_view prefix) {
  // The first match of the walk wins. `Lib("x"):New()` and the `Lib("x")` inside it share a
  // prefix, and the tests expect the outer call, so they rely on parents being visited before
  // their children.
  for (syntax::SyntaxNode n : s.lua.root().descendant_nodes()) {
    if ((n.kind() == SyntaxKind::FunctionCall || n.kind() == SyntaxKind::MethodCall) &&
        n.text().substr(0, prefix.size()) == prefix) {
      return n;
    }
  }
  // This failure doesn't stop the test: the caller goes on with the root node, which is not a
  // call, so later mismatches in the same case can follow from this one.
  ADD_FAILURE() << "no call " << prefix;
  return s.lua.root();
}

TEST(CallValues, CalleePathsThroughAliasesAndChains) {
  // Each row's call is appended after these lines, so the alias `L` and the `Frame` annotation of
  // `tf` are already in force at its offset.
  const std::string declarations =
      "local _, NS = ...\n---@class A\nlocal A = {}\nQ.c(\"early\")\nlocal L = A.B\n---@type Frame\nlocal tf = x\n";
  struct Case {
    const char* call;
    const char* path;
    const char* first;
  };
  // A library chain takes its path from the string: `Lib("Widgets"):New("y")` becomes
  // `Widgets.New`, and the "y" is not reported. `tf:Show()` goes by the annotated type, not by the
  // value `x`, and a call on another call's result has neither path nor string.
  const Case cases[] = {
      {"Lib(\"Widgets\"):New(\"y\")", "Widgets.New", "-"},
      {"L.c(\"s\")", "A.B.c", "s"},
      {"L.c('')", "A.B.c", ""},
      {"NS.Util.Make(1)", "__addon_ns__.Util.Make", "-"},
      {"tf:Show()", "Frame.Show", "-"},
      {"f().g(\"x\")", "-", "-"},
      {"obj:Get(\"Lib\"):New()", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Scanned s(declarations + c.call);
    CallValuePath v = call_value_path(call_at(s, c.call), s.state.context());
    EXPECT_EQ(v.path.empty() ? "-" : dotted(v.path), c.path);
    // "-" stands for no string, which keeps it apart from the empty string that `L.c('')` passes.
    EXPECT_EQ(v.first_string_argument.value_or("-"), c.first);
  }
  // An alias declared after the call does not apply to it.
  Scanned late("---@class A\nlocal A = {}\nlocal function f() L.c(\"s\") end\nlocal L = A.B\n");
  // The body of `f` comes before `local L`, so the path stays `L.c` where the rows above expect
  // `A.B.c`.
  EXPECT_EQ(dotted(call_value_path(call_at(late, "L.c"), late.state.context()).path), "L.c");
}

TEST(CallValues, MixinNames) {
  Scanned s("---@class GlobalMixin\nlocal Local = {}\nx = CreateFromMixins(AMixin, B.Mix, \"x\", Local, f())\n"
            "y = Mixins.CreateFromMixins(A)\n");
  const syntax::SyntaxNode plain = call_at(s, "CreateFromMixins");
  // The dot here joins two separate names. `AMixin` is kept as written and `Local` is replaced by
  // its annotated class `GlobalMixin`, while the dotted `B.Mix`, the string and the call are left
  // out.
  EXPECT_EQ(dotted(mixin_names(plain, std::vector<std::string>{"CreateFromMixins"}, s.state.local_classes)),
            "AMixin.GlobalMixin");
  // A callee reached through a table gives no mixins, even when the path handed in spells out
  // exactly that callee.
  EXPECT_TRUE(mixin_names(call_at(s, "Mixins."), std::vector<std::string>{"Mixins", "CreateFromMixins"},
                          s.state.local_classes)
                  .empty());
}

TEST(CallValues, ArgumentPaths) {
  const std::string declarations = "local _, NS = ...\nlocal plain = 1\nlocal print = print\n";
  struct Case {
    const char* call;
    const char* expected;
  };
  // The expected text reads path, first string, string arguments, argument paths. In the last part
  // "-" holds the place of an argument without a path, and the part stays empty when no argument
  // has one. A colon call puts its receiver first, so `obj:Method(Other)` gives `-,Other`. The
  // local `plain` has no path, but `print`, a local copy of the global of the same name, keeps its
  // own.
  const Case cases[] = {
      {"CreateFrame(\"Frame\", \"MyFrame\", UIParent)", "call(CreateFrame|Frame||-,-,UIParent)"},
      {"f(\"a\")", "call(f|a|a|)"},
      {"obj:Method(Other)", "call(obj.Method|-||-,Other)"},
      {"NS.Util.Make(NS.Config)", "call(__addon_ns__.Util.Make|-||__addon_ns__.Config)"},
      {"f(plain, print)", "call(f|-||-,print)"},
      {"f(t[k], g().x, (a).b, 1)", "call(f|-||)"},
      {"obj:Method(1, plain)", "call(obj.Method|-||)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    Scanned s(declarations + c.call, {}, true);
    const syntax::SyntaxNode call = call_at(s, c.call);
    EXPECT_EQ(kind_text(call_value_kind(call, s.state.call_value_context())), c.expected);
  }
}

TEST(CallValues, CallKindsInsideFunctionBodies) {
  struct Case {
    const char* body;
    const char* call;
    const char* expected;
  };
  // A local set from a call can be called with an empty path. Once it is reassigned, or when the
  // name is a local function, the kind is unknown ("?"). `mk` with no local in sight is a global
  // and keeps its name as the path.
  const Case cases[] = {
      {"local mk = makeWidget()\nt.x = mk()", "mk()", "call(|-||)"},
      {"local mk = makeWidget()\nmk = nil\nt.x = mk()", "mk()", "?"},
      {"local function mk() end\nt.x = mk()", "mk()", "?"},
      {"t.x = mk(arg)", "mk(arg)", "call(mk|-||)"},  // `arg` is a parameter: no path
      {"t.x = plain:Get()", "plain:Get()", "call(|-||)"},
      {"local v = CreateFrame(\"Frame\")\nt.x = Use(v, UIParent)", "Use", "call(Use|-||-,UIParent)"},
      {"t.x = Lib(\"x\"):New()", "Lib(", "call(x.New|-||)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The wrapper makes `arg` a parameter and leaves `plain` a local of the file outside the body,
    // so the rows can use both without declaring them.
    Scanned s(std::string("local plain = 1\nfunction F(arg)\n") + c.body + "\nend", {}, true);
    EXPECT_EQ(kind_text(call_value_kind(call_at(s, c.call), s.state.call_value_context())), c.expected);
  }
}

TEST(CallValues, FunctionBodyLocalsAndTheirKinds) {
  Scanned s("function M:Init() local f = CreateFrame(\"Frame\") end\n"
            "function M:Other() local f = CreateFrame(\"Frame\")\nlocal t = {}\nlocal n = 1\n"
            "---@type Frame\nlocal g = CreateFrame(\"Button\") end\n",
            {}, true);
  // Two entries out of five locals: the table, the number and the annotated `g` are not recorded,
  // even though `g` is set from a call.
  ASSERT_EQ(s.state.local_bindings.call_locals.size(), 2u);
  // Both locals are named `f`, in different functions. The number after `#` keeps their keys
  // apart, and `local_value_kind` takes the same index as `call_locals`.
  EXPECT_EQ(s.state.local_bindings.call_locals[0].key, "f#1");
  EXPECT_EQ(s.state.local_bindings.call_locals[1].key, "f#2");
  EXPECT_EQ(kind_text(s.state.local_value_kind(0)), "call(CreateFrame|Frame|Frame|)");
  EXPECT_EQ(kind_text(s.state.local_value_kind(1)), "call(CreateFrame|Frame|Frame|)");
  // A local of the file itself is no body local, so this list stays empty.
  Scanned none("local x = CreateFrame(\"Frame\")", {}, true);
  EXPECT_TRUE(none.state.local_value_kinds.empty());
}

TEST(CallInitialisedLocals, TypesRootsAndKinds) {
  Scanned s("---@return Frame\nfunction UI.MakeFrame() end\nlocal f = UI.MakeFrame()\n"
            "local g = CreateFrame(\"Frame\", \"Name\")\nlocal L = LibStub(\"X\"):NewLocale(\"enUS\")\n"
            "local a, b = f()\nlocal x = y\nlocal t = {}\n---@class K\nlocal K = Make(a)\n---@class J\nlocal J = Make(\"J\")\n"
            "if c then local inner = Get() end\nfunction h() local body = Get() end\n");
  const ScanState& st = s.state;
  // The callee has a `---@return`, so `f` gets a type and neither a root name nor a call kind. `g`
  // has no such annotation to go by and gets the other two.
  EXPECT_EQ(s.at(st.call_result_types, "f")->to_text(), "Frame");
  EXPECT_EQ(s.at(st.call_root_names, "f"), nullptr);
  EXPECT_EQ(st.call_value_kinds.find("f"), nullptr);
  EXPECT_EQ(*s.at(st.call_root_names, "g"), "CreateFrame");
  EXPECT_EQ(kind_text(*st.call_value_kinds.find("g")), "call(CreateFrame|Frame|Frame,Name|)");
  // A library chain has no root name, but its kind carries the path built from the library string,
  // `X.NewLocale`.
  EXPECT_EQ(s.at(st.call_root_names, "L"), nullptr);
  EXPECT_EQ(kind_text(*st.call_value_kinds.find("L")), "call(X.NewLocale|-||)");
  // None of these gets a kind: a local sharing its statement with another, one set from a name,
  // one from a table, a class local whose call has no string argument, and a local inside a
  // function body.
  for (const char* none : {"a", "x", "t", "K", "body"}) EXPECT_EQ(st.call_value_kinds.find(none), nullptr) << none;
  // `J` is a class local like `K`, but its call passes a string, and that is enough here to keep
  // the kind.
  EXPECT_EQ(kind_text(*st.call_value_kinds.find("J")), "call(Make|J|J|)");
  // An `if` block of the file still counts, unlike the function body that holds `body`.
  EXPECT_NE(st.call_value_kinds.find("inner"), nullptr);
}

TEST(TableFieldAssignments, OrderKindsAndKeyRanges) {
  Scanned s("local M = {}\nlocal flag = true\nM.version = 3\nM.b = flag\nM.version = \"x\"\nM[\"name\"] = 1\n"
            "M[k] = 1\nM.sub.x = 1\nM.x, M.y = 1, 2\nM[k].z = 1\nif c then M.inIf = 1 end\ndo M.inDo = {} end\n"
            "function f() M.inFunction = 1 end\n");
  const KeyedFields* fields = s.at(s.state.table_field_assignments, "M");
  ASSERT_NE(fields, nullptr);
  // A repeated key keeps its first place and takes its last kind, so `version` leads with the
  // string and not with 3. `b` is a boolean through the local `flag`. Dynamic keys, deeper paths,
  // assignments to several targets and the function body add nothing, while `if` and `do` blocks
  // do.
  EXPECT_EQ(fields_text(fields->fields()), "{version=S:\"x\", b=B, name=N:1, inIf=N:1, inDo={}}");
  // The range moves to the latest assignment along with the kind, and starts at the field name.
  EXPECT_EQ(fields->fields()[0].key_range.start, s.offset("version = \"x\""));
  // For a bracketed key the range starts at the table name instead.
  EXPECT_EQ(fields->fields()[2].key_range.start, s.offset("M[\"name\"]"));

  // Neither the add-on namespace nor a local annotated as a class is recorded in this map.
  Scanned ns("local _, NS = ...\nNS = {}\nNS.x = 1\n---@class C\nlocal C = {}\nC.x = 1\n");
  EXPECT_TRUE(ns.state.table_field_assignments.empty());
}

TEST(TableFieldAssignments, ManyKeysStayInFirstSeenOrder) {
  std::string source = "local M = {}\n";
  for (int i = 0; i < 50; ++i) source += "M.k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  // `k3` is assigned again after 49 other keys, so the new kind has to reach index 3 without
  // adding a 51st field.
  source += "M.k3 = \"late\"\n";
  Scanned s(source);
  const auto& fields = s.at(s.state.table_field_assignments, "M")->fields();
  ASSERT_EQ(fields.size(), 50u);
  EXPECT_EQ(fields[3].key, "k3");
  EXPECT_EQ(kind_text(fields[3].kind), "S:\"late\"");
  EXPECT_EQ(fields[49].key, "k49");
}

// The pass keeps what it found of the last table name: runs of one table, broken by another
// table, a class, a global or a run that opens with a statement it turns away.
TEST(TableFieldAssignments, InterleavedTablesKeepTheirOwnFields) {
  // `A` is written in four runs. The first opens with the dynamic `A[k]`, which must not keep the
  // `A.x` after it from being recorded, and the last sets `x` again, giving `x=N:4` still ahead of
  // `y` and `z`.
  Scanned s("local A = {}\nlocal B = {}\n---@class K\nlocal K = {}\n"
            "A[k] = 0\nA.x = 1\nB.x = \"b\"\nK.x = 1\nA.y = true\nG.x = 1\nB.y = {}\nB.z = 2\nA.z = 3\nA.x = 4\n");
  const KeyedFields* a = s.at(s.state.table_field_assignments, "A");
  const KeyedFields* b = s.at(s.state.table_field_assignments, "B");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(fields_text(a->fields()), "{x=N:4, y=B, z=N:3}");
  EXPECT_EQ(fields_text(b->fields()), "{x=S:\"b\", y={}, z=N:2}");
  EXPECT_EQ(s.at(s.state.table_field_assignments, "K"), nullptr);
  EXPECT_EQ(s.at(s.state.table_field_assignments, "G"), nullptr);
}

TEST(ScanLookups, TableLocalFieldsDeclaredTypesAndPaths) {
  Scanned s("local _, NS = ...\nlocal T = { a = 1 }\nT.a = \"x\"\nT.b = true\nlocal U = {}\nU.b = 1\nU.b = 2\n"
            "---@class Both\nlocal both = {}\n---@type Other\nboth2 = 1\nlocal function fn() end\n"
            "local made = Make()\nlocal n = 5\n");
  const ScanMaps maps = s.state.scan_maps();
  const std::vector<ScannedField> t = table_local_fields(maps, "T");
  EXPECT_EQ(fields_text(t), "{a=S:\"x\", b=B}");
  // `a` is in the constructor, so its range stays there although its kind comes from the later
  // `T.a = "x"`. `U` starts empty, and the range of `b` is that of its last assignment.
  EXPECT_EQ(t[0].key_range.start, s.offset("a = 1"));
  const std::vector<ScannedField> u = table_local_fields(maps, "U");
  EXPECT_EQ(fields_text(u), "{b=N:2}");
  EXPECT_EQ(u[0].key_range.start, s.offset("b = 2"));

  EXPECT_EQ(declared_name_type(maps, "both")->to_text(), "Both");
  // With no annotation, the type comes from the literal 5.
  EXPECT_EQ(declared_name_type(maps, "n")->to_text(), "number");
  EXPECT_FALSE(declared_name_type(maps, "nothing"));

  EXPECT_EQ(kind_text(path_value_kind(maps, {})), "?");
  // The namespace local is replaced by its marker when a field follows it. `NS` alone stays a
  // reference to that name.
  EXPECT_EQ(kind_text(path_value_kind(maps, {"NS", "x"})), "ref(__addon_ns__.x)");
  EXPECT_EQ(kind_text(path_value_kind(maps, {"NS"})), "ref(NS)");
  EXPECT_EQ(kind_text(path_value_kind(maps, {"fn"})), "F");
  EXPECT_EQ(kind_text(path_value_kind(maps, {"T"})), "{a=S:\"x\", b=B}");
  // Only field assignments, onto an empty constructor: the last assignment of a key gives its kind.
  EXPECT_EQ(kind_text(path_value_kind(maps, {"U"})), "{b=N:2}");
  EXPECT_EQ(kind_text(path_value_kind(maps, {"made"})), "call(Make|-||)");
}

TEST(ScanLookups, CopiesAndAliasesApplyFromTheirOffsets) {
  NameMap<GlobalCopyEntry> copies{{"tinsert", GlobalCopyEntry{"tinsert", 50}}};
  // An entry applies from its own offset on, that offset included: 49 finds nothing, 50 finds the
  // copy. The alias below turns at 99 and 100 in the same way.
  EXPECT_EQ(local_global_copy_at(copies, "tinsert", 49), nullptr);
  EXPECT_EQ(*local_global_copy_at(copies, "tinsert", 50), "tinsert");
  EXPECT_EQ(local_global_copy_at(copies, "other", 50), nullptr);
  NameMap<PathAliasEntry> aliases{{"N", PathAliasEntry{{"A", "B"}, 100, 1}}};
  std::vector<std::string> path{"N", "c"};
  expand_alias_prefix(path, aliases, 99);
  EXPECT_EQ(dotted(path), "N.c");
  expand_alias_prefix(path, aliases, 100);
  EXPECT_EQ(dotted(path), "A.B.c");
  // A path that is just the alias is left alone even within its range, since there is no segment
  // after the prefix.
  std::vector<std::string> single{"N"};
  expand_alias_prefix(single, aliases, 100);
  EXPECT_EQ(dotted(single), "N");
}

}  // namespace
}  // namespace orvane::engine::annotations
