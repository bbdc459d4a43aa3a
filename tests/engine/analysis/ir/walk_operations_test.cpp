// The walk's shared operations, its syntax queries, target paths and function records.
#include <gtest/gtest.h>

#include "engine/analysis/ir/function_definition.hpp"
#include "engine/analysis/ir/lowering.hpp"
#include "engine/analysis/ir/syntax_queries.hpp"
#include "engine/analysis/ir/target_expressions.hpp"
#include "engine/analysis/ir/walk_operations.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/support/guarded.hpp"
#include "engine/annotations/lua_fixture.hpp"
#include "engine/analysis/versions.hpp"
#include "expr_printer.hpp"
#include "fake_narrowing.hpp"
#include "lowering_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using annotations::testing::Lua;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

// Keeps overwriting the result, so the last match in traversal order wins. When no node has the
// kind, the root comes back instead of an empty result, so a caller must pass a source that does
// contain the kind.
SyntaxNode last_of(const Lua& lua, SyntaxKind kind) {
  SyntaxNode found = lua.root();
  for (SyntaxNode node : lua.root().descendant_nodes())
    if (node.kind() == kind) found = node;
  return found;
}

// Finds the assignment whose text begins with the given prefix and returns its leftmost target.
// The prefix has to reach far enough to tell the assignments of a source apart, as "t.n =" and "x
// =" do below.
SyntaxNode first_target(const ParsedContext& p, std::string_view statement) {
  return p.find(SyntaxKind::AssignStatement, statement).variable_list()->var_children()[0];
}

// Looks backwards from a read of a path to the call that last gave it its value. The answer is the
// offset of that call's first character, or nothing when the newest assignment is not a plain call
// result.
TEST(SyntaxQueries, CallLastAssignedToAPath) {
  struct Case {
    const char* source;
    std::optional<syntax::TextSize> expected;
  };
  // In the first row "a.b = " takes six characters, so f() starts at 6. With `cond and f() or g()`
  // the rightmost call counts, and g starts at 22. The two-target row yields nothing although h()
  // was assigned earlier: the later assignment hides it and does not itself qualify. A nested do
  // block still sees the outer assignment, but a nested function body does not, since it may run
  // at another time.
  const Case cases[] = {
      {"a.b = f()\ng(a.b)", 6},
      {"a.b = h()\na.b, c = f(), 1\ng(a.b)", std::nullopt},
      {"a.b = t.x\ng(a.b)", std::nullopt},
      {"a.b = cond and f() or g()\ng(a.b)", 22},
      {"a.b = f()\ndo g(a.b) end", 6},
      {"a.b = f()\nlocal function k() g(a.b) end", std::nullopt},
      {"a.c = f()\ng(a.b)", std::nullopt},
  };
  for (const Case& c : cases) {
    Lua lua(c.source);
    // In every row the last dotted access is the a.b passed to g, so the search starts from the
    // read and not from the assignment target.
    const SyntaxNode argument = last_of(lua, SyntaxKind::DotAccess);
    const std::vector<std::string> path{"a", "b"};
    EXPECT_EQ(ir::assigned_call_start(argument, path), c.expected) << c.source;
  }
}

// In `x = y + z.w` the target x is left out as a write and w is a member name, which leaves y and
// z. They come out as z, y because the walk takes the last child first.
TEST(SyntaxQueries, NamesReadInASubtree) {
  Lua read("x = y + z.w");
  EXPECT_EQ(ir::names_read_in(read.root()), (std::vector<std::string>{"z", "y"}));
  Lua definition("function M.f() return q end");
  // Of a definition only the first name directly under its dotted name; nothing of its body.
  EXPECT_EQ(ir::names_read_in(definition.root()), (std::vector<std::string>{"M"}));
  EXPECT_EQ(ir::first_name_text(definition.find(SyntaxKind::DotAccess, "M.f")), "M");
}

