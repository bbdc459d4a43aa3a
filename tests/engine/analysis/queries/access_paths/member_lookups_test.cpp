// What lies under the cursor through the real pipeline: constructor keys, `_G` fields, the
// word of an annotation comment, the call of a callee, field types at a name, and the
// tables a member chain or call evaluates to.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/analysis/queries/access_paths/annotation_word.hpp"
#include "engine/analysis/queries/access_paths/field_types_at.hpp"
#include "engine/analysis/queries/access_paths/name_target.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/display.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using syntax::SyntaxKind;
using testing::analyze_snippet;
using testing::QuerySnippet;

// Starts at the token under the marker and climbs through the parents until a node of the wanted
// kind turns up, so the nearest enclosing one wins. Empty when the climb passes the root without a
// match; callers test for that when a miss is possible.
std::optional<syntax::SyntaxNode> node_at_mark(const QuerySnippet& s, SyntaxKind kind, std::size_t mark = 0) {
  const syntax::TokenAtOffset at = s.tree->token_at_offset(s.marks.at(mark));
  // On a boundary between two tokens the right one is taken, because the markers used here stand
  // in front of what they select. In `local z = <|>a` the left token would be the blank, from
  // which no NameRef for `a` can be reached.
  const syntax::SyntaxToken token = at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
  std::optional<syntax::SyntaxNode> node = token.parent();
  while (node && node->kind() != kind) node = node->parent();
  return node;
}

// The table a local holds (its last version's type).
std::optional<TableIndex> table_of_local(const QuerySnippet& s, std::string_view name) {
  // Symbols are searched in file order and the first match with a resolved last version decides. A
  // symbol of the same name whose last version is unresolved is passed over, not taken as an
  // answer.
  for (std::size_t i = 0; i < s.file.symbols.size(); ++i) {
    const Symbol& symbol = s.file.symbols[i];
    if (!symbol.name.text() || *symbol.name.text() != name || symbol.versions.empty() || !symbol.versions.back().resolved) continue;
    // Ends the search even if the resolved type holds no table: a later symbol of the same name is
    // not consulted then.
    return first_table_id(*symbol.versions.back().resolved);
  }
  return std::nullopt;
}

// Three lookups over the same keys: constructor_field_at answers with the field by byte offset,
// while constructor_table_of_key and tables_of_constructor_key take a token index and answer with
// tables.
TEST(ConstructorFieldAt, KeysOfTheConstructorUnderTheCursor) {
  // Each marker stands directly behind a name, so the lookups below subtract one to land on the
  // name itself: `x` is at offset 12, its marker at 13. The snippet puts a key of the outer table,
  // a key of the nested one, a field read and a positional value in marks 0 to 3.
  const QuerySnippet s = analyze_snippet("local T = { x<|> = 1, y = { z<|> = 'a' } }\nlocal v = T.x<|>\nlocal w = { 1<|> }");
  const auto x = constructor_field_at(s.file, *s.tree, s.marks[0] - 1);
  ASSERT_TRUE(x);
  EXPECT_EQ(x->name, "x");
  const auto z = constructor_field_at(s.file, *s.tree, s.marks[1] - 1);
  ASSERT_TRUE(z);
  EXPECT_EQ(z->name, "z");
  const syntax::TokenAtOffset inner_key = s.tree->token_at_offset(s.marks[1] - 1);
  // `z` is written inside T's constructor, so a lookup that climbed to the outermost constructor
  // would wrongly yield T.
  EXPECT_NE(constructor_table_of_key(s.file, *s.tree, inner_key.left.index()), table_of_local(s, "T"))
      << "a nested constructor's key belongs to the nested table";
  // A field access and a positional value are no constructor keys.
  EXPECT_FALSE(constructor_field_at(s.file, *s.tree, s.marks[2] - 1));
  EXPECT_FALSE(constructor_field_at(s.file, *s.tree, s.marks[3] - 1));
  // The key's tables: the constructor's own when nothing merged or linked it.
  const syntax::TokenAtOffset key = s.tree->token_at_offset(s.marks[0] - 1);
  EXPECT_EQ(tables_of_constructor_key(s.file, *s.tree, key.left.index()),
            std::vector<TableIndex>{*table_of_local(s, "T")});
}

