// Call locals of function bodies: keys, reassignment, shadowing and scopes.
#include "engine/annotations/function_locals.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::Lua;

std::vector<std::string> keys(const FunctionLocals& locals) {
  std::vector<std::string> out;
  for (const CallLocal& c : locals.call_locals) out.push_back(c.key + (c.reassigned ? "!" : ""));
  return out;
}

// The Name token starting at the offset.
NameToken name_at(const syntax::SyntaxTree& tree, syntax::TextSize at) {
  const syntax::TokenTable tokens = tree.tokens();
  for (std::uint32_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].start == at && tokens.kind(i) == syntax::SyntaxKind::Name) {
      return NameToken{at, syntax::SyntaxToken(&tree, i).text(), i};
    }
  }
  ADD_FAILURE() << "no name at " << at;
  return {};
}

std::string describe_resolution(const FunctionLocals& locals, const NameResolution* r) {
  if (!r) return "-";
  if (!r->is_call_local) return "plain";
  return locals.call_locals.at(r->index).key;
}

// What the name at the n-th occurrence of `needle` resolves to: "-" for nothing, "plain", or the call local's key.
std::string resolution(const Lua& lua, const FunctionLocals& locals, std::string_view needle, std::size_t n = 0) {
  std::size_t at = 0;
  for (std::size_t i = 0; i <= n; ++i) at = lua.tree.source().find(needle, i == 0 ? 0 : at + 1);
  return describe_resolution(locals, locals.resolution_at(name_at(lua.tree, static_cast<syntax::TextSize>(at))));
}

// What every Name token of the text resolves to, in token order.
std::vector<std::string> all_resolutions(const syntax::SyntaxTree& tree, const FunctionLocals& locals) {
  std::vector<std::string> out;
  const syntax::TokenTable tokens = tree.tokens();
  for (std::uint32_t i = 0; i < tokens.size(); ++i) {
    if (tokens.kind(i) != syntax::SyntaxKind::Name) continue;
    out.push_back(describe_resolution(locals, locals.resolution_at(NameToken{tokens[i].start, syntax::SyntaxToken(&tree, i).text(), i})));
  }
  return out;
}

TEST(FunctionLocals, KeysAndResolutions) {
  Lua lua(
      "local top = CreateFrame('Frame')\n"
      "function M.Init()\n"
      "  local f = CreateFrame('Frame'); function f:OnShow() end\n"
      "  local a, b = g()\n"
      "  local c = g(), 2\n"
      "  ---@type Frame\n  local typed = g()\n"
      "  local klass = g() ---@class K\n"
      "  top:Show()\n"
      "end\n"
      "function M.Other()\n  local f = CreateFrame('Frame')\n  f:Hide()\nend\n");
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  EXPECT_EQ(keys(locals), (std::vector<std::string>{"f#1", "f#2"}));
  EXPECT_EQ(resolution(lua, locals, "f:OnShow"), "f#1");
  EXPECT_EQ(resolution(lua, locals, "f:Hide"), "f#2");
  EXPECT_EQ(resolution(lua, locals, "top:Show"), "-");
  auto on_show = lua.find(syntax::SyntaxKind::FunctionDefinition, "function f:OnShow");
  EXPECT_EQ(call_local_at(locals, on_show), 0u);
  EXPECT_EQ(locals.call_locals[0].call.text(), "CreateFrame('Frame')");
}

TEST(FunctionLocals, KeyCountsPastOneDigit) {
  // The count is written digit by digit: counts of two and three digits keep every digit, and
  // a name that ends in digits itself stays apart from its count.
  std::string source;
  for (int i = 0; i < 101; ++i) source += "function F" + std::to_string(i) + "()\n  local f1 = g()\nend\n";
  Lua lua(source);
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  ASSERT_EQ(locals.call_locals.size(), 101u);
  EXPECT_EQ(locals.call_locals[8].key, "f1#9");
  EXPECT_EQ(locals.call_locals[9].key, "f1#10");
  EXPECT_EQ(locals.call_locals[99].key, "f1#100");
  EXPECT_EQ(locals.call_locals[100].key, "f1#101");
}

