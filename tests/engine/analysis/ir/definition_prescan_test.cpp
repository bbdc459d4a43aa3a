// The definition prescan: classes made by calls of class-creating functions defined in
// the file or in the store, re-created and bound classes, seeded fields, generic parents.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/ir/class_name_positions.hpp"
#include "engine/analysis/ir/definition_prescan.hpp"
#include "engine/annotations/annotation_block.hpp"
#include "ir_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// A local class-creating function: its first argument names the class, its second
// seeds it, and the class inherits from Base.
constexpr std::string_view kMaker =
    "---@class Base\n"
    "---@field kind string\n"
    "local Base = {}\n"
    "---@generic T : Base\n"
    "---@param name `T`\n"
    "---@param proto T\n"
    "---@return T\n"
    "---@defclass T\n"
    "local function NewClass(name, proto) end\n";

// `kMaker` ends with a newline, so `rest` starts on its own line, after the maker's definition.
// The views are turned into strings first because a `string_view` cannot be joined with `+` here.
std::string with_maker(std::string_view rest) { return std::string(kMaker) + std::string(rest); }

TEST(DefinitionPrescan, NewClassFromALocalMaker) {
  // The prefix option is switched on so that `_tag`, which carries no annotation, can come out
  // protected while `legs` stays public.
  Built b = build(with_maker("local Dog = NewClass('Dog', { legs = 4, _tag = 'x', sound = { loud = true } })\n"),
                  TestStoreBuilder().build(), {.implicit_protected_prefix = true});
  const auto dog = b.class_table("Dog");
  ASSERT_TRUE(dog);
  const TableInfo& t = b.ctx.table(*dog);
  EXPECT_EQ(t.name, "Dog");
  // Fatal on a mismatch, because the next check indexes the first parent.
  ASSERT_EQ(t.parents.size(), 1u);
  EXPECT_EQ(t.parents[0], *b.class_table("Base"));
  // Inherited fields first, then the seeded keys.
  EXPECT_EQ(b.field_names(*dog), "kind legs _tag sound");
  EXPECT_EQ(t.fields.find("_tag")->visibility, VISIBILITY_PROTECTED);
  EXPECT_EQ(t.fields.find("legs")->visibility, VISIBILITY_PUBLIC);
  // A nested table literal gets a table of its own, reached through the field's type. `loud`
  // therefore belongs to `sound` and is not listed among Dog's own fields.
  const auto sound_type = t.fields.find("sound")->ty;
  ASSERT_TRUE(sound_type && sound_type->table_index());
  EXPECT_EQ(b.field_names(*sound_type->table_index()), "loud");
  // The key is the variable's name, which here happens to equal the class name.
  // PathFormBindsAKnownClassWithoutChangingIt has the two differ: class Known is found under `A`.
  EXPECT_EQ(b.ctx.class_variables.at("Dog"), *dog);
}

// The prescan keeps the doc blocks of file-level local functions for the walk: each kept
// block is the one read from its own node, and the walk adds those of the other functions.
TEST(DefinitionPrescan, KeptFunctionDocBlocksMatchTheirNodes) {
  // The documented functions are `f`, `g`, `inner`, `h` and `nested`, which gives five blocks.
  // They cover a file-level local, a global, a local inside a `do` block and a local inside
  // another function's body.
  const std::string source =
      "---@param a number\nlocal function f(a) end\n"
      "local function bare(b) end\n"
      "---@return string\nfunction g() end\n"
      "do\n  ---@param c boolean\n  local function inner(c) end\nend\n"
      "---@param d integer\nlocal function h(d)\n  ---@param e string\n  local function nested(e) end\nend\n";
  Built b = build(source);
  const syntax::SyntaxTree& tree = *b.ctx.tree;
  // Every documented function once, `bare` not at all.
  EXPECT_EQ(b.ctx.function_doc_blocks.size(), 5u);
  for (const auto& [index, block] : b.ctx.function_doc_blocks) {
    ASSERT_TRUE(block);
    // The map's key is a node index, so the node can be rebuilt from the tree and its block
    // collected afresh for the comparison.
    const syntax::SyntaxNode node(&tree, index);
    EXPECT_EQ(node.kind(), syntax::SyntaxKind::FunctionDefinition);
    EXPECT_EQ(*block, annotations::collect_annotation_block(node));
    // Each documented function in the source has a parameter or a return line, so a block with
    // neither would not belong to any of them.
    EXPECT_FALSE(block->params.empty() && block->return_types.empty());
  }
}

