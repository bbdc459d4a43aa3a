// Captured locals: where the pre-pass finds each local assigned, and the entry versions a
// function body gets for locals assigned where it cannot see in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "engine/analysis/annotation_prescan.hpp"
#include "engine/analysis/ir/captured_locals.hpp"
#include "engine/analysis/ir/definition_prescan.hpp"
#include "engine/analysis/ir/walk.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/versions.hpp"
#include "expr_printer.hpp"
#include "function_stand_ins.hpp"
#include "ir_fixture.hpp"
#include "symbol_lookup.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// "name@declaration: [function]start-end ..." per entry, sorted.
std::vector<std::string> capture_entries(std::string_view source) {
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  const ir::CaptureResult result = ir::capture_prepass(tree);
  std::vector<std::string> out;
  for (const auto& [key, entry] : result.capture_map) {
    EXPECT_TRUE(result.captured_names.contains(key.name));
    std::string line = key.name + "@" + std::to_string(key.declaration) + " in " +
                       (entry.declaring_function ? std::to_string(*entry.declaring_function) : "-") + ":";
    for (const AssignmentSite& site : entry.sites)
      line += " " + (site.function ? std::to_string(*site.function) : "-") + "/" + std::to_string(site.start) + "-" +
              std::to_string(site.end);
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  EXPECT_EQ(result.captured_names.size(), out.size() == 0 ? 0 : result.captured_names.size());
  return out;
}

TEST(CapturedLocals, PrepassRecordsAssignmentSites) {
  struct Case {
    const char* source;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      // Offsets:       0         10        20        30
      {"local x = 1\nx = 2\n", {"x@0 in -: -/12-17"}},
      {"local x\nlocal function f() x = 1 end\n", {"x@0 in -: 8/27-32"}},
      // Two names of one statement share the key; the later one of a name wins the search.
      {"local a, a = 1, 2\na = 3\n", {"a@0 in -: -/18-23"}},
      // Parameters are declared by the function; a global assignment records nothing.
      {"local function f(p) p = 1 end\ng = 1\n", {"p@0 in 0: 0/20-25"}},
      // Loop variables after the header; fields and unknown names are not sites.
      {"for i = 1, 2 do i = 3 end\nt.x = 1\n", {"i@0 in -: -/16-21"}},
      // A non-local function statement assigns its name; `local function` declares it.
      {"local f\nfunction f() end\nlocal function g() end\n", {"f@0 in -: -/8-24"}},
      // The value of a `local` sees the new name; a shadowing local in a block ends with it.
      {"local x = 1\ndo local x = 2 x = 3 end\nx = 4\n", {"x@0 in -: -/37-42", "x@15 in -: -/27-32"}},
      {"local y = 1\n", {}},
      // One local assigned again and again, in and out of a function: one entry, every site.
      {"local x\nx = 1\nlocal function f() x = 2 end\nx = 3\n", {"x@0 in -: -/8-13 14/33-38 -/43-48"}},
      // Function literals deep inside expressions: call arguments, table values, a loop
      // header, a condition, an indexed call; a string naming `function` holds none.
      {"local x\nf(g(function() x = 1 end))\n", {"x@0 in -: 12/23-28"}},
      {"local x\nlocal t = {a = {function() x = 1 end}}\n", {"x@0 in -: 24/35-40"}},
      {"local x\nfor i = 1, (function() x = 1 return 2 end)() do end\n", {"x@0 in -: 20/31-36"}},
      {"local x\nwhile h(function() x = 1 end) do end\n", {"x@0 in -: 16/27-32"}},
      {"local x\nt[k or function() x = 1 end].v = -#(function() x = 2 end)\n", {"x@0 in -: 15/26-31 44/55-60"}},
      {"local x\nlocal s = \"function\" .. tostring(x)\nx = 1\n", {"x@0 in -: -/44-49"}},
      // The word earlier in the same expression, or inside a name, does not hide a literal after it.
      {"local x\nlocal s = \"function\" .. g(function() x = 1 end)\n", {"x@0 in -: 34/45-50"}},
      {"local x\ng(myfunction, function() x = 1 end)\n", {"x@0 in -: 22/33-38"}},
      // A return's values hold literals only as expressions do.
      {"local x\nreturn function() x = 1 end\n", {"x@0 in -: 15/26-31"}},
      {"local x\nlocal function f() return \"function\", function() x = 1 end end\n", {"x@0 in -: 46/57-62"}},
      {"local x\nlocal function f() if x then return \"function\" end x = 1 end\n", {"x@0 in -: 8/59-64"}},
  };
  for (const Case& c : cases) EXPECT_EQ(capture_entries(c.source), c.entries) << c.source;
}

// Past a few dozen visible locals the latest one of a name is found through an index by
// name, kept right as blocks end: the same entries as the search from the end gives.
TEST(CapturedLocals, ManyVisibleLocalsFindTheLatestOfTheName) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "local a" + std::to_string(i) + "\n";
  const std::string source =
      "local x\n" + many + "do local x\n" + many + "x = 1 end\n" + many + "x = 2\nlocal function f() x = 3 end\n";
  const std::size_t outer = source.find("local x\n");
  const std::size_t inner = source.find("local x\n", outer + 1);
  const std::size_t first = source.find("x = 1");
  const std::size_t second = source.find("x = 2");
  const std::size_t in_f = source.find("x = 3");
  const std::size_t f = source.find("local function f");
  const std::vector<std::string> expected = {
      "x@" + std::to_string(outer) + " in -: -/" + std::to_string(second) + "-" + std::to_string(second + 5) + " " +
          std::to_string(f) + "/" + std::to_string(in_f) + "-" + std::to_string(in_f + 5),
      "x@" + std::to_string(inner) + " in -: -/" + std::to_string(first) + "-" + std::to_string(first + 5),
  };
  EXPECT_EQ(capture_entries(source), expected);
}

