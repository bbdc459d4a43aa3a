// Hostile input through the global scan: broken annotations, huge and deeply nested files,
// many globals, fields and aliases, tables naming themselves, locals of function bodies received
// by members in cycles, deep chains and past the caps. Every scan finishes, nothing stops,
// records lie inside the file and still store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/blob_codec/external_global_codec.hpp"
#include "engine/annotations/global_scan.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "platform/guard.hpp"
#include "support/repeated_text.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;
using testing::Scanned;

// The whole scan and the dynamic patterns under the failure guard; every record lies inside the
// file, carries no template label and stores and reads back. Gives the records.
std::vector<ExternalGlobal> robustness_records(const std::string& source) {
  Lua lua(source);
  GlobalCreators creators;
  // The 2 is the position of the argument that names the new global, counted from one: `"Made"` in
  // `CreateFrame("Frame", "Made")`.
  creators.emplace("CreateFrame", 2);
  auto result = platform::run_guarded("global scan", [&] {
    GlobalScanResult r = scan_globals(lua.tree, 0, std::filesystem::path("x.lua"), false, false, creators);
    (void)scan_dynamic_global_patterns(lua.tree, 0);
    return r;
  });
  // A failed scan has no records to look at, so the failure is reported and the checks below,
  // which dereference `result`, are skipped.
  if (!result.ok()) {
    ADD_FAILURE() << result.failure().message;
    return {};
  }
  for (const ExternalGlobal& g : result->globals) {
    EXPECT_LE(g.decl_start, g.decl_end);
    // Ends are exclusive, so a record that reaches the end of the file may have an end equal to
    // the size.
    EXPECT_LE(g.decl_end, source.size());
    EXPECT_LE(g.name_start, g.name_end);
    EXPECT_LE(g.name_end, source.size());
    if (g.working().owner_label) { EXPECT_EQ(g.working().owner_label->find('#'), std::string::npos) << *g.working().owner_label; }
  }
  // Encoding has to come before the return, which moves the list out of `result`. The bytes are
  // decoded only when encoding succeeded, since otherwise there are none.
  auto bytes = blob_codec::encode_global_list_bytes(result->globals);
  EXPECT_TRUE(bytes.ok()) << bytes.failure().message;
  if (bytes.ok()) { EXPECT_TRUE(blob_codec::decode_global_list_bytes(*bytes).ok()); }
  return std::move(result->globals);
}

// Drops the records: the expectations inside `robustness_records` are the whole check.
void scan_cleanly(const std::string& source) { (void)robustness_records(source); }

// The member path below the record's global of a field or method record, with its member name last.
std::vector<std::string> robustness_member_path(const ExternalGlobal& g) {
  // Stays empty for records of other kinds, so callers must test for that before they use `back()`
  // or `front()`.
  std::vector<std::string> path;
  if (const auto* field = g.kind.as<global_kind::Field>()) {
    path = field->owner_path;
    path.push_back(field->name);
  } else if (const auto* method = g.kind.as<global_kind::Method>()) {
    path = method->owner_path;
    path.push_back(method->name);
  }
  return path;
}

TEST(GlobalScanRobustness, BrokenAnnotations) {
  const std::string deep_type = test::repeated("table<", 100) + "x" + test::repeated(">", 100);
  // 18446744073709551615 is the largest unsigned 64-bit value and the number after it is one too
  // many, so the argument positions are tried on both sides of overflow, besides 0 and -1.
  const std::string source = "---@overload fun(\n---@overload fun(x: ):\n---@param\n---@param  number\n"
                             "---@built-name 0\n---@narrows-arg 18446744073709551615\n"
                             "---@stores-into 18446744073709551616\n---@creates-global -1\n---@class\n"
                             "---@return " + deep_type + "\n---@param a " + deep_type + "\n"
                             "local function f(a) end\n---@class\nlocal E = {}\n---@type " + deep_type +
                             "\nlocal deep = x\n---@class  \nG = {}\nCreateFrame(\"Frame\", \"Made\")\n";
  scan_cleanly(source);
  // Scans again to reach the scan's inner state, which the record list does not show. The deep
  // `@param` and `@return` types stand above `f`, so its record is encoded on its own.
  Scanned s(source);
  const ExternalGlobal* f = s.state.local_function_record("f");
  ASSERT_NE(f, nullptr);
  auto bytes = blob_codec::encode_global_list_bytes({*f});
  EXPECT_TRUE(bytes.ok()) << bytes.failure().message;
  // A `@class` line without a name must not register the table below it as a class.
  EXPECT_EQ(s.at(s.state.local_classes, "E"), nullptr);
  EXPECT_EQ(s.at(s.state.local_classes, "G"), nullptr);
}

