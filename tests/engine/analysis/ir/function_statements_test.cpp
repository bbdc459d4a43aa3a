// Function statements: local and global names, `_G` names, `self` bound to the
// receiver path, owner fields and pending records, and the constructor-name index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/ir/constructor_name_index.hpp"
#include "expr_printer.hpp"
#include "ir_fixture.hpp"
#include "symbol_lookup.hpp"

namespace orvane::engine::analysis::testing {
namespace {

// The body is lowered with `f` already in scope, so the read inside it must reach the symbol that
// the statement itself declares. The `local_symbols` check rules out a global of the same name.
TEST(FunctionStatements, LocalFunctionSeesItself) {
  Built b = build("local function f() local g = f end");
  const auto* ref = b.ctx.expr(*b.ctx.last_version(symbol_named(b.ctx, "g")).source).as<Expr::SymbolRef>();
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->symbol, symbol_named(b.ctx, "f"));
  EXPECT_TRUE(b.ctx.local_symbols.contains(ref->symbol));
}

TEST(FunctionStatements, GlobalNameOverAVisibleLocal) {
  Built b = build("local f\nfunction f() end");
  const SymbolIndex f = symbol_named(b.ctx, "f");
  EXPECT_TRUE(b.ctx.local_symbols.contains(f));
  // No second symbol is made: `local f` gives version 0 and the function statement adds version 1
  // to the same symbol, with the first function of the build, Fn(0), as its source.
  EXPECT_EQ(b.ctx.symbol(f).versions.size(), 2u);
  EXPECT_EQ(newest_source(b.ctx, "f"), "Fn(0)");
}

TEST(FunctionStatements, GameGlobalTableName) {
  TestStoreBuilder builder;
  builder.global("_G", {core::ValueType::table(builder.table())});
  Built b = build("function _G.foo() end", builder.build());
  EXPECT_TRUE(b.ctx.ir_state.g_defined_names.contains("foo"));
  EXPECT_EQ(newest_source(b.ctx, "foo"), "Fn(0)");
  // Here the local hides the game's `_G`, so the same statement is a plain field write on a local
  // table: one field assignment and no global name.
  Built local = build("local _G = {}\nfunction _G.foo() end", builder.build());
  EXPECT_TRUE(local.ctx.ir_state.g_defined_names.empty());
  EXPECT_EQ(local.ctx.ir.field_assignments.size(), 1u);
}

// Takes `self` to be the first parameter, so the function passed must have at least one. "none"
// stands for a parameter whose newest version has no source.
std::string self_source(const AnalysisData& data, FunctionIndex function) {
  const SymbolIndex self = data.function(function).args.at(0);
  const SymbolVersion& version = data.last_version(self);
  return version.source ? show(data, *version.source) : "none";
}

TEST(FunctionStatements, SelfReadsTheReceiverPath) {
  Built method = build("---@class M\nlocal M = {}\nfunction M:new() end");
  EXPECT_EQ(self_source(method.ctx, FunctionIndex(0)), "Ref(M@0)");
  Built nested = build("local a = {b = {c = {}}}\nfunction a.b.c:m() end");
  // The path nests from the root outwards: `a` is read first, then `.b`, then `.c`. The method
  // name `m` is not part of the receiver.
  EXPECT_EQ(self_source(nested.ctx, FunctionIndex(0)), "Field(Field(Ref(a@0).b).c)");
  // A root that names nothing leaves `self` unbound.
  Built unknown = build("function a.b.c:m() end");
  EXPECT_EQ(self_source(unknown.ctx, FunctionIndex(0)), "none");
}

// A method on a class binds its `self` to the class; a plain table's method and a dotted
// function bind nothing.
TEST(FunctionStatements, SelfOfAClassMethodIsBoundToTheClass) {
  // Functions are numbered in source order: 0 is `M:a`, 1 is `M.b`, 2 is `plain:c`. `M.b` spells
  // its own parameter `self` to show that the colon makes the binding and the name does not.
  Built b = build("---@class M\nlocal M = {}\nfunction M:a() end\nfunction M.b(self) end\n"
                  "local plain = {}\nfunction plain:c() end");
  const std::optional<TableIndex> m = b.class_table("M");
  ASSERT_TRUE(m);
  const auto& bound = b.ctx.ir.symbol_classes;
  EXPECT_EQ(bound.at(b.ctx.function(FunctionIndex(0)).args.at(0)), *m);
  EXPECT_FALSE(bound.contains(b.ctx.function(FunctionIndex(1)).args.at(0)));
  EXPECT_FALSE(bound.contains(b.ctx.function(FunctionIndex(2)).args.at(0)));
}

// Each dotted or method name records its root's value and the first name after the root.
TEST(FunctionStatements, DeclarationRootsKeepTheFirstFieldName) {
  const std::string source = "local t = {a = {}}\nfunction t.f() end\nfunction t:g() end\nfunction t.a.h() end\n"
                             "function Unknown.f() end\nlocal function plain() end\nfunction t --[[x]] . k() end";
  // Of the six declarations four leave a record. `Unknown.f` has a root that names nothing and
  // `plain` has no root. The last one puts a comment and spaces around the dot, so its recorded
  // range must cover `k` alone.
  Built b = build(source);
  std::vector<std::string> seen;
  for (const FieldNameSite& site : b.ctx.ir.function_name_roots)
    seen.push_back(show(b.ctx, site.root) + " " + source.substr(site.name.start, site.name.end - site.name.start));
  EXPECT_EQ(seen, (std::vector<std::string>{"Ref(t@0) f", "Ref(t@0) g", "Ref(t@0) a", "Ref(t@0) k"}));
}

TEST(FunctionStatements, OwnerFieldsAndPendingRoots) {
  Built owned = build("local M = {}\nfunction M.f() end\nfunction M:g() end");
  ASSERT_EQ(owned.ctx.ir.field_assignments.size(), 2u);
  const FieldAssignment& f = owned.ctx.ir.field_assignments[0];
  EXPECT_EQ((std::pair{f.root, f.field}), (std::pair<std::string, std::string>{"M", "f"}));
  EXPECT_TRUE(owned.ctx.ir_state.function_root_symbols.contains(symbol_named(owned.ctx, "M")));
  // The table is taken from the record of `f`, and finding `g` in it as well shows that both
  // declarations write to one table.
  const TableIndex m = owned.ctx.ir.field_assignments[0].table;
  EXPECT_EQ(owned.field_names(m), "f g");
  EXPECT_EQ(show(owned.ctx, owned.ctx.table(m).fields.find("g")->value_expr), "Fn(1)");

  // `Later` names no table, so `f` waits in the pending list. The deeper `Later.a.b` is not
  // queued, which keeps the count at one.
  Built pending = build("function Later.f() end\nfunction Later.a.b() end");
  ASSERT_EQ(pending.ctx.ir_state.pending_root_fields.size(), 1u);
  EXPECT_EQ(pending.ctx.ir_state.pending_root_fields[0].field, "f");
  EXPECT_TRUE(pending.ctx.ir.field_assignments.empty());

  // A method on a local that holds no table waits the same, marked as a method.
  Built untabled = build("local U = 5\nfunction U:g() end\nlocal T = {}\nfunction T:h() end");
  ASSERT_EQ(untabled.ctx.ir_state.pending_root_fields.size(), 1u);
  EXPECT_EQ(untabled.ctx.ir_state.pending_root_fields[0].root, "U");
  EXPECT_TRUE(untabled.ctx.ir_state.pending_root_fields[0].function_literal);
  ASSERT_EQ(untabled.ctx.ir.field_assignments.size(), 1u);
  EXPECT_EQ(untabled.ctx.ir.field_assignments[0].field, "h");
}

// The doc block gives the owner field its visibility and is kept once, for the diagnostics.
TEST(FunctionStatements, OwnerFieldVisibilityFromTheDocBlock) {
  struct Case {
    const char* declaration;
    annotations::Visibility visibility;
    std::size_t kept_blocks;
  };
  // The last two rows differ in the kept block: a plain `--` comment sets no visibility but is
  // still kept, while a bare declaration keeps nothing.
  const Case cases[] = {
      {"---@private\nfunction M.f() end", annotations::VISIBILITY_PRIVATE, 1},
      {"---@protected\n---@param a number\nfunction M:f(a) end", annotations::VISIBILITY_PROTECTED, 1},
      {"---Does f.\n---@param a number\nfunction M.f(a) end", annotations::VISIBILITY_PUBLIC, 1},
      {"function M.f() end", annotations::VISIBILITY_PUBLIC, 0},
      {"-- @private (not an annotation)\nfunction M.f() end", annotations::VISIBILITY_PUBLIC, 1},
  };
  for (const Case& c : cases) {
    Built b = build(std::string("local M = {}\n") + c.declaration);
    ASSERT_EQ(b.ctx.ir.field_assignments.size(), 1u) << c.declaration;
    const TableIndex m = b.ctx.ir.field_assignments[0].table;
    EXPECT_EQ(b.ctx.table(m).fields.find("f")->visibility, c.visibility) << c.declaration;
    EXPECT_EQ(b.ctx.function_doc_blocks.size(), c.kept_blocks) << c.declaration;
  }
}

TEST(FunctionStatements, ConstructorNamedMethodHasItsTableAsOwner) {
  TestStoreBuilder builder;
  // Constructor names come from the store, so `Create` counts here because it is inserted before
  // the build, and `Other` does not.
  builder.fields().constructor_method_names.insert("Create");
  Built b = build("local M = {}\nfunction M:Create() end\nfunction M:Other() end", builder.build());
  EXPECT_TRUE(b.ctx.ir.constructor_methods.contains(FunctionIndex(0)));
  EXPECT_FALSE(b.ctx.ir.constructor_methods.contains(FunctionIndex(1)));
}

// The index answers as a visit of every table does, also after tables are appended
// and names added.
TEST(FunctionStatements, ConstructorNameIndexMatchesThePlainScan) {
  Built b = build("local a = {}\nlocal b = {}");
  ir::ConstructorNameIndex index;
  const char* names[] = {"new", "Create", "init", "other"};
  // Compares hits and misses alike. No table here is given `other`, so it checks that the index
  // does not answer yes too freely.
  auto agree = [&] {
    for (const char* name : names)
      EXPECT_EQ(index.contains(b.ctx, name), ir::any_table_has_constructor_name(b.ctx, name)) << name;
  };
  agree();
  // This table was already there at the first comparison, so a name put into it afterwards is
  // passed to the index through `add`.
  b.ctx.table_mut(TableIndex(0)).declared_name_set.insert("new");
  index.add("new");
  agree();
  for (int i = 0; i < 50; ++i) {
    TableInfo table;
    // Names arrive at i = 3, 10, 17 and so on, odd values giving `Create` and even ones `init`:
    // `Create` first at 3, `init` at 10. These tables are not announced through `add`, so the
    // index has to pick them up from the context.
    if (i % 7 == 3) table.declared_name_set.insert(i % 2 ? "Create" : "init");
    b.ctx.tables.push_back(std::move(table));
    agree();
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
