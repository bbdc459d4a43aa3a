// Instance bindings of function bodies, class names of receivers and statements, declared types of targets.
#include "engine/annotations/self_bindings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/lua_fixture.hpp"
#include "engine/annotations/statement_annotations.hpp"

namespace orvane::engine::annotations {
namespace {

using syntax::SyntaxKind;
using syntax::SyntaxNode;
using testing::Lua;

const char* origin_name(BindingOrigin o) {
  switch (o) {
    case BindingOrigin::SelfParameter: return "self";
    case BindingOrigin::Setmetatable: return "setmetatable";
    case BindingOrigin::ClassAnnotation: return "annotation";
  }
  return "?";
}

// One line per binding: class, name, origin, table node's text, and the site as statement
// indexes from the innermost block outwards.
std::string describe_binding(const SelfBinding& b) {
  std::string out = b.class_name + " '" + b.name + "' " + origin_name(b.origin);
  if (b.table_node) out += " table " + std::string(b.table_node->text());
  out += " site";
  for (const BindingSite& s : b.site) out += " " + std::to_string(s.statement_index);
  return out;
}

// The bindings of the first function body of the source.
std::vector<std::string> bindings_of(std::string_view source, const ClassNameSet& known = {"Foo", "Bar"}) {
  Lua lua(source);
  SyntaxNode definition = lua.nth(SyntaxKind::FunctionDefinition);
  AnnotatedClassNames annotated = scan_block_annotations(lua.root().statements());
  StringKeyMap<std::string> file_index;
  std::vector<SelfBinding> bindings;
  BindingScanState state{{}, std::nullopt, known, AnnotatedNames{annotated, known}, file_index,
                         *definition.block(), definition, {}, {}, {}, bindings};
  collect_block_self_bindings(state, *definition.block());
  EXPECT_TRUE(state.block_stack.empty());
  std::vector<std::string> out;
  for (const SelfBinding& b : bindings) {
    EXPECT_EQ(b.body_block, *definition.block());
    EXPECT_EQ(b.annotated_node, definition);
    out.push_back(describe_binding(b));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(SelfBindings, SitesOriginsAndTables) {
  struct Case {
    const char* source;
    Lines expected;
  };
  const Case cases[] = {
      {"function f()\n  local x = 1\n  if a then\n    local o = setmetatable({}, Foo)\n  end\nend\n",
       {"Foo 'o' setmetatable table {} site 0 1"}},
      // A pending constructor gives its node and site to a later `setmetatable` statement.
      {"function f()\n  local o = {}\n  setmetatable(o, { __index = Foo })\nend\n", {"Foo 'o' setmetatable table {} site 0"}},
      // Pending tables persist across nested blocks.
      {"function f()\n  local o\n  if a then o = { n = 1 } end\n  setmetatable(o, Foo)\nend\n",
       {"Foo 'o' setmetatable table { n = 1 } site 0 1"}},
      // Reassigned through `setmetatable` of itself: the constructor last assigned to it, or none.
      {"function f()\n  local o = { a = 1 }\n  o = setmetatable(o, Foo)\nend\n", {"Foo 'o' setmetatable table { a = 1 } site 1"}},
      {"function f(o)\n  o = setmetatable(o, Foo)\nend\n", {"Foo 'o' setmetatable site 0"}},
      {"function f()\n  local t = { a = 1 }\n  local o = setmetatable(t, Foo)\nend\n",
       {"Foo 'o' setmetatable table { a = 1 } site 1"}},
      // A `local` of several names forgets the pending constructor.
      {"function f()\n  local o = {}\n  local o, p\n  setmetatable(o, Foo)\nend\n", {"Foo 'o' setmetatable site 2"}},
      // Returned instances.
      {"function f()\n  return setmetatable({ x = 1 }, Foo)\nend\n", {"Foo '' setmetatable table { x = 1 } site"}},
      {"function f(o)\n  return setmetatable(o, Foo)\nend\n", {"Foo 'o' setmetatable site 0"}},
      // The class from `__index`: a constructor field, an assignment, the metatable itself.
      {"function f()\n  local mt = { __index = Bar }\n  local o = setmetatable({}, mt)\nend\n",
       {"Bar 'o' setmetatable table {} site 1"}},
      {"function f()\n  local mt = {}\n  mt.__index = Foo\n  local o = setmetatable({}, mt)\nend\n",
       {"Foo 'o' setmetatable table {} site 2"}},
      // Class annotations: on a local, a known class; on an undeclared global, nothing.
      {"function f()\n  ---@class Foo\n  local o = make()\nend\n", {"Foo 'o' annotation site 0"}},
      {"function f()\n  ---@class Foo\n  o = make()\nend\n", {}},
      {"function f()\n  ---@class Unknown\n  local o = make()\nend\n", {}},
      // The class of a `setmetatable` value from the statement's annotations.
      {"function f()\n  ---@type Bar\n  local o = setmetatable({}, Foo)\nend\n", {"Bar 'o' setmetatable table {} site 0"}},
      {"function f()\n  local o = setmetatable({}, Foo) ---@class Bar\nend\n", {"Bar 'o' setmetatable table {} site 0"}},
      {"function f()\n  ---@type string\n  local o = setmetatable({}, Foo)\nend\n", {"Foo 'o' setmetatable table {} site 0"}},
      // No class, or a `setmetatable` inside a nested function: nothing here.
      {"function f()\n  local o = setmetatable({}, unknown)\nend\n", {}},
      {"function f()\n  local g = function() local o = setmetatable({}, Foo) end\nend\n", {}},
      {"function f()\n  local o = x:setmetatable({}, Foo)\nend\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(bindings_of(c.source), c.expected);
  }
}

TEST(SelfBindings, ClassNamesOfNamesAndMethods) {
  Lua lua(
      "---@class Foo\nlocal FooTable = {}\n"
      "function FooTable:a() end\nfunction Foo.Sub:b() end\nfunction Foo.c() end\nfunction Other:d() end\n");
  AnnotatedClassNames annotated = scan_block_annotations(lua.root().statements());
  ClassNameSet known{"Foo", "Sub"};
  AnnotatedNames names{annotated, known};
  EXPECT_EQ(resolve_class_name("FooTable", annotated, known), "Foo");
  EXPECT_EQ(resolve_class_name("Foo", annotated, known), "Foo");
  EXPECT_EQ(resolve_class_name("Other", annotated, known), std::nullopt);
  EXPECT_EQ(resolve_class_name("Foo", annotated, {}), std::nullopt);
  auto method = [&](std::size_t n) { return method_definition_class(names, lua.nth(SyntaxKind::FunctionDefinition, n)); };
  EXPECT_EQ(method(0), "Foo");
  EXPECT_EQ(method(1), "Sub");
  EXPECT_EQ(method(2), std::nullopt);
  EXPECT_EQ(method(3), std::nullopt);
  EXPECT_EQ(declared_known_class(lua.nth(SyntaxKind::LocalAssignStatement), known), "Foo");
  EXPECT_EQ(declared_known_class(lua.nth(SyntaxKind::LocalAssignStatement), {}), std::nullopt);
}

TEST(SelfBindings, DeclaredTypesOfTargets) {
  auto list = [](std::initializer_list<const char*> names) {
    std::vector<AnnotationType> out;
    for (const char* n : names) out.push_back(AnnotationType::simple(n));
    return out;
  };
  Lua with_comment("x = f() ---@type Frame\n");
  std::optional<syntax::AstExpr> value = with_comment.first_value();
  auto text = [](const std::optional<AnnotationType>& t) { return t ? t->to_text() : std::string("-"); };
  // The value's own comment first, when there is no inline list.
  EXPECT_EQ(text(declared_type_of_target(list({"A"}), {}, 0, value)), "Frame");
  Lua plain("x = f()\n");
  std::optional<syntax::AstExpr> bare = plain.first_value();
  EXPECT_EQ(text(declared_type_of_target(list({"A", "B"}), {}, 1, bare)), "B");
  EXPECT_EQ(text(declared_type_of_target(list({"A"}), {}, 1, bare)), "-");
  EXPECT_EQ(text(declared_type_of_target(list({"A", "B"}), list({"C", "D"}), 1, value)), "D");
  EXPECT_EQ(text(declared_type_of_target(list({"A", "B", "E"}), list({"C", "D"}), 2, value)), "E");
  EXPECT_EQ(text(declared_type_of_target({}, {}, 0, std::nullopt)), "-");
}

}  // namespace
}  // namespace orvane::engine::annotations