// Past the few locals searched in place: a name whose only local ended with its block is
// unknown again (its assignment is a global's), and a redeclared name in one block keeps
// the newer local until the block ends.
TEST(CapturedLocals, ManyVisibleLocalsForgetTheLocalsOfEndedBlocks) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "local a" + std::to_string(i) + "\n";
  const std::string source = "local z\ndo local y\n" + many + "y = 1 local z\n" + many + "z = 2 end\n" + many +
                             "y = 3\nz = 4\n";
  const std::size_t outer_z = 0;
  const std::size_t y = source.find("local y");
  const std::size_t inner_z = source.find("local z", 1);
  const std::size_t y1 = source.find("y = 1");
  const std::size_t z2 = source.find("z = 2");
  const std::size_t z4 = source.find("z = 4");
  const auto site = [](std::size_t at) { return "-/" + std::to_string(at) + "-" + std::to_string(at + 5); };
  std::vector<std::string> expected = {
      "y@" + std::to_string(y) + " in -: " + site(y1),
      "z@" + std::to_string(outer_z) + " in -: " + site(z4),
      "z@" + std::to_string(inner_z) + " in -: " + site(z2),
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(capture_entries(source), expected);
}

// The entry versions of `name`'s root symbol: "version<-source in scope".
std::vector<std::string> entry_versions(const AnalysisContext& ctx, std::string_view name) {
  const SymbolIndex symbol = root_symbol(ctx, name);
  std::vector<std::string> out;
  const Symbol& s = ctx.symbol(symbol);
  for (std::size_t v = 0; v < s.versions.size(); ++v) {
    if (!ctx.synthetic_versions.contains({symbol, v})) continue;
    const auto& records = ctx.ir_state.entry_version_sources;
    const auto source = std::find_if(records.begin(), records.end(), [&](const EntryVersionRecord& r) {
      return r.symbol == symbol && r.version == v;
    });
    EXPECT_NE(source, records.end());
    if (source == records.end()) continue;
    EXPECT_EQ(*s.versions[v].source, source->source.reference);
    EXPECT_EQ(s.versions[v].scope, source->source.scope);
    out.push_back(std::to_string(v) + "<-" + show(ctx, *s.versions[v].source) + " in " +
                  std::to_string(s.versions[v].scope.value()));
  }
  return out;
}