// The answer depends on which table the base evaluates to, not on its spelling: a local named `_G`
// that holds its own table does not count, while a local `g` that holds the global table does.
TEST(IsGlobalTableAccessAt, OnlyTheSharedGlobalTable) {
  struct Case {
    const char* lua;
    bool global;
  };
  const Case cases[] = {
      {"_G.x<|> = 1", true},
      {"local _G = {}\n_G.x<|> = 1", false},
      {"local t = {}\nt.x<|> = 1", false},
      {"local g = _G\ng.x<|> = 1", true},
      {"_G<|>.x = 1", false},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua);
    // The offset must lie on the field name. In `_G.x<|>` the marker is at 4 and 3 is `x`; in
    // `_G<|>.x` it is at 2 and 1 is still the base, which gives false.
    EXPECT_EQ(is_global_table_access_at(s.file, *s.tree, s.offset - 1), c.global) << c.lua;
  }
}

// A word may hold dots, hyphens and non-ASCII letters, and the whole word comes back wherever
// inside it the cursor is. Both `---@` lines and long comments with `@as` count, at different
// bracket levels; diagnostic directives, plain comments and code give nothing.
TEST(AnnotationWordAt, WordsOfAnnotationComments) {
  struct Case {
    const char* lua;
    std::optional<std::string> word;
  };
  const Case cases[] = {
      {"---@type Foo.B<|>ar[]\nlocal x", "Foo.Bar"},
      {"---@type Foo.Bar<|>[]\nlocal x", std::nullopt},
      {"---@class Foo.Bar-b<|>az\nlocal x", "Foo.Bar-baz"},
      {"---@class F<|>öö\nlocal x", "Föö"},
      {"---@class Foo.<|>\nlocal x", std::nullopt},
      {"---@diagnostic disable: und<|>efined\nlocal x", std::nullopt},
      {"local x = 1 --[[@as F<|>oo]]", "Foo"},
      {"local x = 1 --[==[ @as F<|>oo]==]", "Foo"},
      {"-- F<|>oo\nlocal x", std::nullopt},
      {"--[[ F<|>oo ]]\nlocal x", std::nullopt},
      {"local f<|>oo = 1", std::nullopt},
  };
  for (const Case& c : cases) {
    const QuerySnippet s = analyze_snippet(c.lua);
    // The offset is passed as it is, without the step back other tests take, so the character
    // behind the marker decides. In `---@type Foo.B<|>ar[]` offset 14 is `a` and gives the word;
    // in `Foo.Bar<|>[]` offset 16 is `[` and gives none.
    EXPECT_EQ(annotation_word_at(*s.tree, s.offset), c.word) << c.lua;
  }
  // The end of the text answers nothing.
  const QuerySnippet end = analyze_snippet("---@type Foo<|>");
  EXPECT_EQ(annotation_word_at(*end.tree, end.offset), std::nullopt);
}

// A cursor on the callee, bare or dotted, selects the call. On an argument the search must stop:
// `v` in `f(f(v))` sits within two calls and selects neither.
TEST(CallExprAtCallee, TheCallOfTheCalleeNeverOfTheArguments) {
  const QuerySnippet s = analyze_snippet(
      "local function f(a) return a end\nlocal v = f<|>(1)\nlocal w = f(f(v<|>))\nlocal t = { m = f }\nt.m<|>(2)");
  const std::optional<ExprId> call = call_expr_at_callee(s.file, *s.tree, s.marks[0] - 1);
  ASSERT_TRUE(call);
  // Comparing ids with the lookup by syntax node proves that the right call was found, not merely
  // some call.
  EXPECT_EQ(call, call_expr_of_node(s.file, *node_at_mark(s, SyntaxKind::FunctionCall, 0)));
  EXPECT_FALSE(call_expr_at_callee(s.file, *s.tree, s.marks[1] - 1)) << "an argument selects no call further out";
  EXPECT_TRUE(call_expr_at_callee(s.file, *s.tree, s.marks[2] - 1));
}