// The names a subtree reads, by the node API parent by parent: what the array walk must
// give, in the same order (entry versions are made in it).
std::vector<std::string_view> names_read_by_parents(const SyntaxNode& node) {
  std::vector<std::string_view> out;
  std::vector<SyntaxNode> stack;
  // Children are pushed in source order and popped from the back, so siblings are visited right to
  // left. The tests compare whole vectors, so pushing them the other way would change every
  // expected order.
  auto push_children = [&](const SyntaxNode& n) {
    for (syntax::SyntaxElement e : n.children())
      if (e.is_node()) stack.push_back(e.as_node());
  };
  // Takes only a Name token that is a direct child of the node. A node without one adds nothing.
  auto push_name = [&](const SyntaxNode& n) {
    if (auto t = n.child_token_of_kind(SyntaxKind::Name)) out.push_back(t->text());
  };
  // Starts from the children, so the kind of the starting node itself is never examined. A block
  // or root passed in contributes only what lies below it.
  push_children(node);
  while (!stack.empty()) {
    // The node is copied before the pop, because the pop destroys the stack's element and the
    // pushes below may move the stack's storage.
    const SyntaxNode top = stack.back();
    stack.pop_back();
    if (top.kind() == SyntaxKind::NameRef) {
      const std::optional<SyntaxNode> parent = top.parent();
      // A name directly under a variable list is being written, not read. In `a, b.c, d[e] = ...`
      // that drops a, but b, d and e stay: their parents are the dotted and bracket accesses,
      // which must be read to find the place to store into.
      if (!parent || parent->kind() != SyntaxKind::VariableList) push_name(top);
      push_children(top);
    } else if (top.kind() == SyntaxKind::FunctionDefinition) {
      // Children of a definition are not pushed, so parameters and body stay out of the result.
      // `function M.f(p) return p end` gives M alone, and the anonymous function passed to h gives
      // nothing, so its r is not reported.
      if (auto dotted = top.child_node_of_kind(SyntaxKind::DotAccess)) push_name(*dotted);
    } else {
      push_children(top);
    }
  }
  return out;
}

TEST(SyntaxQueries, NamesReadInMatchTheWalkByParents) {
  const char* const sources[] = {
      "a, b.c, d[e] = f, g(h), i:j(k)",
      "local x = y\nx = x + 1\nfor i = 1, n do t[i] = u end",
      "function M.f(p) return p end\nlocal function g() return q end\nh(function() return r end)",
      "if a then b = c elseif d then e = f else g = h end\nwhile w do w = w - 1 end",
      "local t = { k = v, [key] = val, nested = { deep } }\nreturn t.k, #t, not t, -n",
      "repeat local z = z0 until z and zz\nobj.field.sub = obj.other:method(arg)",
      // Broken code: the parser's error nodes are walked too.
      "x = = y\nf(,\nlocal = 3",
  };
  // One room across every source and block, as the entry scans keep it: nothing of an
  // earlier answer may show in a later one.
  ir::NameReadRoom room;
  // Each source is checked through both overloads, the one that makes its own room and the one
  // that reuses the shared room. A difference between them would point to leftovers in the room.
  for (const char* source : sources) {
    Lua lua(source);
    EXPECT_EQ(ir::name_views_read_in(lua.root()), names_read_by_parents(lua.root())) << source;
    EXPECT_EQ(ir::name_views_read_in(lua.root(), room), names_read_by_parents(lua.root())) << source;
    // Every nested block is also used as a starting point, because a walk that is right from the
    // root could still run past the end of a smaller subtree. The node index in the message tells
    // which block failed.
    for (SyntaxNode block : lua.root().descendant_nodes())
      if (block.kind() == SyntaxKind::Block) {
        EXPECT_EQ(ir::name_views_read_in(block), names_read_by_parents(block)) << source << " at " << block.index();
        EXPECT_EQ(ir::name_views_read_in(block, room), names_read_by_parents(block)) << source << " at " << block.index();
      }
  }
}