TEST(GlobalScanRobustness, HugeAndDeepFiles) {
  std::string one_line;
  // Grows past 1 MiB without a line break, so anything that works line by line meets the whole
  // file as one line.
  for (int i = 0; one_line.size() < (1u << 20); ++i) {
    const std::string n = std::to_string(i);
    one_line += "local t" + n + " = {} t" + n + ".k = " + n + " local f" + n + " = Make('x') G" + n + " = t" + n + " ";
  }
  scan_cleanly(one_line);
  // The openers and closers match in number, so these are valid but very deep sources. Work that
  // recurses once per level goes 5000 levels down.
  scan_cleanly(test::repeated("function f() ", 5000) + test::repeated("end ", 5000));
  scan_cleanly("x = " + test::repeated("{ a = ", 5000) + "1" + test::repeated(" }", 5000));
  // The same depth with bracketed string keys, which are a different form of table field from `a
  // =`.
  scan_cleanly("local t = " + test::repeated("{ [\"k\"] = ", 5000) + "1" + test::repeated(" }", 5000));
}

TEST(GlobalScanRobustness, ManyGlobalsFieldsAndAliases) {
  std::string globals;
  for (int i = 0; i < 10000; ++i) globals += "G" + std::to_string(i) + " = CreateFrame(\"Frame\", \"N" + std::to_string(i) + "\")\n";
  scan_cleanly(globals);

  std::string table = "local T = {";
  for (int i = 0; i < 100000; ++i) table += "k" + std::to_string(i) + " = " + std::to_string(i) + ", ";
  table += "}\nX = T\n";
  scan_cleanly(table);

  std::string fields = "local M = {}\n";
  // The modulo writes each name twice, for example `k7` at 7 and again at 5007. The size of 5000
  // below shows that a repeated write adds no second entry.
  for (int i = 0; i < 10000; ++i) fields += "M.k" + std::to_string(i % 5000) + " = " + std::to_string(i) + "\n";
  Scanned f(fields);
  ASSERT_NE(f.at(f.state.table_field_assignments, "M"), nullptr);
  EXPECT_EQ(f.at(f.state.table_field_assignments, "M")->size(), 5000u);

  std::string aliases = "---@class Core\nlocal Core = {}\n";
  // The aliases share one path, yet each local keeps its own entry.
  for (int i = 0; i < 10000; ++i) aliases += "local A" + std::to_string(i) + " = Core.T\n";
  Scanned a(aliases);
  EXPECT_EQ(a.state.local_path_aliases.size(), 10000u);

  // `A` is taken from `B` and `B` from `A`, so neither path leads to a table and no alias may
  // remain.
  Scanned mutual("local A = B.x\nlocal B = A.y\nA.z = 1\nB.w = 2\n");
  EXPECT_TRUE(mutual.state.local_path_aliases.empty());
}

TEST(GlobalScanRobustness, TablesThatNameThemselvesOrEachOther) {
  // In the last source `Q` inside the constructor of `P` is read before `local Q` exists, so it
  // means a global there; the cycle between the two locals is closed only by the later `P.q = Q`.
  const std::vector<std::string> sources = {
      "T = {}\nT.self = T\nT.self.self.x = 1\n",
      "local S = { x = 1 }\nS.me = S\nS.me.y = 2\nRoot = S\n",
      "local A = {}\nlocal B = { a = A }\nA.b = B\nfunction A.f() end\nfunction B.g() end\nGA = A\nGB = B\nGA.c = GB\n",
      "local L = {}\nL.inner = L\nfunction L.f() end\nfunction L.inner.g() end\nPub = L\nns = { L = L }\n",
      "local P = { q = Q }\nlocal Q = { p = P }\nP.q = Q\nQ.p = P\nX = P\nY = Q\n",
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    scan_cleanly(source);
  }
}