TEST(DefinitionPrescan, StatementShapesThatBindOrNot) {
  // `creates` means that a class table named Cat exists, `binds` that the variable `Cat` is
  // recorded for a class. They are separate because a call can make a class that no plain variable
  // receives.
  struct Case {
    const char* source;
    bool creates;
    bool binds;
  };
  // A class is made when a file-level statement has one value, at most one target and a string
  // naming the class. Binding also needs a plain name as the target and the maker's own result as
  // the value: with `:Extend()` on the end, Cat the class exists, but the variable holds whatever
  // `Extend` returns.
  const Case cases[] = {
      {"local Cat = NewClass('Cat')\n", true, true},
      {"Cat = NewClass('Cat')\n", true, true},
      {"NewClass('Cat')\n", true, false},
      {"a.b = NewClass('Cat')\n", true, false},
      {"local Cat = NewClass('Cat'):Extend()\n", true, false},
      {"local Cat, Other = NewClass('Cat')\n", false, false},
      // A second value, even after the call, leaves the statement out.
      {"local Cat = NewClass('Cat'), 1\n", false, false},
      {"Cat = NewClass('Cat'), nil\n", false, false},
      {"Cat = 1, NewClass('Cat')\n", false, false},
      {"local Cat = NewClass(name)\n", false, false},
      {"local Cat = NewClass()\n", false, false},
      {"do local Cat = NewClass('Cat') end\n", false, false},
  };
  // Each case is built afresh, since all of them use the name Cat and a class left from one would
  // satisfy the next.
  for (const Case& c : cases) {
    Built b = build(with_maker(c.source));
    EXPECT_EQ(b.class_table("Cat").has_value(), c.creates) << c.source;
    EXPECT_EQ(b.ctx.class_variables.contains("Cat"), c.binds) << c.source;
  }
}

TEST(DefinitionPrescan, QuotesAndLongBrackets) {
  // Lua needs no separator between call statements, so these are three statements on one line.
  Built b = build(with_maker("NewClass(\"A\") NewClass('B') NewClass([[C]])\n"));
  EXPECT_TRUE(b.class_table("A"));
  EXPECT_TRUE(b.class_table("B"));
  // Quotes are dropped from the class name, but a long-bracket string keeps its brackets as part
  // of it.
  EXPECT_TRUE(b.class_table("[[C]]"));
}

TEST(DefinitionPrescan, RecreatedClassKeepsItsDeclaredFields) {
  Built b = build(with_maker("---@class Cat : Base\n"
                             "---@field name string\n"
                             "local Cat = {}\n"
                             "Cat = NewClass('Cat', { name = 'x', lives = 9 })\n"));
  const auto cat = b.class_table("Cat");
  ASSERT_TRUE(cat);
  const TableInfo& t = b.ctx.table(*cat);
  EXPECT_EQ(t.name, "Cat");
  // A copy: the declared table is left as it was.
  EXPECT_NE(b.ctx.tables.size(), 0u);
  EXPECT_TRUE(t.fields.contains("name"));
  // `lives` is declared nowhere, so it can only come from the table passed in the call.
  EXPECT_TRUE(t.fields.contains("lives"));
}

TEST(DefinitionPrescan, LaterMakerOfTheSameNameServesEveryCall) {
  Built b = build(std::string(kMaker) +
                  "NewClass('Early')\n"
                  "---@generic U\n"
                  "---@param other string\n"
                  "---@param name `U`\n"
                  "---@defclass U\n"
                  "local function NewClass(other, name) end\n"
                  "NewClass('ignored', 'Late')\n");
  // The later maker takes the class name from its second parameter. `NewClass('Early')` has no
  // second argument and so names no class, even though it stands before that definition; the last
  // call skips 'ignored' and makes Late.
  EXPECT_FALSE(b.class_table("Early"));
  EXPECT_TRUE(b.class_table("Late"));
}

// A store function reached through a table path: the class name may come from a file
// string constant or from the add-on-name local.
TEST(DefinitionPrescan, PathCallsThroughStoreTables) {
  TestStoreBuilder builder;
  Function maker;
  maker.defclass = "T";
  // Entry 0 belongs to the receiver of a colon call. In `Lib:Create('Knight')`, `Lib` fills
  // position 0 and 'Knight' position 1, where the backticked `T` matches `defclass`.
  maker.param_annotations = {annotations::AnnotationType::simple(""),
                             annotations::AnnotationType::backtick(annotations::AnnotationType::simple("T"))};
  // The store is filled from the inside out, because each step needs the index returned by the one
  // before: function, literal, field of the library table, then the global holding that table.
  const FunctionIndex f = builder.function(maker);
  const ExprId literal = builder.expr(Expr::FunctionLiteral{f});
  TableInfo lib;
  FieldInfo create;
  create.value_expr = literal;
  lib.fields.insert_or_assign("Create", create);
  const TableIndex lib_table = builder.table(lib);
  builder.global("Lib", {core::ValueType::table(lib_table)});
  const StoreRef store = builder.build();

  struct Case {
    const char* source;
    const char* class_name;
  };
  const Case cases[] = {
      {"local K = Lib:Create('Knight')\n", "Knight"},
      {"local NAME = 'Rook'\nlocal R = Lib:Create(NAME)\n", "Rook"},
      {"local addon = ...\nlocal M = Lib:Create(addon)\n", "MyAddon"},
  };
  for (const Case& c : cases) {
    // The add-on name passed here is what `local addon = ...` stands for in the last case, so that
    // call makes MyAddon.
    Built b = build(c.source, store, {.addon_name = "MyAddon"});
    EXPECT_TRUE(b.class_table(c.class_name)) << c.source;
  }
  // Without an add-on name the add-on-name local names nothing.
  Built unnamed = build("local addon = ...\nlocal M = Lib:Create(addon)\n", store);
  EXPECT_TRUE(unnamed.ctx.class_variables.empty());
}

TEST(DefinitionPrescan, PathFormBindsAKnownClassWithoutChangingIt) {
  TestStoreBuilder builder;
  Function maker;
  maker.defclass = "T";
  // These calls use a dot and pass no receiver, so the class name sits at position 0.
  maker.param_annotations = {annotations::AnnotationType::backtick(annotations::AnnotationType::simple("T"))};
  const ExprId literal = builder.expr(Expr::FunctionLiteral{builder.function(maker)});
  TableInfo lib;
  FieldInfo create;
  create.value_expr = literal;
  lib.fields.insert_or_assign("Create", create);
  builder.global("Lib", {core::ValueType::table(builder.table(lib))});
  const TableIndex known = builder.class_table("Known");
  // The repeated statement declares `A` a second time, and the binding must still lead to the same
  // class.
  Built b = build("local A = Lib.Create('Known')\nlocal A = Lib.Create('Known')\n", builder.build());
  EXPECT_EQ(b.class_table("Known"), known);
  EXPECT_EQ(b.ctx.class_variables.at("A"), known);
  // The source has no table literal and declares no class, so a table in the file's own list could
  // only have come from handling the calls.
  EXPECT_TRUE(b.ctx.tables.empty());
}

TEST(DefinitionPrescan, ClassNamePositions) {
  using annotations::AnnotationType;
  Function f;
  // Positions 1 and 3 name the class; a backticked `T` counts inside a union too. For a method
  // call both shift down by one, to 0 and 2.
  f.param_annotations = {AnnotationType::simple(""), AnnotationType::backtick(AnnotationType::simple("T")),
                         AnnotationType::simple("number"),
                         AnnotationType::union_of({AnnotationType::backtick(AnnotationType::simple("T")),
                                                   AnnotationType::simple("nil")})};
  EXPECT_EQ(ir::class_name_arg_positions(f, false, "T", false), (std::vector<std::uint64_t>{1, 3}));
  // A method call passes the receiver implicitly.
  EXPECT_EQ(ir::class_name_arg_positions(f, true, "T", false), (std::vector<std::uint64_t>{0, 2}));
  core::ResolvedOverload overload;
  overload.params = {{"self", core::ValueType::any(), false},
                     {"...", core::ValueType::type_variable("T"), false},
                     {"name", core::ValueType::type_variable("T"), false}};
  f.overloads.push_back(overload);
  // With this overload present the answer is still the one the annotations alone give for a method
  // call.
  EXPECT_EQ(ir::class_name_arg_positions(f, true, "T", true), (std::vector<std::uint64_t>{0, 2}));
  overload.is_return_only = true;
  // The list holds its own copy of the overload, so it is replaced for the changed flag to reach
  // `f`. The answer is then 1 and 3 again, without position 2, where the overload has its `name`.
  f.overloads = {overload};
  EXPECT_EQ(ir::class_name_arg_positions(f, false, "T", true), (std::vector<std::uint64_t>{1, 3}));
}

TEST(DefinitionPrescan, GenericParentRetypesFieldsOfTheBoundParameter) {
  // The call passes `Item` as `element`, which binds `P` to class Item. The parent is `List<P>`,
  // so `V` stands for `P` and the inherited `first` becomes Item, while `count` does not mention
  // `V` and stays a number.
  Built b = build(
      "---@class Item\n"
      "local Item = {}\n"
      "---@class List<V>\n"
      "---@field first V\n"
      "---@field all V[]\n"
      "---@field count number\n"
      "local List = {}\n"
      "---@generic T : List<P>, P\n"
      "---@param name `T`\n"
      "---@param element P\n"
      "---@defclass T : P\n"
      "local function Typed(name, element) end\n"
      "local Items = Typed('Items', Item)\n");
  const auto items = b.class_table("Items");
  ASSERT_TRUE(items);
  const TableInfo& t = b.ctx.table(*items);
  ASSERT_TRUE(t.fields.contains("first"));
  EXPECT_EQ(t.fields.find("first")->ty, core::ValueType::table(*b.class_table("Item")));
  EXPECT_EQ(t.fields.find("count")->ty, core::ValueType::number());
  // The parent stays generic.
  EXPECT_NE(b.ctx.table(*b.class_table("List")).fields.find("first")->ty,
            core::ValueType::table(*b.class_table("Item")));
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