// A target path is lowered when it is a chain of dotted members on a local. One bracket anywhere
// in the chain, as in `t[1].x`, makes the whole path yield nothing, not just the part after it.
TEST(TargetPaths, NamesAndDottedMembersOnly) {
  ParsedContext p = parse_with_scopes("local self, t\nx = 1\nself.items.count = 1\nt[1].x = 1\n");
  // The full text of the path is used as the prefix so that the outermost access is found. The
  // inner `self.items` is too short to match "self.items.count".
  auto target = [&](std::string_view prefix, SyntaxKind kind) {
    const std::optional<ExprId> id = ir::lower_target_path(p.ctx(), p.find(kind, prefix), ScopeIndex(0));
    return id ? show(p.ctx(), *id) : std::string("none");
  };
  EXPECT_EQ(target("x", SyntaxKind::NameRef), "none");
  EXPECT_EQ(target("self.items.count", SyntaxKind::DotAccess), "Field(Field(Ref(self@0).items).count)");
  EXPECT_EQ(target("t[1].x", SyntaxKind::DotAccess), "none");

  std::string deep = "local a\na";
  // Builds a chain 5000 members deep, far deeper than ordinary source, to exercise the lowering on
  // long paths.
  for (int i = 0; i < 5000; ++i) deep += ".m";
  deep += " = 1\n";
  ParsedContext chain = parse_with_scopes(deep);
  const std::optional<ExprId> last =
      ir::lower_target_path(chain.ctx(), chain.find(SyntaxKind::DotAccess, "a.m.m"), ScopeIndex(0));
  ASSERT_TRUE(last);
  // One reference for a plus one field for each of the 5000 members makes 5001 expressions. A
  // larger count would mean that some prefix of the chain was lowered more than once, and a
  // smaller one that an inner access was found instead of the outermost.
  EXPECT_EQ(chain.ctx().exprs.size(), 5001u);
}

// Finds the constructor that an `and`/`or` value can fall back to. With `c and {} or {}` the
// answer is the second table, Table(1), and with `({} or c)` it is the one on the left, as the
// right side has none. A bare `{}` gives nothing, so callers have to handle a direct constructor
// themselves.
TEST(WalkOperations, TableConstructorBehindAValue) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"local c return c and {} or {}", "Table(1)"},
      {"local f return f() or {}", "Table(0)"},
      {"local c return ({} or c)", "Table(0)"},
      {"return {}", "none"},
      {"local f return f()", "none"},
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned(c.source);
    const std::optional<ExprId> found = ir::table_constructor_behind(l.ctx(), l.value);
    EXPECT_EQ(found ? show(l.ctx(), *found) : "none", c.expected) << c.source;
  }
}

// The name is found through a union with nil, so a nullable Frame still counts as Frame. A table
// without a name and a type that is not a table both give nothing.
TEST(WalkOperations, ClassNameOfATableType) {
  ContextBuilder b;
  TableInfo frame;
  frame.name = "Frame";
  const TableIndex t = b.table(frame);
  const core::ValueType nullable = core::ValueType::union_of({core::ValueType::table(t), core::ValueType::nil()});
  EXPECT_EQ(ir::table_type_class_name(b.ctx(), nullable), "Frame");
  EXPECT_EQ(ir::table_type_class_name(b.ctx(), core::ValueType::table(b.table())), std::nullopt);
  EXPECT_EQ(ir::table_type_class_name(b.ctx(), core::ValueType::number()), std::nullopt);
}

// The local y is made from version 0 of x, so it is an alias only while version 0 is the visible
// one. The assignment gives x a newer version, and y then holds an older value than x does. x has
// no source to follow and is no alias of anything.
TEST(WalkOperations, AliasOfTheVisibleVersion) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", ScopeIndex(0));
  const SymbolIndex y = b.local("y", ScopeIndex(0), b.ref(x, 0));
  EXPECT_EQ(ir::version_is_alias_of_visible(b.ctx(), y, 0, ScopeIndex(0)), (std::pair{true, x}));
  b.assign(x, ScopeIndex(0), b.constant(core::ValueType::number()));
  EXPECT_FALSE(ir::version_is_alias_of_visible(b.ctx(), y, 0, ScopeIndex(0)).first);
  EXPECT_FALSE(ir::version_is_alias_of_visible(b.ctx(), x, 0, ScopeIndex(0)).first);
}

// A value recorded in an outer scope is visible from an inner one until a change to the same path
// is stamped there. With the change stamped 3, a read at 5 comes after it and finds nothing, while
// a read at 2 comes before it and still gets the value.
TEST(WalkOperations, PathValuesUpToALaterChange) {
  ContextBuilder b;
  const ScopeIndex inner = b.scope(ScopeIndex(0));
  const SymbolIndex t = b.local("t", ScopeIndex(0));
  const FactTarget key = path(t, {"a"});
  const ExprId value = b.constant(core::ValueType::number());
  b.facts().class_fact(ScopeIndex(0), key, value);
  EXPECT_EQ(ir::visible_path_value(b.ctx(), key, inner, 5), value);
  // Writes the stamp straight into the walk state, so the rule can be tested without lowering an
  // assignment.
  b.ctx().ir_state.path_change_stamps[inner].emplace(key, 3);
  EXPECT_EQ(ir::visible_path_value(b.ctx(), key, inner, 5), std::nullopt);
  EXPECT_EQ(ir::visible_path_value(b.ctx(), key, inner, 2), value);
  EXPECT_EQ(ir::visible_path_value(b.ctx(), path(t, {"b"}), inner, 2), std::nullopt);
}