TEST(FunctionLocals, LongBodiesKeepEveryPendingStatement) {
  // A block pushes all its statements at once: far more than the walk's first room, and each
  // one's scope and order must survive the growth.
  constexpr int kCount = 700;
  std::string source = "function F()\n";
  for (int i = 0; i < kCount; ++i) source += "  local v" + std::to_string(i) + " = g()\n";
  for (int i = 0; i < kCount; i += 233) source += "  use(v" + std::to_string(i) + ")\n";
  source += "  local v0 = g()\n  use(v0)\nend\n";
  Lua lua(source);
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  ASSERT_EQ(locals.call_locals.size(), static_cast<std::size_t>(kCount + 1));
  EXPECT_EQ(locals.call_locals.front().key, "v0#1");
  EXPECT_EQ(locals.call_locals[kCount - 1].key, "v699#1");
  EXPECT_EQ(locals.call_locals.back().key, "v0#2");
  EXPECT_EQ(resolution(lua, locals, "v0)"), "v0#1");
  EXPECT_EQ(resolution(lua, locals, "v233)"), "v233#1");
  EXPECT_EQ(resolution(lua, locals, "v699)"), "v699#1");
  EXPECT_EQ(resolution(lua, locals, "v0)", 1), "v0#2");
}

TEST(FunctionLocals, CallLocalAtAgreesWithTheResolutions) {
  // The lookup keeps its own list of call-local names; for every node it must answer what the
  // full resolution list says: the last resolution of the first name, a call local never reassigned.
  for (const char* source : {"function F()\n  local f = g()\n  f.x = 1\n  local h = g()\n  h = 2\n  function f:M() end\n"
                             "  local f = g(); f:N(h)\n  do local f = 3; f.y = f end\nend\n",
                             "local t = g()\nfunction A(a)\n  local a = a.b()\n  a.c = t.d\nend\n",
                             "function B()\n  for i, v in g() do local w = v() ; w.z = i end\nend\n"}) {
    SCOPED_TRACE(source);
    Lua lua(source);
    const FunctionLocals locals = collect_function_locals(lua.tree, 0);
    std::size_t answered = 0;
    for (syntax::SyntaxNode n : lua.tree.root().descendant_nodes()) {
      std::optional<std::uint64_t> expected;
      if (auto name = first_name_token(n)) {
        const NameResolution* r = locals.resolution_at(*name);
        if (r && r->is_call_local == 1 && r->index < locals.call_locals.size() &&
            !locals.call_locals[r->index].reassigned) {
          expected = r->index;
        }
      }
      EXPECT_EQ(call_local_at(locals, n), expected) << "node " << n.index() << " " << n.text();
      if (expected) ++answered;
    }
    EXPECT_GT(answered, 0u);
  }
}

TEST(FunctionLocals, ReassignmentShadowingAndScopes) {
  Lua lua(
      "function F()\n"
      "  local x = f()\n"
      "  x = g()\n"
      "  local y = f()\n"
      "  function y() end\n"
      "  local z = f()\n"
      "  z.field = 1\n"
      "  local w = w\n"
      "  for i, z in pairs(t) do use(z) end\n"
      "  local function lf(z) use(z) end\n"
      "  do local inner = f() end\n"
      "  use(inner, z)\n"
      "end\n"
      "function obj:m() use(self) end\n");
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  EXPECT_EQ(keys(locals), (std::vector<std::string>{"x#1!", "y#1!", "z#1", "inner#1"}));
  // A reassigned call local keeps its resolutions, but `call_local_at` no longer answers.
  EXPECT_EQ(resolution(lua, locals, "x = g()"), "x#1");
  EXPECT_EQ(call_local_at(locals, lua.find(syntax::SyntaxKind::AssignStatement, "x = g()")), std::nullopt);
  EXPECT_EQ(call_local_at(locals, lua.find(syntax::SyntaxKind::AssignStatement, "z.field")), 2u);
  // `local w = w`: the value refers to the outer name (none here).
  EXPECT_EQ(resolution(lua, locals, "w\n"), "-");
  // Loop variables and parameters shadow the call local inside their scope only.
  EXPECT_EQ(resolution(lua, locals, "z) end", 0), "plain");
  EXPECT_EQ(resolution(lua, locals, "z) end", 1), "plain");
  EXPECT_EQ(resolution(lua, locals, "z)\nend"), "z#1");
  // The end of a block ends its locals.
  EXPECT_EQ(resolution(lua, locals, "inner, z"), "-");
  // A method declares `self`.
  EXPECT_EQ(resolution(lua, locals, "self)"), "plain");
}