// Only the name directly behind the colon qualifies. In `a.b:c` that is `c`; `b` precedes the
// colon and `d` in `a.b.d` follows a dot, so neither does.
TEST(FollowsColon, MethodNamesOfDottedNames) {
  const QuerySnippet s = analyze_snippet("local a = { b = {} }\nfunction a.b<|>:c<|>() end\nfunction a.b.d<|>() end");
  const auto check = [&](std::size_t mark, bool expected) {
    const syntax::TokenAtOffset at = s.tree->token_at_offset(s.marks[mark] - 1);
    EXPECT_EQ(follows_colon(at.left.parent(), at.left), expected) << "mark " << mark;
  };
  check(0, false);
  check(1, true);
  check(2, false);
}

// Two sources of a field's type are kept apart. field_access_type_at goes by byte offset and reads
// accesses on tables the file knows; dot_field_shape_type goes by token index and reads fields of
// structural shapes, which here come from globals in the store.
TEST(FieldTypesAt, FieldAccessAndShapeTypes) {
  using core::TableShape;
  using core::ValueType;
  testing::TestStoreBuilder b;
  const ValueType b_string = ValueType::table_shape(TableShape::create({{"b", ValueType::string()}}, {}));
  b.global("ShapeG", {ValueType::table_shape(TableShape::create({{"c", ValueType::number()}}, {}))});
  // ListG has no named fields, just number keys whose values are the shape with `b`. The type of
  // `ListG[1].b` can therefore be reached only by going through the element type.
  b.global("ListG", {ValueType::table_shape(TableShape::with_value_type({}, ValueType::number(), b_string))});
  const QuerySnippet s = analyze_snippet(
      "local t = { n = 1 }\nlocal v = t.n<|>\nlocal w = ListG[1].b<|>\nlocal u = ShapeG.c<|>\nlocal z = t.n<|>",
      b.build());
  const auto text = [&](const std::optional<core::ValueType>& t) {
    // Turns a missing type into the text "none", so that presence and type are checked in one
    // comparison and a failure prints both sides.
    return t ? type_to_text(s.file, *t, 0) : std::string("none");
  };
  const auto shape_type_at = [&](std::size_t mark) {
    const syntax::TokenAtOffset at = s.tree->token_at_offset(s.marks[mark] - 1);
    return text(dot_field_shape_type(s.file, *s.tree, at.left.index()));
  };
  EXPECT_EQ(text(field_access_type_at(s.file, s.marks[0] - 1)), "number");
  // The marker is on the line break, so three further is inside the next line's `local` keyword,
  // where no field is accessed.
  EXPECT_EQ(text(field_access_type_at(s.file, s.marks[0] + 3)), "none") << "off any field name";
  EXPECT_EQ(shape_type_at(1), "string") << "t[k].b through the element's shape";
  EXPECT_EQ(shape_type_at(2), "number");
  // This is the same `t.n` that has a number type at mark 0. `t` holds a table built by a
  // constructor, so the shape lookup has to decline it.
  EXPECT_EQ(shape_type_at(3), "none") << "a table record is no shape";
}