// Offsets are those of the target's own name. The first line is 11 characters long, newline
// included, so in `t.n` the n sits at 13. The next line starts at 26, which is x, and the one
// after at 32, which puts the quote of `t['k']` at 34.
TEST(WalkOperations, TargetNamePositionsAndSelfReadingValues) {
  ParsedContext p = parse_with_scopes("local t, x\nt.n = t.n or 0\nx = 1\nt['k'] = 2\nt[x] = 3\n");
  AnalysisContext& ctx = p.ctx();
  // `t.n or 0`: its left side reads the target.
  const ExprId read = ir::lower_subexpression(ctx, *syntax::AstExpr::cast(p.find(SyntaxKind::BinaryExpression, "t.n or")),
                                              ScopeIndex(0))
                          .value;
  ir::record_target_name_position(ctx, first_target(p, "t.n ="), read, false);
  EXPECT_EQ(ctx.ir_state.target_value_offsets.at(13), read);
  ASSERT_EQ(ctx.ir_state.self_referencing_values.size(), 1u);
  // What is kept is the part of the value that reads the target, `t.n`, and not the whole `t.n or
  // 0`.
  EXPECT_EQ(show(ctx, *ctx.ir_state.self_referencing_values.begin()), "Field(Ref(t@0).n)");

  // With the last argument true, the offset is also entered among the declared targets.
  ir::record_target_name_position(ctx, first_target(p, "x ="), read, true);
  EXPECT_TRUE(ctx.ir_state.declared_target_offsets.contains(26));
  ir::record_target_name_position(ctx, p.find(SyntaxKind::BracketAccess, "t['k']"), read, false);
  EXPECT_TRUE(ctx.ir_state.target_value_offsets.contains(34));
  // The count is taken first because `t[x]` has a key that is not a fixed name. There is no name
  // position to record for it, so the map must not grow.
  const std::size_t recorded = ctx.ir_state.target_value_offsets.size();
  ir::record_target_name_position(ctx, p.find(SyntaxKind::BracketAccess, "t[x]"), read, false);
  EXPECT_EQ(ctx.ir_state.target_value_offsets.size(), recorded);
}

// A bracket target is lowered along with the path in front of it. For `t.a[i]` the static path
// ends at a because i is not a constant, yet an index expression is still made. u is not a local,
// so its path gives nothing.
TEST(WalkOperations, StaticPathTargets) {
  ParsedContext p = parse_with_scopes("local t\nt.a.b = 1\nt.a['k'] = 2\nt.a[i] = 3\nu.x = 4\n");
  AnalysisContext& ctx = p.ctx();
  auto lowered = [&](SyntaxKind kind, std::string_view prefix, std::vector<std::string> path) {
    const std::optional<ExprId> id = ir::lower_static_path_target(ctx, p.find(kind, prefix), path, ScopeIndex(0));
    return id ? show(ctx, *id) : std::string("none");
  };
  EXPECT_EQ(lowered(SyntaxKind::DotAccess, "t.a.b", {"t", "a", "b"}), "Field(Field(Ref(t@0).a).b)");
  EXPECT_EQ(lowered(SyntaxKind::BracketAccess, "t.a['k']", {"t", "a", "k"}), "Index(Field(Ref(t@0).a)[?])");
  EXPECT_EQ(lowered(SyntaxKind::BracketAccess, "t.a[i]", {"t", "a"}), "Index(Field(Ref(t@0).a)[?])");
  EXPECT_EQ(lowered(SyntaxKind::DotAccess, "u.x", {"u", "x"}), "none");
  // One site for each of the two bracket targets; the dotted ones add none.
  EXPECT_EQ(ctx.index_access_sites.size(), 2u);

  ir::record_three_segment_path(ctx, p.find(SyntaxKind::DotAccess, "t.a.b"), std::vector<std::string>{"t", "a", "b"},
                                ExprId(0), ScopeIndex(0));
  // This path has two segments and so leaves no record, which is why a single entry is expected
  // below. That entry covers `t.a.b`, five characters starting at 8.
  ir::record_three_segment_path(ctx, p.find(SyntaxKind::DotAccess, "u.x"), std::vector<std::string>{"u", "x"},
                                ExprId(0), ScopeIndex(0));
  ASSERT_EQ(ctx.ir_state.three_segment_paths.size(), 1u);
  EXPECT_EQ(ctx.ir_state.three_segment_paths[0].target, (TextRange{8, 13}));
}