// Statements that bind nothing below them are read in one run; beside them, a value that defines
// a function, a block that declares and a block that does not must keep their own scopes.
TEST(FunctionLocals, PlainReadsBesideScopes) {
  Lua lua(
      "function F()\n"
      "  local x = g()\n"
      "  t.a = x.b\n"
      "  t.c, t.d = x, function() local q = g() q.y = x end\n"
      "  do use(x) end\n"
      "  do local x = 1 use(x) end\n"
      "  if c then t.e = x else t.f = q end\n"
      "end\n");
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  EXPECT_EQ(keys(locals), (std::vector<std::string>{"x#1", "q#1"}));
  EXPECT_EQ(resolution(lua, locals, "x.b"), "x#1");
  EXPECT_EQ(resolution(lua, locals, "t.a"), "-");
  EXPECT_EQ(resolution(lua, locals, "x, function"), "x#1");
  EXPECT_EQ(resolution(lua, locals, "q.y"), "q#1");
  EXPECT_EQ(resolution(lua, locals, "x end\n"), "x#1");
  EXPECT_EQ(resolution(lua, locals, "x) end", 0), "x#1");
  EXPECT_EQ(resolution(lua, locals, "x) end", 1), "plain");
  EXPECT_EQ(resolution(lua, locals, "x else"), "x#1");
  EXPECT_EQ(resolution(lua, locals, "q end\nend"), "-");
}

// A function-body block that declares nothing has no scope of its own: what it assigns and reads
// is the enclosing body's, while a block beside it that declares still hides the outer name.
TEST(FunctionLocals, BlocksThatDeclareNothing) {
  Lua lua(
      "function F()\n"
      "  local x = f()\n"
      "  local y = f()\n"
      "  if c then x = 1 else use(y) end\n"
      "  if d then local y = 2 y = 3 end\n"
      "  while e do if g then use(y) end end\n"
      "  if h then local function y() end use(y, 1) end\n"
      "  use(y, 2)\n"
      "end\n");
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  EXPECT_EQ(keys(locals), (std::vector<std::string>{"x#1!", "y#1"}));
  EXPECT_EQ(resolution(lua, locals, "x = 1"), "x#1");
  EXPECT_EQ(resolution(lua, locals, "y) end\n  if d"), "y#1");
  EXPECT_EQ(resolution(lua, locals, "y = 3"), "plain");
  EXPECT_EQ(resolution(lua, locals, "y) end end"), "y#1");
  // A local function declares its name in the block that holds it.
  EXPECT_EQ(resolution(lua, locals, "y, 1)"), "plain");
  EXPECT_EQ(resolution(lua, locals, "y, 2)"), "y#1");
}

// File-level code without a function is skipped; functions inside file-level expressions are not.
TEST(FunctionLocals, FunctionsInsideFileLevelExpressions) {
  Lua lua(
      "local top = g()\n"
      "local t = setmetatable({}, { __index = function(self, k) local v = g(k) return v end })\n"
      "local ok = cond and (function() local w = g() w.x = 1 end)() or a.b:c(function() local u = g() u:Go(a.u, { u = 1 }, u) end)\n"
      "top.x = top\n");
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  EXPECT_EQ(keys(locals), (std::vector<std::string>{"v#1", "w#1", "u#1"}));
  EXPECT_EQ(resolution(lua, locals, "v end"), "v#1");
  EXPECT_EQ(resolution(lua, locals, "k) return"), "plain");
  EXPECT_EQ(resolution(lua, locals, "w.x"), "w#1");
  EXPECT_EQ(resolution(lua, locals, "u:Go"), "u#1");
  // Field names and table keys are no name references.
  EXPECT_EQ(resolution(lua, locals, "u, {"), "-");
  EXPECT_EQ(resolution(lua, locals, "u = 1"), "-");
  EXPECT_EQ(resolution(lua, locals, "u) end"), "u#1");
  EXPECT_EQ(resolution(lua, locals, "top.x"), "-");
}