// Call-made locals of function bodies whose members are copied under the members that receive
// them: cycles, nesting beyond eight levels and more than 64 receivers are cut.
TEST(GlobalScanRobustness, TemplateLocalsReceivedByMembers) {
  {
    SCOPED_TRACE("a local assigned into its own member");
    const auto records = robustness_records(
        "Host = {}\nfunction Host.make()\n  local t = CreateFrame(\"Frame\")\n  t.me = t\n  t.size = 1\n"
        "  Host.obj = t\nend\n");
    // Copying `t` below `Host.obj` may give `obj.me` once. A second record ending in `me` would
    // mean that `t` was expanded again inside itself, as `obj.me.me`.
    std::size_t me = 0;
    for (const ExternalGlobal& g : records) {
      const auto path = robustness_member_path(g);
      if (!path.empty() && path.back() == "me") ++me;
    }
    EXPECT_LE(me, 1u);
  }
  {
    SCOPED_TRACE("two locals received by each other's members");
    const auto records = robustness_records(
        "Host = {}\nfunction Host.make()\n  local a = CreateFrame(\"Frame\")\n  local b = CreateFrame(\"Frame\")\n"
        "  a.peer = b\n  b.peer = a\n  function a:Run() end\n  function b:Run() end\n  Host.a = a\n  Host.b = b\nend\n");
    // Nine names are eight levels of owners plus the member itself. Without the cut, `a.peer.peer`
    // and so on would never end.
    for (const ExternalGlobal& g : records) EXPECT_LE(robustness_member_path(g).size(), 9u);
  }
  {
    SCOPED_TRACE("nine nested levels");
    std::string source = "Host = {}\nfunction Host.make()\n";
    for (int i = 1; i <= 9; ++i) source += "  local t" + std::to_string(i) + " = CreateFrame(\"Frame\")\n";
    // Stops before 9, so `t9` has no child and `Last` is its only member.
    for (int i = 1; i < 9; ++i) {
      const std::string t = "t" + std::to_string(i);
      source += "  " + t + ".child = t" + std::to_string(i + 1) + "\n  function " + t + ":Show() end\n";
    }
    source += "  function t9:Last() end\n  Host.root = t1\nend\n";
    for (const ExternalGlobal& g : robustness_records(source)) {
      const auto path = robustness_member_path(g);
      // Members of `t1` have paths of two names, such as `root.Show`, and those of `t8` have nine.
      // `Last` on `t9` would need ten, so it must be absent.
      EXPECT_LE(path.size(), 9u);
      if (!path.empty()) { EXPECT_NE(path.back(), "Last") << "the ninth level is expanded"; }
    }
  }
  {
    SCOPED_TRACE("65 receivers of one local");
    std::string source = "Host = {}\nfunction Host.make()\n  local t = CreateFrame(\"Frame\")\n  function t:Show() end\n";
    for (int r = 1; r <= 65; ++r) source += "  Host.r" + std::to_string(r) + " = t\n";
    source += "end\n";
    std::size_t shows = 0;
    for (const ExternalGlobal& g : robustness_records(source)) {
      const auto path = robustness_member_path(g);
      // Keeps just the copies directly below a receiver, such as `r1.Show`.
      if (path.size() != 2 || path.back() != "Show") continue;
      ++shows;
      // Receivers are served in source order, so the one left out has to be the last.
      EXPECT_NE(path.front(), "r65") << "the 65th receiver got copies";
    }
    EXPECT_LE(shows, 64u);
  }
}

TEST(GlobalScanRobustness, BrokenAnnotationsOnMembersAndMethods) {
  // Puts broken annotations on the places where members come from: dotted and colon methods, plain
  // fields, locals published later through `Pub` and `GC`, and a call-made local received by
  // `M.f`.
  scan_cleanly(
      "M = { sub = {} }\n"
      "---@param\n---@return fun(\n---@overload fun(x:\n---@class\n---@generic\nfunction M:broken(a) end\n"
      "---@type table<\nM.field = 1\n"
      "---@param self\n---@return\n---@see\nfunction M.sub.deep(...) end\n"
      "local obj = {}\n---@type\nobj.x = 2\n---@field\n---@param 5 number\nfunction obj:m() end\nPub = obj\n"
      "---@class Broken<\nlocal C = {}\n---@type Broken<\nC.y = {}\nfunction C:z() self.w = 1 end\nGC = C\n"
      "function M.make()\n  local f = CreateFrame(\"Frame\")\n  ---@return fun(\n  function f:OnShow() end\n"
      "  ---@type fun(\n  f.v = 1\n  M.f = f\nend\n");
}

// The scaling inputs of the benchmark at their larger size.
TEST(GlobalScanRobustness, ScalingInputs) {
  std::string diamond;
  // Counts down so that a table is declared before others refer to it. Each table links to the
  // next two, so the ways from `T0` grow like Fibonacci numbers (1 to `T1`, 2 to `T2`, 3 to `T3`,
  // 5 to `T4`), and a scan that walked every way would not finish.
  for (int i = 999; i >= 0; --i) {
    const std::string t = "T" + std::to_string(i);
    diamond += "local " + t + " = { f = function() end";
    if (i + 1 < 1000) diamond += ", a = T" + std::to_string(i + 1);
    if (i + 2 < 1000) diamond += ", b = T" + std::to_string(i + 2);
    diamond += " }\n" + t + ".x = " + std::to_string(i) + "\n";
  }
  scan_cleanly(diamond + "Root = T0\n");

  std::string methods = "---@class Obj\nObj = {}\n";
  for (int i = 0; i < 10000; ++i) {
    const std::string k = std::to_string(i);
    // The write to `self` sits two `if` blocks deep, so 10000 bodies must be searched and a single
    // class collects all the fields.
    methods += "function Obj:m" + k + "(a)\n  if a then\n    if a.b then self.f" + k + " = a.b end\n  end\nend\n";
  }
  scan_cleanly(methods);

  // The functions nest, and each level has its own `x`, hiding the outer one, but writes the same
  // global `G`.
  scan_cleanly(test::repeated("function f() local x = Make() x.k = 1 function x:m() end G = x ", 5000) + test::repeated("end ", 5000));

  std::string wide = "Wide = {\n";
  for (int i = 0; i < 100000; ++i) wide += "  k" + std::to_string(i) + " = function() end,\n";
  scan_cleanly(wide + "}\n");

  std::string templates = "Host = {}\n";
  for (int i = 0; i < 1000; ++i) {
    const std::string k = std::to_string(i);
    templates += "function Host.make" + k + "()\n  local t = CreateFrame(\"Frame\")\n  t.size = 1\n  function t:Show() end\n";
    // 64 receivers is the most that still get copies, so no local is cut short and 1000 functions
    // give 64000 receiving members.
    for (int r = 0; r < 64; ++r) templates += "  Host.r" + k + "_" + std::to_string(r) + " = t\n";
    templates += "end\n";
  }
  scan_cleanly(templates);
}

TEST(GlobalScanRobustness, TenThousandGlobalsOfEveryShape) {
  std::string source = "M = {}\n";
  for (int i = 0; i < 10000; ++i) {
    const std::string k = std::to_string(i);
    // Gives 2000 of each shape. The number in the name keeps them distinct, while the two `M.`
    // shapes pile 4000 members onto one table.
    switch (i % 5) {
      case 0: source += "G" + k + " = " + k + "\n"; break;
      case 1: source += "function F" + k + "(a) return a end\n"; break;
      case 2: source += "T" + k + " = { a = 1, f = function() end }\n"; break;
      case 3: source += "function M.m" + k + "(x) end\n"; break;
      default: source += "M.k" + k + " = \"v\"\n"; break;
    }
  }
  scan_cleanly(source);
}

}  // namespace
}  // namespace orvane::engine::annotations