// A value depends on a path only if it reads that full path, wherever in the expression the read
// stands, including call arguments and operands. Reading t alone does not count as reading t.n,
// and neither does a member n of another local.
TEST(WalkOperations, ReadsOfATargetPath) {
  struct Case {
    const char* source;
    std::vector<std::string> path;
    bool reads;
  };
  const Case cases[] = {
      {"local t return t.n + 1", {"t", "n"}, true},
      {"local t return f(t.n)", {"t", "n"}, true},
      {"local t return t.m", {"t", "n"}, false},
      {"local t return t", {"t", "n"}, false},
      {"local t return t", {"t"}, true},
      {"local t, u return u.n", {"t", "n"}, false},
      {"local t return t and t.n", {"t", "n"}, true},
  };
  for (const Case& c : cases) {
    Lowered l = lower_returned(c.source, {.hooks = std::make_shared<FakeNarrowing>()});
    EXPECT_EQ(ir::expr_depends_on_symbol(l.ctx(), l.value, c.path), c.reads) << c.source;
  }
}

// The documentation fills in type, description and annotation together, and only while the field
// has no type. With a string type already set, none of the three is taken over. flag_c is written
// in both cases.
TEST(WalkOperations, FieldDocInfoDoesNotOverrideADeclaredType) {
  FieldInfo untyped;
  ir::merge_field_doc_info(untyped, core::ValueType::number(), "doc", annotations::AnnotationType::simple("number"), 2);
  EXPECT_EQ(untyped.ty, core::ValueType::number());
  EXPECT_EQ(untyped.description, "doc");
  EXPECT_EQ(untyped.flag_c, 2u);
  FieldInfo typed;
  typed.ty = core::ValueType::string();
  ir::merge_field_doc_info(typed, core::ValueType::number(), "doc", annotations::AnnotationType::simple("number"), 1);
  EXPECT_EQ(typed.ty, core::ValueType::string());
  EXPECT_FALSE(typed.description);
  EXPECT_FALSE(typed.annotation);
  EXPECT_EQ(typed.flag_c, 1u);
}

// The annotation becomes the source of the local's last version, and the source it replaces, here
// the nil constant, moves to the link so that it is not lost. A non-nil annotation is recorded
// twice: the inner type as the declared type, and the local in the non-nil set.
TEST(WalkOperations, LocalTypeAnnotation) {
  ContextBuilder b;
  const SymbolIndex x = b.local("x", ScopeIndex(0), b.constant(core::ValueType::nil()));
  ir::apply_local_type_annotation(b.ctx(), x, annotations::AnnotationType::non_nil(annotations::AnnotationType::simple("number")));
  const SymbolVersion& v = b.ctx().last_version(x);
  EXPECT_EQ(show(b.ctx(), *v.source), "Const(Number)");
  EXPECT_EQ(show(b.ctx(), *v.link), "Const(Nil)");
  EXPECT_EQ(b.ctx().ir.declared_local_types.at(x), core::ValueType::number());
  EXPECT_TRUE(b.ctx().ir.non_nil_locals.contains(x));
  // Nothing is recorded for a type that lowers to nothing.
  const SymbolIndex y = b.local("y", ScopeIndex(0));
  ir::apply_local_type_annotation(b.ctx(), y, annotations::AnnotationType::simple("NoSuchClass"));
  EXPECT_FALSE(b.ctx().last_version(y).source);
}