// Narrowing belongs to a place as well as to a path: `a.b` is looked up once inside the `if` and
// once behind its `end`, and the offset passed along with the node tells the two apart.
TEST(PathNarrowedType, FieldPathsNarrowedByATest) {
  const QuerySnippet s = analyze_snippet(
      "---@class A\n---@field b string|number\nlocal A = {}\n---@param a A\nlocal function f(a)\n"
      "  if type(a.b) == 'string' then\n    local v = a.<|>b\n  end\n  local w = a.<|>b\n  local z = <|>a\nend");
  const auto inside = node_at_mark(s, SyntaxKind::DotAccess, 0);
  ASSERT_TRUE(inside);
  const core::ValueType* narrowed = path_narrowed_type_of_node(s.file, *inside, s.marks[0]);
  ASSERT_NE(narrowed, nullptr);
  EXPECT_EQ(type_to_text(s.file, *narrowed, 0), "string");
  const std::optional<core::ValueType> chain = chain_type_at(s.file, *inside, s.marks[0]);
  ASSERT_TRUE(chain);
  EXPECT_EQ(type_to_text(s.file, *chain, 0), "string") << "the chain's type takes the narrowed path";
  const auto outside = node_at_mark(s, SyntaxKind::DotAccess, 1);
  ASSERT_TRUE(outside);
  // Null means that no narrowing holds at this offset. chain_type_at then falls back on the
  // declared type of the field, so it still answers with the full union below.
  EXPECT_EQ(path_narrowed_type_of_node(s.file, *outside, s.marks[1]), nullptr);
  const std::optional<core::ValueType> unnarrowed = chain_type_at(s.file, *outside, s.marks[1]);
  ASSERT_TRUE(unnarrowed);
  EXPECT_EQ(type_to_text(s.file, *unnarrowed, 0), "string | number");
  const auto bare = node_at_mark(s, SyntaxKind::NameRef, 2);
  ASSERT_TRUE(bare);
  EXPECT_EQ(path_narrowed_type_of_node(s.file, *bare, s.marks[2]), nullptr) << "one segment is no path";
}

// The parent is the first table argument and the child the second. Base is Leaf's grandparent and
// gives false, so a caller who needs all ancestors has to walk the links itself; swapped arguments
// give false too.
TEST(TableHasParent, DirectParentsOnly) {
  const QuerySnippet s = analyze_snippet(
      "---@class Base\nlocal Base = {}\n---@class Mid : Base\nlocal Mid = {}\n---@class Leaf : Mid\nlocal Leaf = {}");
  const TableIndex base = *table_of_local(s, "Base");
  const TableIndex mid = *table_of_local(s, "Mid");
  const TableIndex leaf = *table_of_local(s, "Leaf");
  EXPECT_TRUE(table_has_parent(s.file, base, mid));
  EXPECT_TRUE(table_has_parent(s.file, mid, leaf));
  EXPECT_FALSE(table_has_parent(s.file, base, leaf));
  EXPECT_FALSE(table_has_parent(s.file, leaf, mid));
}

// The table follows from the callee's return annotation: `self` stands for the receiver, a class
// name for that class. Chained calls are evaluated from the inside out, so `Foo:new():bar()` first
// needs Foo before `bar` can be found on it.
TEST(ExprTableAt, TablesCallsEvaluateTo) {
  const QuerySnippet s = analyze_snippet(
      "---@class Foo\nlocal Foo = {}\n---@return self\nfunction Foo:new() return self end\n"
      "---@class Bar\nlocal Bar = {}\n---@return Bar\nfunction Foo:bar() return Bar end\n"
      "---@return Foo\nlocal function make() return Foo end\n"
      "local a = Foo:new<|>()\nlocal b = Foo:new():bar<|>()\nlocal c = make<|>()\nlocal d = Foo.bar<|>(Foo)\n"
      "local e = select<|>(2, ...)\nlocal function g(...) return select<|>(2, ...) end");
  const TableIndex foo = *table_of_local(s, "Foo");
  const TableIndex bar = *table_of_local(s, "Bar");
  const auto table_at = [&](std::size_t mark, SyntaxKind kind) {
    const auto node = node_at_mark(s, kind, mark);
    // A fatal ASSERT works only in functions returning void, so this lambda records the failure
    // and then returns an empty result instead of dereferencing a missing node.
    EXPECT_TRUE(node) << "mark " << mark;
    return node ? expr_table_at(s.file, *node, s.marks[mark]) : std::nullopt;
  };
  EXPECT_EQ(table_at(0, SyntaxKind::MethodCall), foo) << "a self-returning method gives its receiver";
  EXPECT_EQ(table_at(1, SyntaxKind::MethodCall), bar) << "through the inner call";
  EXPECT_EQ(table_at(2, SyntaxKind::FunctionCall), foo);
  EXPECT_EQ(table_at(3, SyntaxKind::FunctionCall), bar) << "a dotted callee's member";
  // The expected namespace table is read the way the analysis stores it: the file's own table if
  // it has one, otherwise the one the store carries.
  const std::optional<TableIndex> ns = s.file.addon_table ? s.file.addon_table : s.file.store().addon_table_idx;
  EXPECT_EQ(table_at(4, SyntaxKind::FunctionCall), ns) << "select(2, ...) at file level";
  EXPECT_EQ(table_at(5, SyntaxKind::FunctionCall), std::nullopt) << "inside a function body it is no namespace";
}

