// What an expression stands for: value sources, calls, functions, method fields,
// append indexes, global paths, bounded table lookups, definition classes.
#include <gtest/gtest.h>

#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/parsed_context.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

// Builds a call expression; with `args` left out, the call has an empty argument block.
ExprId call_of(ContextBuilder& b, ExprId callee, std::vector<ExprId> args = {}) {
  Expr::Call c;
  c.callee = callee;
  c.args = ArgumentBlock(args);
  return b.expr(c);
}

// The walk goes depth first and lists each expression it reaches before what lies behind it, left
// operand before right. The starting `or` is not in the list itself: from `top` come `wrapped`,
// then its target `a_or_c`, then `a` and `c`, and the right side `ctor` last.
TEST(ExprRoot, SameAsLinksAndBothSidesOfOr) {
  ContextBuilder b;
  const ExprId a = b.constant(ValueType::number());
  const ExprId c = b.constant(ValueType::string());
  const auto [t, ctor] = b.table_expr();
  const ExprId a_or_c = b.expr(Expr::Binary{OperatorCode::Or, a, c});
  const ExprId wrapped = b.expr(Expr::SameAs{a_or_c});
  const ExprId top = b.expr(Expr::Binary{OperatorCode::Or, wrapped, ctor});
  std::vector<ExprId> out;
  expr_root(b.ctx(), top, out);
  EXPECT_EQ(out, (std::vector<ExprId>{wrapped, a_or_c, a, c, ctor}));
  out.clear();
  // `and` is not followed, so nothing is reached and the list stays empty.
  expr_root(b.ctx(), b.expr(Expr::Binary{OperatorCode::And, a, c}), out);
  EXPECT_TRUE(out.empty());
  // A link rewritten to point at itself ends.
  const ExprId self = b.expr(Expr::SameAs{a});
  // The link is first built on `a`, because an expression needs its id before it can point at
  // itself. The walk then lists `self` once, as the target of its own link, and must stop there
  // instead of looping.
  b.ctx().expr_mut(self) = Expr::SameAs{self};
  out.clear();
  expr_root(b.ctx(), self, out);
  EXPECT_EQ(out, std::vector<ExprId>{self});
}

// Seven links are followed and an eighth gives no answer, so a call buried deeper is treated as
// unknown. A reference to a variable goes on through the expression that the variable's version
// was assigned.
TEST(ExprSourceCall, AtMostSevenLinks) {
  TestStoreBuilder sb;
  const SymbolIndex shared = sb.global("G");
  // The global has to be in the store builder before `build()`, since the context is created from
  // the finished store.
  ContextBuilder b(sb.build());
  const ExprId call = call_of(b, b.constant(ValueType::function()));
  EXPECT_EQ(expr_source_call(b.ctx(), b.same_as_chain(call, 7)), call);
  EXPECT_EQ(expr_source_call(b.ctx(), b.same_as_chain(call, 8)), std::nullopt);
  const SymbolIndex x = b.local("x", b.root(), b.same_as_chain(call, 2));
  EXPECT_EQ(expr_source_call(b.ctx(), b.ref(x, 0)), call);
  // Neither the local without an initial value nor the store's global has a call behind it, so
  // both give nullopt.
  EXPECT_EQ(expr_source_call(b.ctx(), b.ref(b.local("y", b.root()), 0)), std::nullopt);
  EXPECT_EQ(expr_source_call(b.ctx(), b.ref(shared, 0)), std::nullopt);
}