TEST(CapturedLocals, EntryVersionsOfFunctionBodies) {
  struct Case {
    const char* source;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      // The assignment ends before the function: the body reads the assigned version.
      {"local x = 1\nx = 2\nlocal function f() g(x) end\n", {}},
      // Assigned after the definition: the body's entry version, widened after the walk,
      // merges the declaration's value with every later one.
      {"local x = 1\nlocal function f() g(x) end\nx = 2\n", {"1<-Merge[Ref(x@0),Num(2)] in 1"}},
      // Assigned inside another function.
      {"local x\nlocal function a() x = 1 end\nlocal function b() g(x) end\n", {"2<-Merge[Num(1)] in 2"}},
      // Only the function that reads the local gets one.
      {"local x = 1\nlocal function outer() local function inner() g(x) end end\nx = 2\n", {"1<-Merge[Ref(x@0),Num(2)] in 2"}},
      // Parameters never do.
      {"local function f(p) local function h() g(p) end p = 1 end\n", {}},
  };
  for (const Case& c : cases) {
    Built b = build_functions(c.source);
    const std::string name = std::string_view(c.source).find("local x") != std::string_view::npos ? "x" : "f";
    if (name == "x")
      EXPECT_EQ(entry_versions(b.ctx, name), c.entries) << c.source;
    else
      EXPECT_TRUE(b.ctx.synthetic_versions.empty()) << c.source;
  }
}

// A body reading more captured locals than it keeps in a short list, each of them twice
// (and once more after the list gave way): still one entry version per local.
TEST(CapturedLocals, ManyCapturedLocalsInOneBodyGetOneEntryVersionEach) {
  constexpr int COUNT = 24;
  std::string decls;
  std::string reads;
  std::string later;
  for (int i = 0; i < COUNT; ++i) {
    const std::string v = "v" + std::to_string(i);
    decls += "local " + v + " = 0\n";
    reads += "g(" + v + ", " + v + ")\n";
    later += v + " = 1\n";
  }
  Built b = build_functions(decls + "local function f()\n" + reads + "g(v0)\nend\n" + later);
  for (int i = 0; i < COUNT; ++i) {
    const std::string v = "v" + std::to_string(i);
    EXPECT_EQ(entry_versions(b.ctx, v).size(), 1u) << v;
  }
}

// Bodies are skipped unwalked where no captured local reaches their start: every entry
// version made must sit in a body the reach check lets through, and a skipped body is one
// the full check would also have left alone.
TEST(CapturedLocals, ReachCheckLetsThroughEveryBodyWithEntryVersions) {
  struct Case {
    const char* source;
    std::size_t entry_versions;
    std::size_t bodies_let_through;
  };
  const Case cases[] = {
      {"local x = 1\nlocal function f() g(x) end\nx = 2\n", 1, 1},
      {"local x = 1\nx = 2\nlocal function f() g(x) end\n", 0, 0},
      {"local x\nlocal function a() x = 1 end\nlocal function b() g(x) end\n", 1, 2},
      {"local function f() f = nil end\nlocal function h() f() end\n", 1, 2},
      {"local f = function() return f end\nf = 1\n", 1, 1},
      {"local x = 0\nfor i = 1, 3 do local function h() g(x, i) end x = x + i end\n", 1, 1},
      {"local M, n = {}, 0\nfunction M:inc() n = n + 1 end\nfunction M:get() return n end\n", 2, 2},
      {"local x = 1\nlocal x = 2\nlocal function f() g(x) end\nx = 3\n", 1, 1},
      // Parameters never get entry versions, so their sites let no body through.
      {"local function f(p) local function h() g(p) end p = 1 end\n", 0, 0},
      {"local function f(p) local function h() p = 1 end local function k() return p end end\n", 0, 0},
      // A local function and its parameter of the same name share one entry: kept.
      {"local function f(f) local function g() f = 1 end end\nlocal function h() f() end\n", 1, 3},
      {"local x\nf(function() x = 1 end, function() return x end)\n", 1, 2},
  };
  for (const Case& c : cases) {
    const Built b = build(c.source);
    const AnalysisContext& ctx = b.ctx;
    std::size_t let_through = 0;
    for (std::size_t f = 0; f < ctx.functions.size(); ++f)
      let_through += ir::entry_versions_possible(ctx.ir_state.capture_reach, ctx.functions[f].def_node.start);
    EXPECT_EQ(let_through, c.bodies_let_through) << c.source;
    EXPECT_EQ(ctx.synthetic_versions.size(), c.entry_versions) << c.source;
    for (const EntryVersionRecord& record : ctx.ir_state.entry_version_sources) {
      const EntryVersionSource& source = record.source;
      bool found = false;
      for (std::size_t f = 0; f < ctx.functions.size() && !found; ++f) {
        const Function& function = ctx.functions[f];
        if (function.scope != source.scope && ctx.scopes[source.scope.value()].parent != function.scope) continue;
        found = true;
        EXPECT_TRUE(ir::entry_versions_possible(ctx.ir_state.capture_reach, function.def_node.start)) << c.source;
      }
      EXPECT_TRUE(found) << c.source;
    }
  }
}