// Strings have no table of their own, so methods on them must be found on the string library that
// the annotation store supplies. Mark 0 has a variable as receiver, mark 1 a parenthesised
// literal.
TEST(ReceiverTables, StringReceiversReachTheStringLibrary) {
  const QuerySnippet s = analyze_snippet("local s = 'x'\nlocal u = s:up<|>per()\nlocal v = ('y'):lo<|>wer()",
                                         testing::annotation_store());
  for (std::size_t mark = 0; mark < 2; ++mark) {
    const auto call = node_at_mark(s, SyntaxKind::MethodCall, mark);
    ASSERT_TRUE(call);
    const std::vector<TableIndex> owners = receiver_tables(s.file, *call, s.marks[mark]);
    ASSERT_FALSE(owners.empty()) << "mark " << mark;
    // The first owner must really hold the called method, since a non-empty list alone could name
    // an unrelated table.
    EXPECT_TRUE(find_field(s.file, owners.front(), mark == 0 ? "upper" : "lower")) << "mark " << mark;
    const std::optional<NameTarget> target = ident_at_offset(s.file, *s.tree, s.marks[mark] - 1);
    ASSERT_TRUE(target) << "mark " << mark;
    EXPECT_TRUE(target->is_method);
  }
}

// The function a local holds.
std::optional<FunctionIndex> function_of_local(const QuerySnippet& s, std::string_view name) {
  for (std::size_t i = 0; i < s.file.symbols.size(); ++i) {
    const Symbol& symbol = s.file.symbols[i];
    if (!symbol.name.text() || *symbol.name.text() != name || symbol.versions.empty() || !symbol.versions.back().resolved) continue;
    const core::ValueType& type = *symbol.versions.back().resolved;
    // Unlike the table lookup above, a match of another type does not end the search; later
    // symbols of the same name are still tried.
    if (type.kind() == core::TypeKind::Function) return type.function_index();
  }
  return std::nullopt;
}

// The backticks in `@param name` bind T to the class that the string argument names, and `@return
// T` then gives that class's table. The result thus depends on each call's argument, which is why
// the call node is passed together with the function.
TEST(FunctionResultTable, GenericReturnsTakeTheCapturedClass) {
  const QuerySnippet s = analyze_snippet(
      "---@class Widget\nlocal Widget = {}\n"
      "---@generic T\n---@param name `T`\n---@return T\nlocal function make(name) end\n"
      "local Factory = {}\n---@generic T\n---@param name `T`\n---@return T\nfunction Factory:create(name) end\n"
      "local a = make<|>('Widget')\nlocal b = make<|>('string')\nlocal c = make<|>('Nope')\nlocal d = make<|>()\n"
      "local e = Factory:create<|>(\"Widget\")\n");
  const TableIndex widget = *table_of_local(s, "Widget");
  const FunctionIndex make = *function_of_local(s, "make");
  const auto result_at = [&](std::size_t mark, SyntaxKind kind, FunctionIndex function) {
    const auto call = node_at_mark(s, kind, mark);
    EXPECT_TRUE(call) << "mark " << mark;
    return call ? function_result_table(s.file, function, *call) : std::nullopt;
  };
  EXPECT_EQ(result_at(0, SyntaxKind::FunctionCall, make), widget) << "the string names the class";
  EXPECT_EQ(result_at(1, SyntaxKind::FunctionCall, make), std::nullopt) << "a built-in type name is no class";
  EXPECT_EQ(result_at(2, SyntaxKind::FunctionCall, make), std::nullopt) << "an unknown class";
  EXPECT_EQ(result_at(3, SyntaxKind::FunctionCall, make), std::nullopt) << "no argument at the captured position";
  // A method's `self` is no call argument: the captured parameter moves one place left.
  const auto method = node_at_mark(s, SyntaxKind::MethodCall, 4);
  ASSERT_TRUE(method);
  // For `create`, `self` is parameter 0 and `name` parameter 1, yet "Widget" is argument 0 of the
  // call. Here the function is not handed in but found from the callee, so the method lookup is
  // covered as well.
  EXPECT_EQ(expr_table_at(s.file, *method, s.marks[4]), widget);
  // And the member target of a call on the result follows it.
  const QuerySnippet t = analyze_snippet(
      "---@class Widget\nlocal Widget = {}\nfunction Widget:spin() end\n"
      "---@generic T\n---@param name `T`\n---@return T\nlocal function make(name) end\n"
      "make('Widget'):sp<|>in()\n");
  const std::optional<NameTarget> spin = ident_at_offset(t.file, *t.tree, t.marks[0] - 1);
  ASSERT_TRUE(spin);
  EXPECT_EQ(spin->owner, *table_of_local(t, "Widget"));
}

TEST(SharedMemberLocation, NamespaceRootsAndTheMetatableChain) {
  testing::TestStoreBuilder b;
  // Without this global in the store, the snippet's `setmetatable` call would be an unknown
  // function and `obj` would get no `__index` link to Proto.
  b.setmetatable();
  const TableIndex proto = b.table();
  b.global("Proto", {core::ValueType::table(proto)});
  b.fields().field_locations.get_mut_copy(proto)["spin"] = testing::location("proto.lua");
  // Two add-on roots, inserted out of path order: the answer follows the paths.
  const TableIndex second = b.table();
  const TableIndex first = b.table();
  // Zeta is inserted first and also has the table created first, so neither insertion order nor
  // table index can produce the expected alpha.lua; only comparing the root paths does.
  b.fields().addon_tables_by_root.insert_or_assign("/w/Zeta", second);
  b.fields().addon_tables_by_root.insert_or_assign("/w/Alpha", first);
  b.fields().field_locations.get_mut_copy(second)["count"] = testing::location("zeta.lua");
  b.fields().field_locations.get_mut_copy(first)["count"] = testing::location("alpha.lua");
  const QuerySnippet s = analyze_snippet(
      "local obj = setmetatable({}, { __index = Proto })\nlocal T = {}\nT.count = 1\nlocal U = {}\n", b.build());
  const auto path_of = [&](std::string_view local, std::string_view member) -> std::string {
    // "no table" is kept distinct from "none", so a local that failed to resolve cannot pass for a
    // member without a location.
    const std::optional<TableIndex> table = table_of_local(s, local);
    if (!table) return "no table";
    const core::ExternalLocation* at = shared_member_location(s.file, *table, member);
    return at ? std::string(at->path.view()) : "none";
  };
  EXPECT_EQ(path_of("obj", "spin"), "proto.lua") << "through the metatable's __index table";
  EXPECT_EQ(path_of("T", "count"), "alpha.lua") << "the add-on roots in path order";
  EXPECT_EQ(path_of("U", "count"), "none") << "only for a member the table itself has";
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