// A function is found through a literal, a type that carries its index, a variable or a table
// field. The last argument is the depth already used, and these checks start at 0.
TEST(DenotedFunction, ThroughSymbolsAndFieldsNineLevelsDeep) {
  ContextBuilder b;
  const FunctionIndex f = b.function();
  const ExprId literal = b.expr(Expr::FunctionLiteral{f});
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.constant(ValueType::function(f)), 0), f);
  // A plain function type without an index says that the value is callable but not which function
  // it is.
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.constant(ValueType::function()), 0), std::nullopt);
  const SymbolIndex typed = b.local("typed", b.root());
  // `typed` has no source expression, so the function can only come from the type resolved for
  // version 0.
  b.resolve(typed, 0, ValueType::function(f));
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.ref(typed, 0), 0), f);
  // t.m = function ... end; and a field typed with the function.
  const auto [t, ctor] = b.table_expr(table_of({std::nullopt, {{"m", field_of(literal)},
                                                               {"typed", field_of(b.constant(ValueType::nil()), ValueType::function(f))}}}));
  const SymbolIndex tv = b.local("t", b.root(), ctor);
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.field(b.ref(tv, 0), "m"), 0), f);
  // The expression of this field is nil, so the answer comes from the type stored with the field;
  // `m` above is found through its expression instead.
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.field(b.ref(tv, 0), "typed"), 0), f);
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.field(b.ref(tv, 0), "none"), 0), std::nullopt);
  // A chain of variables: found within the depth limit, lost past it.
  SymbolIndex link = b.local("l0", b.root(), literal);
  // The chain ends at `l7`. Counting the reference to `l7` as level one, the reference to `l0` is
  // level eight and the literal is level nine, which is still found.
  for (int i = 1; i < 8; ++i) link = b.local("l" + std::to_string(i), b.root(), b.ref(link, 0));
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.ref(link, 0), 0), f);
  // Two more variables, `l8` and `l9`, push the literal to level eleven, past the limit.
  for (int i = 8; i < 10; ++i) link = b.local("l" + std::to_string(i), b.root(), b.ref(link, 0));
  EXPECT_EQ(expr_denoted_function(b.ctx(), b.ref(link, 0), 0), std::nullopt);
}