TEST(CapturedLocals, ReachFoldsEntriesInDeclarationOrder) {
  // x: declared at 0, assigned at file level up to 17; y: declared at 18, assigned in f.
  const syntax::SyntaxTree tree = syntax::parser::parse("local x = 1\nx = 2\nlocal y\nlocal function f() y = 1 end\n");
  const ir::CaptureResult result = ir::capture_prepass(tree);
  const std::vector<CaptureReach> expected = {{0, false, 17}, {18, true, 17}};
  EXPECT_EQ(result.reach, expected);
  const struct {
    TextSize start;
    bool possible;
  } starts[] = {{0, true}, {10, true}, {17, false}, {18, true}, {60, true}};
  for (const auto& s : starts) EXPECT_EQ(ir::entry_versions_possible(result.reach, s.start), s.possible) << s.start;
  EXPECT_FALSE(ir::entry_versions_possible({}, 5));
}

// The entry index against the plain scans, asked at every body's entry for every file
// symbol and every captured local's sites: closures side by side and nested, bodies
// deferred behind their statement (versions made after their scope opened), loops,
// branches, redeclarations and parameters.
TEST(CapturedLocals, EntryIndexAgreesWithThePlainScans) {
  const std::vector<std::string> snippets = {
      "local x = 0\n",
      "x = x + 1\n",
      "local x\n",
      "local function c() x = x + 1 return x end\n",
      "local function r() return x end\n",
      "local f = function() return x end x = 2\n",
      "for i = 1, 2 do local g = function() return x end x = i end\n",
      "while p do local function w() x = nil end x = 1 end\n",
      "if p then x = 3 local function b() return x end else local x = 4 end\n",
      "local function o() local function n() x = 5 end return x end\n",
      "t(function() x = 6 end, function() return x end)\n",
      "local function q(x) local function h() x = 1 end return x end\n",
      "do local x = 7 local function d() return x end x = 8 end\n",
  };
  std::mt19937 rng(17);
  std::uniform_int_distribution<std::size_t> pick(0, snippets.size() - 1);
  ir::WalkSteps steps = ir::default_walk_steps();
  const auto plain_enter = steps.enter_function;
  std::size_t asked = 0;
  steps.enter_function = [&](AnalysisContext& ctx, const ir::WalkState& walk, FunctionIndex f,
                             const syntax::SyntaxNode& block, ScopeIndex scope) {
    for (std::size_t id = 0; id < ctx.symbols.size(); ++id) {
      const SymbolIndex symbol(id);
      const std::uint64_t visible = visible_version(ctx, symbol, scope);
      ASSERT_EQ(walk.entry_versions.visible_at_entry(ctx, symbol, scope), visible) << "symbol " << id;
      ASSERT_EQ(walk.entry_versions.latest_marked(ctx, symbol, visible), latest_marked_version(ctx, symbol, visible));
      ++asked;
    }
    const TextSize start = ctx.function(f).def_node.start;
    for (const auto& captured : ctx.ir_state.capture_map) {
      const auto& key = captured.first;
      const auto& entry = captured.second;
      for (const bool nil : {false, true}) {
        const bool plain = std::any_of(entry.sites.begin(), entry.sites.end(), [&](const AssignmentSite& site) {
          return ir::site_is_relevant(site, entry, start, nil);
        });
        ASSERT_EQ(walk.entry_versions.any_site_relevant(entry, start, nil), plain) << key.name << " at " << start;
      }
    }
    plain_enter(ctx, walk, f, block, scope);
  };
  ir::IrBuildHooks hooks;
  hooks.walk = &steps;
  for (int round = 0; round < 150; ++round) {
    std::string source;
    for (int line = 0; line < 12; ++line) source += snippets[pick(rng)];
    build(source, TestStoreBuilder().build(), {}, hooks);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << source;
      return;
    }
  }
  EXPECT_GT(asked, 1000u);
}