// The sites the walk lists are every function definition and assignment in pre-order (but
// file-level assignments with one target), with their innermost enclosing definition, as a plain
// walk of the whole tree finds them: code the walk reads no names of (parameters, `local` names,
// file-level code) and broken text included.
TEST(FunctionLocals, DeclarationSitesFollowAPlainPreOrderWalk) {
  struct Reference {
    const syntax::SyntaxTree& tree;
    std::vector<DeclarationSite> sites;
    void walk(std::uint32_t node, bool in_function, std::uint32_t enclosing) {
      const syntax::SyntaxKind kind = tree.node_kind(node);
      if (kind == syntax::SyntaxKind::FunctionDefinition || (kind == syntax::SyntaxKind::AssignStatement &&
                                                            (in_function || target_count(node) >= 2))) {
        sites.push_back({node, enclosing, in_function});
        if (kind == syntax::SyntaxKind::FunctionDefinition) {
          enclosing = static_cast<std::uint32_t>(sites.size() - 1);
          in_function = true;
        }
      }
      for (syntax::SyntaxElement e : syntax::SyntaxNode(&tree, node).children()) {
        if (e.is_node()) walk(e.entry().index(), in_function, enclosing);
      }
    }
    std::size_t target_count(std::uint32_t node) const {
      const std::optional<syntax::SyntaxNode> vars = syntax::SyntaxNode(&tree, node).variable_list();
      return vars ? vars->var_children().size() : 0;
    }
  };
  for (const char* source : {
           "a, b = 1, 2\nT.x = function() local y = g() y.z = 1 end\nfunction M:m(p)\n  self.v = p\n"
           "  for i = 1, (function() q = 1 end)() do w = i end\n  local t = { f = function() r = 2 end }\nend\n",
           "local x = 1\nif c then local f = function() do u = 1 end end else v = 2 end\nwhile c do n = n + 1 end\n",
           "(function() q = 1 end)().x = 2\nlocal t <const> = function() k = 1 end\nrepeat z = 1 until z\n",
           "function f(a = 1) x = 2 end\nlocal x, = function() y = 1 end\nfor = function() w = 1 end\n",
           "function g(...) local function h(a) a.b = 1 end return function() c = 1 end end\n",
           "x = 1\nt[k], u.v = 1, 2\na, = 1\n, b = 2\nT.f = function() p, q = 1 end\n",
       }) {
    SCOPED_TRACE(source);
    Lua lua(source);
    std::vector<DeclarationSite> sites;
    const FunctionLocals with_sites = collect_function_locals(lua.tree, 0, ScanNodeIndex(lua.tree), sites);
    Reference reference{lua.tree, {}};
    reference.walk(0, false, DeclarationSite::kNone);
    ASSERT_EQ(sites.size(), reference.sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
      EXPECT_EQ(sites[i].node, reference.sites[i].node) << i;
      EXPECT_EQ(sites[i].enclosing, reference.sites[i].enclosing) << i;
      EXPECT_EQ(sites[i].in_function, reference.sites[i].in_function) << i;
    }
    // Listing sites changes nothing the walk resolves.
    const FunctionLocals without = collect_function_locals(lua.tree, 0);
    EXPECT_EQ(keys(with_sites), keys(without));
    EXPECT_EQ(all_resolutions(lua.tree, with_sites), all_resolutions(lua.tree, without));
  }
}

TEST(FunctionLocals, ChunkLocalsAreNotTracked) {
  Lua lua("local f = CreateFrame('Frame')\nfunction f:OnShow() end\nf:Hide()\n");
  FunctionLocals locals = collect_function_locals(lua.tree, 0);
  EXPECT_TRUE(locals.call_locals.empty());
  // The method's `self` is declared, but no name outside a body sees a declaration.
  for (const std::string& r : all_resolutions(lua.tree, locals)) EXPECT_EQ(r, "-");
  // A start outside the tree stops, as reading the node would, before any mark is read.
  const auto outside = static_cast<std::uint32_t>(lua.tree.nodes().size());
  EXPECT_THROW((void)collect_function_locals(lua.tree, outside), platform::InvariantError);
}