// The accepted form is the length of exactly the asked field of the asked table, plus one, with
// the length on the left. The base `t` is a variable reference, so it has to lead back to the
// constructor's table before it can match.
TEST(AppendIndex, LengthOfTheListFieldPlusOne) {
  ContextBuilder b;
  const auto [t, ctor] = b.table_expr(table_of({std::nullopt, {{"items", field_of(b.table_expr().second)}}}));
  const SymbolIndex tv = b.local("t", b.root(), ctor);
  auto length = [&](const char* field) {
    return b.expr(Expr::Unary{OperatorCode::Len, b.field(b.ref(tv, 0), field)});
  };
  // These expressions are built without source text, so the literal's text is entered in
  // `number_values` by hand, next to the constant's type.
  auto number = [&](const char* text) {
    const ExprId e = b.constant(ValueType::number_literal(text));
    b.ctx().number_values.emplace(e, text);
    return e;
  };
  struct Case {
    const char* what;
    ExprId expr;
    bool append;
  };
  // The number is compared by value: `1.0` counts as one, while `1.5` is not cut down to one. `1 +
  // #t.items` is refused although the sum is the same, because the order of the operands counts.
  const std::vector<Case> cases = {
      {"#t.items + 1", b.expr(Expr::Binary{OperatorCode::Add, length("items"), number("1")}), true},
      {"#t.items + 1.0", b.expr(Expr::Binary{OperatorCode::Add, length("items"), number("1.0")}), true},
      {"#t.items + 2", b.expr(Expr::Binary{OperatorCode::Add, length("items"), number("2")}), false},
      {"#t.items + 1.5", b.expr(Expr::Binary{OperatorCode::Add, length("items"), number("1.5")}), false},
      {"1 + #t.items", b.expr(Expr::Binary{OperatorCode::Add, number("1"), length("items")}), false},
      {"#t.other + 1", b.expr(Expr::Binary{OperatorCode::Add, length("other"), number("1")}), false},
      {"#t.items - 1", b.expr(Expr::Binary{OperatorCode::Sub, length("items"), number("1")}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_append_index(b.ctx(), c.expr, t, "items"), c.append) << c.what;
  // The non-nil view is looked through, and the result is just the table and the field name;
  // `items` holds a table, not a function, and is still reported.
  EXPECT_EQ(method_reference(b.ctx(), b.expr(Expr::NonNilView{b.field(b.ref(tv, 0), "items")})),
            (MethodReference{t, "items"}));
}

// The path has to begin at a global, from the store or from the file, and match name by name up to
// the whole expression.
TEST(GlobalPath, RootGlobalsOnly) {
  TestStoreBuilder sb;
  const SymbolIndex stub = sb.global("C_Timer");
  ContextBuilder b(sb.build());
  const SymbolIndex global = b.global("MyAddon");
  const SymbolIndex local = b.local("Local", b.root());
  const SymbolIndex inner = b.local("MyAddon", b.scope(b.root()));
  auto names = [](std::initializer_list<const char*> list) { return std::vector<std::string>(list.begin(), list.end()); };
  EXPECT_TRUE(expr_is_global_path(b.ctx(), b.ref(global, 0), names({"MyAddon"})));
  // The fields `After` and `x` are not defined on anything here; the match goes by the names in
  // the expression.
  EXPECT_TRUE(expr_is_global_path(b.ctx(), b.field(b.field(b.ref(stub, 0), "After"), "x"), names({"C_Timer", "After", "x"})));
  // The symbol decides, not its spelling: a local in the root scope does not count, nor does an
  // inner local that shares the name of the global `MyAddon`.
  EXPECT_FALSE(expr_is_global_path(b.ctx(), b.ref(local, 0), names({"Local"})));
  EXPECT_FALSE(expr_is_global_path(b.ctx(), b.ref(inner, 0), names({"MyAddon"})));
  // The last name alone is not enough, because the root `MyAddon` is missing from the asked path.
  EXPECT_FALSE(expr_is_global_path(b.ctx(), b.field(b.ref(global, 0), "a"), names({"a"})));
  EXPECT_FALSE(expr_is_global_path(b.ctx(), b.field(b.ref(global, 0), "b"), names({"MyAddon", "a"})));
  EXPECT_FALSE(expr_is_global_path(b.ctx(), b.ref(global, 0), {}));
}

// The boolean argument decides whether a field's stored type may supply the table when its
// expression does not. The last argument is the depth already used, which counts against the same
// limit as the links.
TEST(BoundedTableId, FieldsSymbolsAndSharedTables) {
  TestStoreBuilder sb;
  const TableIndex shared_cls = sb.class_table("Shared");
  ContextBuilder b(sb.build());
  const auto [same, same_ctor] = b.table_expr();
  const auto [other, other_ctor] = b.table_expr();
  // A field assigned more than once has a table only if its assignments agree. `twice` reaches the
  // same constructor directly and through a link, while `differs` names two different tables and
  // gives nothing.
  FieldInfo twice = field_of(same_ctor);
  twice.other_exprs = {b.expr(Expr::SameAs{same_ctor})};
  FieldInfo differs = field_of(same_ctor);
  differs.other_exprs = {other_ctor};
  const auto [named, named_ctor] = b.table_expr(table_of({"Named"}));
  const auto [canonical, canonical_ctor] = b.table_expr(table_of({"Named"}));
  // Both tables carry the class name `Named`, but only this one is registered under it. The lookup
  // of field `named` therefore returns `canonical`, not the table of the constructor that was
  // assigned.
  b.ctx().classes.insert("Named", canonical);
  const auto [owner, owner_ctor] = b.table_expr(table_of({std::nullopt, {{"twice", twice},
                                                                        {"differs", differs},
                                                                        {"typed", field_of(b.constant(ValueType::nil()), ValueType::table(shared_cls))},
                                                                        {"named", field_of(named_ctor)},
                                                                        {"number", field_of(b.constant(ValueType::nil()), ValueType::number())}}}));
  const SymbolIndex o = b.local("o", b.root(), owner_ctor);
  auto field = [&](const char* name) { return b.field(b.ref(o, 0), name); };
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), field("twice"), false, 0), same);
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), field("differs"), false, 0), std::nullopt);
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), field("typed"), true, 0), shared_cls);
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), field("typed"), false, 0), std::nullopt);
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), field("named"), false, 0), canonical);
  // Even with stored types allowed, a number type supplies no table.
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), field("number"), true, 0), std::nullopt);
  // Starting from 0, eight links bring the constructor to depth 8, the last one allowed; a ninth
  // link is too many.
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), b.same_as_chain(owner_ctor, 8), false, 0), owner);
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), b.same_as_chain(owner_ctor, 9), false, 0), std::nullopt);
  // Two links would be fine from depth 0, but starting at 8 they would lead to depth 10.
  EXPECT_EQ(expr_table_id_bounded(b.ctx(), b.same_as_chain(owner_ctor, 2), false, 8), std::nullopt);
  (void)named;
  (void)other;
}