// A method gets an implicit self in front of its written parameters, and `...` sets a flag instead
// of adding an argument. Repeated names stay in the argument list and are also recorded by the
// offset of the repeat: 14 for the second a of `f(a, a)`. In `t:m(self)` the written self, at 13,
// is the repeat, because the implicit one came first.
TEST(FunctionDefinitions, ParametersScopeAndRanges) {
  struct Case {
    const char* source;
    bool method;
    std::vector<std::string> args;
    bool vararg;
    std::vector<std::pair<TextSize, std::uint64_t>> duplicates;
  };
  const Case cases[] = {
      {"function f() end", false, {}, false, {}},
      {"function t:m(a, ...) end", true, {"self", "a"}, true, {}},
      {"function f(a, a) end", false, {"a", "a"}, false, {{14, 1}}},
      {"function t:m(self) end", true, {"self", "self"}, false, {{13, 1}}},
  };
  for (const Case& c : cases) {
    ParsedContext p = parse_with_scopes(c.source);
    AnalysisContext& ctx = p.ctx();
    // Must be read before the lowering, which advances the counter. The body scope is expected to
    // carry exactly this value as its mark.
    const std::uint32_t order = ctx.next_version_order;
    const ScopeIndex body =
        ir::lower_function_definition(ctx, p.find(SyntaxKind::FunctionDefinition, "function"), ScopeIndex(0), c.method);
    const Function& f = ctx.function(FunctionIndex(ctx.functions.size() - 1));
    EXPECT_EQ(f.scope, body);
    EXPECT_EQ(ctx.scope(body).parent, ScopeIndex(0));
    EXPECT_EQ(ctx.scope(body).version_mark, order) << c.source;
    std::vector<std::string> names;
    for (SymbolIndex arg : f.args) names.push_back(*ctx.symbol(arg).name.text());
    EXPECT_EQ(names, c.args) << c.source;
    EXPECT_EQ(f.is_vararg, c.vararg) << c.source;
    for (SymbolIndex arg : f.args) EXPECT_TRUE(ctx.param_symbols.contains(arg));
    std::vector<std::pair<TextSize, std::uint64_t>> duplicates(ctx.ir_state.duplicate_parameters.begin(),
                                                               ctx.ir_state.duplicate_parameters.end());
    EXPECT_EQ(duplicates, c.duplicates) << c.source;
    EXPECT_EQ(f.def_node.node_id, core::NodeId(p.find(SyntaxKind::FunctionDefinition, "function").index()));
    EXPECT_EQ(ctx.scope_ranges.back().scope, body);
    EXPECT_EQ(ctx.ir_state.body_start(body), std::optional<TextSize>(0));
  }
}

// The scope and its parameters draw from the same counter, so their order can be compared
// directly. If the counter stood at n, the scope takes n, a takes n + 1 and b takes n + 2.
TEST(FunctionDefinitions, OneCounterForScopesAndParameters) {
  ParsedContext p = parse_with_scopes("function f(a, b) end");
  AnalysisContext& ctx = p.ctx();
  const std::uint32_t order = ctx.next_version_order;
  ir::lower_function_definition(ctx, p.find(SyntaxKind::FunctionDefinition, "function"), ScopeIndex(0), false);
  const Function& f = ctx.function(FunctionIndex(0));
  EXPECT_EQ(ctx.version(f.args[0], ctx.symbol(f.args[0]).versions.size() - 1).order, order + 1);
  EXPECT_EQ(ctx.version(f.args[1], ctx.symbol(f.args[1]).versions.size() - 1).order, order + 2);
}

// Guards come from narrowing: a forwarding wrapper's guard and a single-return guard.
class GuardNarrowing : public FakeNarrowing {
 public:
  // Hands back the function node itself as the call. That is enough here, because the binding
  // below ignores its arguments and returns a fixed guard.
  std::optional<ir::ForwardingCall> forwarding_call_of(const SyntaxNode& function, bool) const override {
    ir::ForwardingCall call;
    call.call = function;
    return call;
  }
  std::optional<core::SecretGuard> function_guard_binding(AnalysisContext&, const ir::ForwardingCall&,
                                                          ScopeIndex) const override {
    return core::SecretGuard{"x", core::SecretGuardKind::Accessible};
  }
  // One fact under when_true, that x is not nil, gives the tests something to count in the
  // finished record.
  std::optional<core::InferredGuard> infer_function_guard(const SyntaxNode&, bool) const override {
    core::InferredGuard guard;
    guard.when_true.push_back(core::GuardFact{"x", {}, core::GuardCondition::non_nil()});
    return guard;
  }
};

TEST(FunctionDefinitions, GuardsFromNarrowing) {
  ParsedContext p = parse_with_scopes("function f(x) return check(x) end");
  // The hooks have to be in place before the lowering, since the guards are asked for while the
  // function is being lowered and are then stored in its record.
  p.ctx().ir_state.narrowing_hooks = std::make_shared<GuardNarrowing>();
  ir::lower_function_definition(p.ctx(), p.find(SyntaxKind::FunctionDefinition, "function"), ScopeIndex(0), false);
  const Function& f = p.ctx().function(FunctionIndex(0));
  // The guard from the binding is stored with an empty condition list. The inferred guard has a
  // field of its own, so either can be present without the other.
  ASSERT_TRUE(f.secret);
  EXPECT_EQ(f.secret->guard, (core::SecretGuard{"x", core::SecretGuardKind::Accessible}));
  EXPECT_TRUE(f.secret->when.empty());
  ASSERT_TRUE(f.inferred_guard);
  EXPECT_EQ(f.inferred_guard->when_true.size(), 1u);
  // The defaults infer nothing.
  ParsedContext plain = parse_with_scopes("function f(x) return check(x) end");
  ir::lower_function_definition(plain.ctx(), plain.find(SyntaxKind::FunctionDefinition, "function"), ScopeIndex(0),
                                false);
  EXPECT_FALSE(plain.ctx().function(FunctionIndex(0)).secret);
  EXPECT_FALSE(plain.ctx().function(FunctionIndex(0)).inferred_guard);
}

// The hooks run before the record is appended: they see only the functions made earlier,
// and the record then holds every part they and the parameters gave it.
class CountingNarrowing : public GuardNarrowing {
 public:
  std::optional<core::SecretGuard> function_guard_binding(AnalysisContext& ctx, const ir::ForwardingCall& call,
                                                          ScopeIndex scope) const override {
    // Notes the size of the function list at the moment of the call, then passes the call on so
    // that the guard is the same as in the base class.
    seen_functions = ctx.functions.size();
    return GuardNarrowing::function_guard_binding(ctx, call, scope);
  }
  // Mutable because the hook is a const method. It starts at 99 so that a hook that never ran
  // cannot be mistaken for one that saw a single function.
  mutable std::size_t seen_functions = 99;
};

TEST(FunctionDefinitions, RecordAppendedAfterTheHooks) {
  ParsedContext p = parse_with_scopes("local g = function() end\nlocal h = function(x, x, ...) end");
  AnalysisContext& ctx = p.ctx();
  // Lowered before the counting hooks are installed, so this function is the one that the hook
  // should find in the list.
  ir::lower_function_definition(ctx, p.find(SyntaxKind::FunctionDefinition, "function()"), ScopeIndex(0), false);
  auto hooks = std::make_shared<CountingNarrowing>();
  ctx.ir_state.narrowing_hooks = hooks;
  const syntax::SyntaxNode node = p.find(SyntaxKind::FunctionDefinition, "function(x");
  // The node is a plain function expression, but passing true makes it a method, and that is where
  // the leading self comes from.
  const ScopeIndex body = ir::lower_function_definition(ctx, node, ScopeIndex(0), true);
  // If the record were appended before the hooks ran, this would be 2.
  EXPECT_EQ(hooks->seen_functions, 1u);
  ASSERT_EQ(ctx.functions.size(), 2u);
  const Function& f = ctx.function(FunctionIndex(1));
  EXPECT_EQ(f.scope, body);
  EXPECT_EQ(f.def_node, ir::def_node_of(node));
  EXPECT_TRUE(f.is_vararg);
  // self, then both x: the repeat is one symbol.
  ASSERT_EQ(f.args.size(), 3u);
  // The `...` takes no place in the list, so the three entries are self, x and x again.
  EXPECT_EQ(f.args[1], f.args[2]);
  for (SymbolIndex arg : f.args) EXPECT_TRUE(ctx.param_symbols.contains(arg));
  ASSERT_TRUE(f.secret);
  EXPECT_EQ(f.secret->guard, (core::SecretGuard{"x", core::SecretGuardKind::Accessible}));
  ASSERT_TRUE(f.inferred_guard);
  EXPECT_EQ(f.inferred_guard->when_true.size(), 1u);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