TEST(CapturedLocals, ReadsAfterTheEntrySeeTheEntryVersion) {
  Built b = build_functions("local x = 1\nlocal function f() local y = x end\nx = 2\n");
  const std::optional<SymbolIndex> y = lookup_name(b.ctx, SymbolNameRef::name("y"), ScopeIndex(1));
  ASSERT_TRUE(y);
  EXPECT_EQ(show(b.ctx, *b.ctx.symbol(*y).versions[0].source), "Ref(x@1)");
}

TEST(CapturedLocals, NothingAssignedLeavesTheMapEmpty) {
  Built b = build_functions("local x = 1\nlocal function f() g(x) end\n");
  EXPECT_TRUE(b.ctx.ir_state.capture_map.empty());
  EXPECT_TRUE(b.ctx.synthetic_versions.empty());
}

// A site belongs to the innermost function around it.
TEST(CapturedLocals, NestedFunctionsKeyTheirSites) {
  std::string source = "local x\n";
  for (int i = 0; i < 100; ++i) source += "local function f() ";
  const std::size_t innermost = source.rfind("local function");
  source += "x = 1 ";
  for (int i = 0; i < 100; ++i) source += "end ";
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  const ir::CaptureResult result = ir::capture_prepass(tree);
  ASSERT_EQ(result.capture_map.size(), 1u);
  const CaptureEntry& entry = result.capture_map.begin()->second;
  ASSERT_EQ(entry.sites.size(), 1u);
  EXPECT_EQ(entry.sites[0].function, innermost);
  EXPECT_EQ(entry.declaring_function, std::nullopt);
}

// The definition prescan feeds the pass the root's children one by one: the result is the
// whole-tree pass's, whatever the top level holds (shadowing past the in-place search,
// nested bodies and loops, statements the parser could not read), and the prescan's own
// work is unchanged.
TEST(CapturedLocals, PrescanFedPassMatchesTheWholeTreePass) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "local a" + std::to_string(i) + "\n";
  const std::string sources[] = {
      "",
      "local x\n" + many + "do local x\n" + many + "x = 1 end\n" + many + "x = 2\nlocal function f() x = 3 end\n",
      "local x\nfor i = 1, 2 do local function f() x = i end end\nwhile x do x = nil end\n",
      "local n\nrepeat local n = 1 n = 2 until n\nlocal g = function() n = 3 end\n",
      "local t = {}\nfunction t:m(a) a = 1 t = a end\nreturn function() t = nil end\n",
      "local x\nx = = 1\nlocal function f() x = 2 end\nlocal function (\nx = 3\n",
      "---@generic T\n---@param name `T`\n---@return T\n---@defclass T\nlocal function New(name) end\n"
      "local C = New('C')\nlocal function f() C = nil end\n",
  };
  const auto store = std::make_shared<const PreResolvedGlobals>(PreResolvedGlobals::empty());
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
    const ir::CaptureResult whole = ir::capture_prepass(*tree);
    AnalysisContext fed = new_context(store, tree);
    prescan_annotations(fed);
    const ir::CaptureResult scanned = ir::prescan_definitions_with_captures(fed);
    EXPECT_EQ(scanned.capture_map, whole.capture_map);
    EXPECT_EQ(scanned.captured_names, whole.captured_names);
    EXPECT_EQ(scanned.reach, whole.reach);
    AnalysisContext plain = new_context(store, tree);
    prescan_annotations(plain);
    ir::prescan_definitions(plain);
    EXPECT_EQ(fed.classes.get("C") != nullptr, source.find("@defclass") != std::string::npos);
    EXPECT_EQ(fed.classes.get("C") != nullptr, plain.classes.get("C") != nullptr);
    EXPECT_EQ(fed.tables.size(), plain.tables.size());
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