TEST(DefinitionClass, ByDeclarationOffsetOrByName) {
  auto p = testing::parse_with_scopes(
      "---@class Widget\n"
      "local W = {}\n"
      "function W.new() return 1 end\n");
  // The two indexes are only distinct markers, so each result shows whether the name or the offset
  // supplied the class.
  const TableIndex by_name(100);
  const TableIndex by_offset(200);
  p.ctx().classes.insert("Widget", by_name);
  // Offset 0 is the start of the source, where the `---@class Widget` comment stands.
  p.ctx().class_declaration_offsets.emplace(0, by_offset);
  const syntax::SyntaxNode local = p.find(syntax::SyntaxKind::LocalAssignStatement, "local W");
  // With no name passed, both the name and the offset come from the comment above the statement.
  // The passed offset 999 has no entry, so `by_offset` can only be found through the comment's own
  // position.
  EXPECT_EQ(class_for_definition(p.ctx(), std::nullopt, false, 999, local), (DefinitionClass{"Widget", by_offset}));
  // The same name and offset give different tables depending on the flag: false looks the class up
  // by name, true by declaration offset.
  EXPECT_EQ(class_for_definition(p.ctx(), "Widget", false, 0, local), (DefinitionClass{"Widget", by_name}));
  EXPECT_EQ(class_for_definition(p.ctx(), "Widget", true, 0, local), (DefinitionClass{"Widget", by_offset}));
  // Neither the name `Other` nor the offset 5 is registered, so there is no class.
  EXPECT_EQ(class_for_definition(p.ctx(), "Other", true, 5, local), std::nullopt);
  const syntax::SyntaxNode undocumented = p.find(syntax::SyntaxKind::FunctionDefinition, "function W.new");
  // The function has no class comment above it. The passed offset 0 is registered, yet it is not
  // used when no name is given.
  EXPECT_EQ(class_for_definition(p.ctx(), std::nullopt, false, 0, undocumented), std::nullopt);
}

// The name `new` is declared as a constructor on `Base` only. `Derived` inherits that declaration,
// and the function is then looked up on the class first and on its parent after that.
TEST(ConstructorFunction, DeclaredNameOnTheClassOrAParent) {
  ContextBuilder b;
  const FunctionIndex ctor = b.function();
  const ExprId literal = b.expr(Expr::FunctionLiteral{ctor});
  TableInfo parent_info = table_of({"Base", {{"new", field_of(literal)}}});
  parent_info.declared_name_set.insert("new");
  const TableIndex parent = b.table(parent_info);
  const TableIndex cls = b.table(table_of({"Derived", {}, {parent}}));
  EXPECT_EQ(class_constructor_function(b.ctx(), cls), ctor);
  const FunctionIndex own = b.function();
  // The class's own `new` now wins over the parent's, although the name is still declared on the
  // parent.
  b.ctx().table_mut(cls).fields.insert_or_assign("new", field_of(b.expr(Expr::FunctionLiteral{own})));
  EXPECT_EQ(class_constructor_function(b.ctx(), cls), own);
  // A constant that merely has the function's type is not accepted here, unlike in
  // `expr_denoted_function`. The unusable field also hides the parent's literal, so the result is
  // empty rather than `ctor`.
  b.ctx().table_mut(cls).fields.insert_or_assign("new", field_of(b.constant(ValueType::function(own))));
  EXPECT_EQ(class_constructor_function(b.ctx(), cls), std::nullopt);
  EXPECT_EQ(class_constructor_function(b.ctx(), b.table()), std::nullopt);
}