// Names are resolved only when asked, from the declarations the walk kept: every Name token must
// get the answer of a plain recursive resolver that tracks scopes as it reads, whatever is
// declared after the name, shadowed, redeclared or nested around it.
TEST(FunctionLocals, AnswersWhenAskedMatchAResolverThatReadsInOrder) {
  struct Reference {
    const syntax::SyntaxTree& tree;
    const FunctionLocals& locals;
    std::map<std::string, std::vector<std::string>, std::less<>> visible;
    std::vector<std::vector<std::string>> scopes;
    std::map<std::uint32_t, std::string> read;  // token to its answer, for the tokens read

    void declare(std::string name, std::string answer) {
      visible[name].push_back(std::move(answer));
      if (!scopes.empty()) scopes.back().push_back(std::move(name));
    }
    void close() {
      for (const std::string& name : scopes.back()) visible[name].pop_back();
      scopes.pop_back();
    }
    void read_token(std::uint32_t token) {
      const std::string_view name = syntax::SyntaxToken(&tree, token).text();
      auto it = visible.find(name);
      read[token] = it == visible.end() || it->second.empty() ? "-" : it->second.back();
    }
    std::string answer_of_local(const syntax::SyntaxNode& statement) const {
      for (const CallLocal& c : locals.call_locals) {
        if (c.call.index() != statement.index() && c.call.parent() && c.call.parent()->parent() &&
            c.call.parent()->parent()->index() == statement.index()) {
          return c.key;
        }
      }
      return "plain";
    }
    void children(const syntax::SyntaxNode& n, bool in_function) {
      for (syntax::SyntaxElement e : n.children()) {
        if (e.is_node()) walk(e.as_node(), in_function);
      }
    }
    void walk(const syntax::SyntaxNode& n, bool in_function) {
      using K = syntax::SyntaxKind;
      switch (n.kind()) {
        case K::FunctionDefinition: {
          bool is_local = false;
          std::optional<syntax::SyntaxToken> plain;
          std::optional<syntax::SyntaxNode> path;
          for (syntax::SyntaxElement e : n.children()) {
            if (e.is_token() && e.kind() == K::LocalKeyword) is_local = true;
            if (e.is_token() && e.kind() == K::Name && !plain) plain = e.as_token();
            if (e.is_node() && e.kind() == K::DotAccess && !path) path = e.as_node();
          }
          if (path) {
            if (auto base = first_name_token(*path)) read_token(base->token);
          }
          if (plain && is_local && in_function) declare(std::string(plain->text()), "plain");
          scopes.emplace_back();
          if (path && path->has_child_of_kind(K::Colon)) declare("self", "plain");
          if (auto params = n.parameter_list()) {
            for (syntax::SyntaxElement e : params->children()) {
              if (e.is_token() && e.kind() == K::Parameter) declare(std::string(e.as_token().text()), "plain");
            }
          }
          for (syntax::SyntaxElement e : n.children()) {
            if (e.is_node() && e.kind() == K::Block) walk(e.as_node(), true);
          }
          close();
          return;
        }
        case K::LocalAssignStatement: {
          std::vector<std::string> names;
          for (syntax::SyntaxElement e : n.children()) {
            if (!e.is_node()) continue;
            if (e.kind() == K::ExpressionList) walk(e.as_node(), in_function);
            if (e.kind() == K::NameList) {
              for (syntax::SyntaxElement t : e.as_node().children()) {
                if (t.is_token() && t.kind() == K::Name) names.emplace_back(t.as_token().text());
              }
            }
          }
          if (!in_function) return;
          const std::string answer = names.size() == 1 ? answer_of_local(n) : "plain";
          for (std::string& name : names) declare(std::move(name), answer);
          return;
        }
        case K::ForCountLoop:
        case K::ForInLoop:
          for (syntax::SyntaxElement e : n.children()) {
            if (e.is_node() && e.kind() != K::Block) walk(e.as_node(), in_function);
          }
          scopes.emplace_back();
          if (in_function) {
            for (syntax::SyntaxElement e : n.children()) {
              if (e.is_token() && e.kind() == K::Name) declare(std::string(e.as_token().text()), "plain");
              if (e.is_node() && e.kind() == K::NameList) {
                for (syntax::SyntaxElement t : e.as_node().children()) {
                  if (t.is_token() && t.kind() == K::Name) declare(std::string(t.as_token().text()), "plain");
                }
              }
            }
          }
          for (syntax::SyntaxElement e : n.children()) {
            if (e.is_node() && e.kind() == K::Block) walk(e.as_node(), in_function);
          }
          close();
          return;
        case K::Block:
          scopes.emplace_back();
          children(n, in_function);
          close();
          return;
        case K::NameRef:
          if (auto name = n.child_token_of_kind(K::Name)) read_token(name->index());
          return;
        default: children(n, in_function); return;
      }
    }
  };
  std::string deep = "function Deep()\n";
  for (int i = 0; i < 300; ++i) deep += "do local d = g() d.x = d\n";
  for (int i = 0; i < 300; ++i) deep += "end use(d)\n";
  deep += "end\n";
  for (const std::string& source : std::vector<std::string>{
           // A closed block's run of redeclarations is passed over to the outer local.
           "function R()\n  local x = g()\n  do\n    local x = h()\n    local x = k()\n    x.i = 1\n  end\n  x.o = 2\n"
           "  for i = 1, 2 do local x = g() local x = h() end\n  x.p = 3\nend\n",
           // Shadowed later in the body, redeclared, and read before the redeclaration.
           "function F()\n  use(x)\n  local x = g()\n  x.a = 1\n  local x = h()\n  x.b = x\n  do local x = 1 x.c = 2 end\n"
           "  x.d = 3\n  if c then local x = k() x.e = 4 else x.f = 5 end\n  x.g = 6\nend\nx.h = 7\n",
           // The value reads the outer name; a local function sees itself; parameters and loop names hide.
           "function G(a)\n  local a = a.b()\n  local function rec(n) return rec(n - 1) end\n"
           "  local v = function() return v end\n  for a = a, 10 do a.x = a end\n  for k, a in pairs(a) do use(k, a) end\n"
           "  repeat local r = g() until r\n  while a do local a = g() a.y = 1 end\n  return a\nend\n",
           // Nested functions: a path's root read before the parameters that share its name, `self` in methods.
           "function H()\n  local t = g()\n  function t.m(t) t.z = 1 end\n  function t:n() self.q = t end\n"
           "  local o = function(...) local t = g() return function() t.w = o end end\n  return t\nend\n"
           "function M:m(self2) local self = g() self.v = 1 end\n",
           // Declarations after the reads in the same statement, and file-level code around bodies.
           "local top = g()\nlocal f = function() local top = g() top.x = top end\ntop.y = f\n"
           "T.cb = function(x, x) local y, y = x() return y end\n",
           // Broken text.
           "function (a) local b = a( end\nlocal = g()\nfunction K( local c = g() c.x = 1\nfor i in do i.x = 1 end\n",
           // Deeper than the walk's first room for pending items.
           deep,
       }) {
    SCOPED_TRACE(source);
    Lua lua(source);
    const FunctionLocals locals = collect_function_locals(lua.tree, 0);
    Reference reference{lua.tree, locals, {}, {}, {}};
    reference.walk(lua.tree.root(), false);
    const syntax::TokenTable tokens = lua.tree.tokens();
    std::size_t local_answers = 0;
    for (std::uint32_t i = 0; i < tokens.size(); ++i) {
      if (tokens.kind(i) != syntax::SyntaxKind::Name) continue;
      const NameToken name{tokens[i].start, syntax::SyntaxToken(&lua.tree, i).text(), i};
      const auto expected = reference.read.find(i);
      const std::string got = describe_resolution(locals, locals.resolution_at(name));
      EXPECT_EQ(got, expected == reference.read.end() ? "-" : expected->second) << name.text << " at " << name.start;
      if (got != "-") ++local_answers;
    }
    EXPECT_GT(local_answers, 0u);
  }
}

}  // namespace
}  // namespace orvane::engine::annotations