// A store global counts as the file's own when the current path is among its recorded definition
// sites. Here `Shared` has one site, `other/file.lua`.
TEST(NameTableInFile, StoreGlobalsDefinedElsewhereAreNotTheFiles) {
  TestStoreBuilder sb;
  const TableIndex stub_table = sb.table();
  sb.global("Shared", {ValueType::table(stub_table)});
  core::ExternalLocation site;
  site.path = "other/file.lua";
  sb.fields().workspace_global_sites.write()["Shared"] = {site};
  ContextBuilder b(sb.build());
  const auto [t, ctor] = b.table_expr();
  b.local("Mine", b.root(), ctor);
  EXPECT_EQ(name_table_id_in_file(b.ctx(), "Mine", b.root(), false), t);
  // No current path has been set yet, so the recorded site does not rule the global out.
  EXPECT_EQ(name_table_id_in_file(b.ctx(), "Shared", b.root(), true), stub_table);
  b.ctx().current_path = "this/file.lua";
  EXPECT_EQ(name_table_id_in_file(b.ctx(), "Shared", b.root(), true), std::nullopt);
  // The doubled slash still matches `other/file.lua`, so the paths are not compared as raw text.
  b.ctx().current_path = "other//file.lua";
  EXPECT_EQ(name_table_id_in_file(b.ctx(), "Shared", b.root(), true), stub_table);
  EXPECT_EQ(name_table_id_in_file(b.ctx(), "Nothing", b.root(), true), std::nullopt);
}

// Past the bounded walk of the visible version's source, the answer is name_table_id's: the
// source's table, else the version's resolved table, of the version visible from the scope.
TEST(NameTableInFile, FallsBackToTheVisibleVersionsTable) {
  ContextBuilder b;
  const ScopeIndex inner = b.scope(b.root());
  const TableIndex typed = b.table();
  // An unknown expression leads to no table, which leaves the type resolved for version 0 as the
  // only source.
  const SymbolIndex opaque = b.local("Opaque", b.root(), b.expr(Expr::Unknown{}));
  b.resolve(opaque, 0, ValueType::table(typed));
  const SymbolIndex moved = b.local("Moved", b.root(), b.table_expr().second);
  const TableIndex later = b.table();
  // The assignment in the inner scope makes a new version, and that version gets the type. Seen
  // from `inner`, the answer must be `later`, not the table `Moved` was first created with.
  b.resolve(moved, b.assign(moved, inner), ValueType::table(later));
  b.local("Plain", b.root(), b.constant(ValueType::number()));
  struct Case {
    const char* name;
    ScopeIndex scope;
    std::optional<TableIndex> table;
  };
  const Case cases[] = {
      {"Opaque", b.root(), typed}, {"Moved", inner, later}, {"Plain", inner, std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(name_table_id_in_file(b.ctx(), c.name, c.scope, true), c.table) << c.name;
    // Comparing with `name_table_id` directly keeps the two lookups in step, including the case
    // where both find nothing.
    EXPECT_EQ(name_table_id_in_file(b.ctx(), c.name, c.scope, true), name_table_id(b.ctx(), c.name, c.scope)) << c.name;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis
