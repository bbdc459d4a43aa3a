// The post-walk passes over hand-made contexts and a test store: store fields other
// files write, global tables that extend store tables, same-class tables, function
// scopes, and links to store classes.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/ir/post_walk.hpp"
#include "engine/analysis/ir/shared_field_checks.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

// The tree is handed over by shared pointer, the form in which `ContextBuilder` takes it next to
// the built store. A test can therefore pass a temporary, or keep its own pointer to look up nodes
// in the same tree the passes read.
std::shared_ptr<const syntax::SyntaxTree> parsed(std::string_view text) {
  return std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text));
}

// Builds a field that still holds a store expression as its value, with further values in
// `other_exprs`. It starts weak, so a test can see whether a pass cleared the mark when it took
// the field over.
FieldInfo carried(ExprId value, std::vector<ExprId> others = {}) {
  FieldInfo f;
  f.value_expr = value;
  f.other_exprs = std::move(others);
  f.weak = true;
  return f;
}

// Stands in for the cross-file placeholder test: every store field is open.
void open_every_field(AnalysisContext& ctx) {
  ctx.ir_state.field_is_unknown = [](const FieldInfo&, const PreResolvedGlobals&) { return true; };
}

// ---- P1

struct WrittenElsewhere {
  TestStoreBuilder store;
  ExprId placeholder;
  WrittenElsewhere() {
    placeholder = store.expr(Expr::Constant{ValueType::any()});
    // The record of `/w/me.lua` sits between the two others, so leaving it out must also keep the
    // order of the rest.
    store.fields().expr_writer_records.write()[placeholder] = {{"/w/other.lua", 3}, {"/w/me.lua", 1}, {"/w/third.lua", 2}};
  }
};

TEST(PostWalk, StoreFieldWrittenElsewhereTakesTheWritersType) {
  WrittenElsewhere fixture;
  ContextBuilder b(fixture.store.build());
  AnalysisContext& ctx = b.ctx();
  // Turns the middle writer record into one of this file's own.
  ctx.current_path = "/w/me.lua";
  const ExprId own = b.constant(ValueType::number());
  TableInfo info;
  // Both fields hold the same placeholder, so the resolver is expected to run twice with the same
  // writer list. The own number among the other values is needed: without it the resolver is not
  // asked, as the cases of the next test show.
  info.fields.insert_or_assign("b", carried(fixture.placeholder, {own}));
  info.fields.insert_or_assign("a", carried(fixture.placeholder, {own}));
  const TableIndex t = b.table(std::move(info));
  open_every_field(ctx);
  std::vector<std::vector<WriterEntry>> asked;
  // The writers arrive as a span, which owns nothing, so they are copied out to be compared after
  // the passes have run.
  ctx.ir_state.resolve_deferred = [&](const StoreRef&, ExprId value, std::span<const WriterEntry> writers) {
    EXPECT_EQ(value, fixture.placeholder);
    asked.emplace_back(writers.begin(), writers.end());
    return std::optional<ValueType>(ValueType::string());
  };
  ir::run_post_walk_passes(ctx);
  // Fields in name order, writers of this file left out.
  const std::vector<WriterEntry> others{{"/w/other.lua", 3}, {"/w/third.lua", 2}};
  EXPECT_EQ(asked, (std::vector<std::vector<WriterEntry>>{others, others}));
  const FieldInfo& a = *ctx.tables[t.value()].fields.find("a");
  // The resolved type arrives as a constant expression that replaces the placeholder as the
  // field's value, while the field's own type becomes any.
  EXPECT_EQ(ctx.expr(a.value_expr), Expr(Expr::Constant{ValueType::string()}));
  EXPECT_EQ(a.ty, ValueType::any());
  // Two fields asked about the same two writers, yet each writer is recorded once as a dependency.
  EXPECT_EQ(ctx.resolve.dependency_files.size(), 2u);
  EXPECT_TRUE(ctx.resolve.dependency_files.contains({"/w/third.lua", 2}));
}

TEST(PostWalk, StoreFieldWrittenElsewhereCases) {
  struct Case {
    const char* name;
    std::optional<std::string> path;
    bool resolver_answers;
    bool own_value;
    bool placeholder_test = true;
  };
  // Each row takes away one condition of the takeover, and in all of them the field must keep its
  // placeholder. Only the second row gets as far as asking the resolver.
  const Case cases[] = {
      {"no path", std::nullopt, true, true},
      {"no answer", "/w/me.lua", false, true},
      {"only store values", "/w/me.lua", true, false},
      {"no placeholder test plugged in", "/w/me.lua", true, true, false},
  };
  for (const auto& c : cases) {
    WrittenElsewhere fixture;
    ContextBuilder b(fixture.store.build());
    AnalysisContext& ctx = b.ctx();
    ctx.current_path = c.path;
    // The placeholder is listed among the other values too, so in the row without an own value the
    // field has values from the store alone.
    std::vector<ExprId> others{fixture.placeholder};
    if (c.own_value) others.push_back(b.constant(ValueType::number()));
    TableInfo info;
    info.fields.insert_or_assign("a", carried(fixture.placeholder, others));
    const TableIndex t = b.table(std::move(info));
    if (c.placeholder_test) open_every_field(ctx);
    int calls = 0;
    ctx.ir_state.resolve_deferred = [&](const StoreRef&, ExprId, std::span<const WriterEntry>) {
      ++calls;
      return c.resolver_answers ? std::optional<ValueType>(ValueType::string()) : std::nullopt;
    };
    ir::run_post_walk_passes(ctx);
    EXPECT_EQ(ctx.tables[t.value()].fields.find("a")->value_expr, fixture.placeholder) << c.name;
    // The conditional binds more loosely than `&&`, so one call is expected only when all three
    // conditions hold. Whether the resolver answers has no part in it: the row without an answer
    // still counts one call.
    EXPECT_EQ(calls, c.path && c.own_value && c.placeholder_test ? 1 : 0) << c.name;
  }
}

// `function T:m() end` over a store placeholder: the global table T, the method's literal
// and a plain value, for the fields a test puts on T.
struct MethodOverPlaceholder {
  // Members are initialized in declaration order, and the order matters: the placeholder needs the
  // store, and the builder needs both the store with the placeholder already in it and the parsed
  // tree.
  TestStoreBuilder store;
  ExprId placeholder = store.expr(Expr::Constant{ValueType::any()});
  std::shared_ptr<const syntax::SyntaxTree> tree = parsed("function T:m() end");
  ContextBuilder b{store.build(), tree};
  TableIndex t;
  ExprId method;
  ExprId plain;
  MethodOverPlaceholder() {
    // The method must point at the real definition node of the parsed text, so its index is
    // searched for. The source has one definition, so one node matches.
    std::uint32_t definition = 0;
    for (const auto& node : tree->root().descendant_nodes())
      if (node.kind() == syntax::SyntaxKind::FunctionDefinition) definition = node.index();
    const auto [table, table_value] = b.table_expr();
    t = table;
    b.global("T", table_value);
    const ScopeIndex body = b.scope(b.root());
    Function f;
    f.scope = body;
    // The range 0 to 18 spans the entire source text, `function T:m() end`.
    f.def_node = DefNode{0, 18, core::NodeId(definition)};
    // The colon form has an implicit first parameter, so `self` is added by hand as a local of the
    // body scope.
    f.args.push_back(b.local("self", body));
    method = b.expr(Expr::FunctionLiteral{b.function(std::move(f))});
    plain = b.constant(ValueType::number());
  }
};

// function T:m() end over a store placeholder: the file's method takes the field over.
TEST(PostWalk, OwnMethodTakesAStorePlaceholderOver) {
  MethodOverPlaceholder fx;
  // Binds the fixture's members by reference in declaration order. A member added to or moved
  // within the fixture changes what these names refer to, here and in the next test.
  auto& [store, placeholder, tree, b, t, method, plain] = fx;
  // Field `m` has the method among its other values and field `n` has just a number, so only `m`
  // can be taken over.
  b.ctx().tables[t.value()].fields.insert_or_assign("m", carried(placeholder, {method, plain}));
  b.ctx().tables[t.value()].fields.insert_or_assign("n", carried(placeholder, {plain}));
  open_every_field(b.ctx());
  ir::run_post_walk_passes(b.ctx());

  const FieldInfo& m = *b.ctx().tables[t.value()].fields.find("m");
  EXPECT_EQ(m.value_expr, method);
  // The method moved up to be the value and is gone from the other values; the plain number stays
  // behind.
  EXPECT_EQ(m.other_exprs, std::vector<ExprId>{plain});
  EXPECT_FALSE(m.weak);
  // The replaced placeholder remains traceable: it maps to the table and field name it was taken
  // from.
  EXPECT_EQ(b.ctx().ir.detached_fields.at(placeholder), std::pair(t, std::string("m")));
  // No method among its values: left alone.
  EXPECT_EQ(b.ctx().tables[t.value()].fields.find("n")->value_expr, placeholder);
}

// The placeholder behind many of the file's own fields (past the map's linear scan): the
// passes still find it, and the plain fields around it stay as they were.
TEST(PostWalk, PlaceholderAfterManyOwnFieldsIsTakenOver) {
  MethodOverPlaceholder fx;
  auto& [store, placeholder, tree, b, t, method, plain] = fx;
  // These 40 fields also list the method among their other values, but their value is the file's
  // own number and they are not weak. A pass that looked only for a method among the values would
  // wrongly change them.
  for (int i = 0; i < 40; ++i) {
    FieldInfo own;
    own.value_expr = plain;
    own.other_exprs = {method};
    b.ctx().tables[t.value()].fields.insert_or_assign("f" + std::to_string(i), std::move(own));
  }
  b.ctx().tables[t.value()].fields.insert_or_assign("m", carried(placeholder, {method}));
  open_every_field(b.ctx());
  ir::run_post_walk_passes(b.ctx());

  const auto& fields = b.ctx().tables[t.value()].fields;
  EXPECT_EQ(fields.find("m")->value_expr, method);
  EXPECT_FALSE(fields.find("m")->weak);
  // One entry means that `m` alone was detached, although 41 fields mention the method.
  EXPECT_EQ(b.ctx().ir.detached_fields.size(), 1u);
  EXPECT_EQ(fields.find("f39")->value_expr, plain);
  EXPECT_EQ(fields.find("f39")->other_exprs, std::vector<ExprId>{method});
}

// ---- P2

struct ExtendedGlobal {
  TestStoreBuilder store;
  ExprId inferred;
  ExtendedGlobal() {
    // The store's field `a` has a value of type any, and the same expression is entered below
    // among the indexed values. That gives the file's own table for `a` something to be matched
    // against.
    inferred = store.expr(Expr::Constant{ValueType::any()});
    TableInfo shared;
    FieldInfo a;
    a.value_expr = inferred;
    shared.fields.insert_or_assign("a", a);
    const TableIndex t = store.table(std::move(shared));
    store.global("G", {ValueType::table(t)});
    store.fields().indexed_value_exprs.write().insert(inferred);
  }
};

TEST(PostWalk, GlobalTableExtendingAStoreTableMarksItsItemTables) {
  // The same table is written once to a global and once to a local, and only the global one
  // extends the store's `G`.
  for (const char* source : {"G = {a = {1}}", "local G = {a = {1}}"}) {
    ExtendedGlobal fixture;
    ContextBuilder b(fixture.store.build(), parsed(source));
    TableInfo items;
    // Mirrors the one positional item of `{1}`, which makes this an item table.
    items.item_count = 1;
    const auto [inner, inner_value] = b.table_expr(std::move(items));
    TableInfo outer;
    FieldInfo a;
    a.value_expr = inner_value;
    outer.fields.insert_or_assign("a", a);
    const auto [table, value] = b.table_expr(std::move(outer));
    const SymbolIndex g = b.global("G", value);
    // `b.global` registers the symbol alike in both runs, so the pass can tell the local only by
    // the tree and the place of the definition. The name starts at offset 0 in the first source
    // and at 6 in the second, after `local `.
    b.ctx().symbol_mut(g).versions.front().def = DefNode{static_cast<syntax::TextSize>(std::string_view(source).find('G')), 5, std::nullopt};
    ir::run_post_walk_passes(b.ctx());
    const bool local = std::string_view(source).starts_with("local");
    EXPECT_EQ(b.ctx().item_tables_with_items.contains(inner), !local) << source;
  }
}

// ---- P3

TEST(PostWalk, TablesOfOneClassShareUntypedFields) {
  TestStoreBuilder store;
  const ExprId shared_value = store.expr(Expr::Constant{ValueType::any()});
  ContextBuilder b(store.build());
  AnalysisContext& ctx = b.ctx();
  // A field has no type unless one is passed, and the tables of one class share fields on that
  // basis.
  auto field = [](ExprId value, std::optional<ValueType> ty = std::nullopt) {
    FieldInfo f;
    f.value_expr = value;
    f.ty = std::move(ty);
    return f;
  };
  const ExprId x = b.constant(ValueType::number());
  const ExprId y1 = b.constant(ValueType::string());
  const ExprId y2 = b.constant(ValueType::boolean());
  const ExprId z = b.constant(ValueType::number());
  const ExprId w = b.constant(ValueType::number());
  TableInfo first;
  first.name = "Cls";
  first.fields.insert_or_assign("x", field(x));
  first.fields.insert_or_assign("y", field(y1, ValueType::string()));
  first.fields.insert_or_assign("w", field(w));
  TableInfo second;
  second.name = "Cls";
  second.fields.insert_or_assign("z", field(z));
  second.fields.insert_or_assign("y", field(y2));
  // This `w` differs from the one in the first table: its value comes from the store and its type
  // is any, so it is open to values from the group.
  second.fields.insert_or_assign("w", field(shared_value, ValueType::any()));
  TableInfo alone;
  alone.name = "Alone";
  alone.fields.insert_or_assign("k", field(x));
  const TableIndex a = b.table(std::move(first));
  const TableIndex c = b.table(std::move(second));
  const TableIndex lone = b.table(std::move(alone));
  // The entries are keyed by offset and added out of order; the table at offset 10 comes before
  // the one at 30.
  ctx.class_declaration_offsets[30] = c;
  ctx.class_declaration_offsets[10] = a;
  // The only table of its name, so there is no other table it could share with, and its single
  // field must stay the only one.
  ctx.class_declaration_offsets[50] = lone;
  ir::run_post_walk_passes(ctx);

  const FieldMap& fa = ctx.tables[a.value()].fields;
  const FieldMap& fc = ctx.tables[c.value()].fields;
  // Sharing works in both directions: the earlier table gains `z` from the later one, and the
  // later one gains `x`. The expressions themselves are shared, not rebuilt.
  EXPECT_EQ(fa.find("z")->value_expr, z);
  EXPECT_EQ(fc.find("x")->value_expr, x);
  // Both declare y: each keeps its own.
  EXPECT_EQ(fa.find("y")->value_expr, y1);
  EXPECT_EQ(fc.find("y")->value_expr, y2);
  // A store value typed any gathers the group's own values of that name.
  EXPECT_EQ(fc.find("w")->other_exprs, std::vector<ExprId>{w});
  EXPECT_EQ(ctx.tables[lone.value()].fields.size(), 1u);
}

// ---- P4

TEST(PostWalk, FunctionScopesRefreshedOnlyWithSecretContexts) {
  for (const bool secret : {false, true}) {
    ContextBuilder b;
    const ScopeIndex body = b.scope(b.root());
    Function f;
    f.scope = body;
    b.function(std::move(f));
    // A leftover entry that belongs to no function here. It shows whether the set was rebuilt or
    // left untouched.
    b.ctx().narrowing.function_scopes.insert(ScopeIndex(7));
    if (secret) b.ctx().narrowing.secret_ranges.push_back({{}, body, 0, 1});
    ir::run_post_walk_passes(b.ctx());
    // With a secret range present the set is computed anew from the functions, so 7 disappears and
    // the body scope takes its place. Without one, the old entry survives and the body is not
    // added.
    EXPECT_EQ(b.ctx().narrowing.function_scopes,
              secret ? IdSet<ScopeIndex>{body} : IdSet<ScopeIndex>{ScopeIndex(7)});
  }
}

// ---- P5 and P6

TEST(PostWalk, FileClassesLinkToWorkspaceStoreClasses) {
  struct Case {
    bool workspace;
    bool excluded;
    bool linked;
  };
  // A link needs a workspace site for the class and no exclusion. The store holds the class in all
  // three rows, so its mere presence is not enough.
  for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
    TestStoreBuilder store;
    const TableIndex stub = store.class_table("Frame");
    if (c.workspace) store.fields().workspace_class_sites.write()["Frame"] = {location("/w/a.lua")};
    if (c.excluded) store.fields().cross_file_excluded_classes.insert("Frame");
    ContextBuilder b(store.build());
    TableInfo info;
    info.name = "Frame";
    const TableIndex local = b.table(std::move(info));
    ir::run_post_walk_passes(b.ctx());
    // Both directions have to agree: the file's table points to the store class, and the store
    // class lists the file's tables.
    EXPECT_EQ(b.ctx().ir.class_links.contains(local), c.linked);
    EXPECT_EQ(b.ctx().ir.linked_tables.contains(stub), c.linked);
    if (c.linked) { EXPECT_EQ(b.ctx().ir.linked_tables.at(stub), std::vector<TableIndex>{local}); }
  }
}

TEST(PostWalk, GlobalTablesHoldingStoreClasses) {
  TestStoreBuilder store;
  const TableIndex parent = store.class_table("Base");
  // The three classes differ in what the pass looks at: `Frame` has a parent and its own name, the
  // one stored under `Alias` has a parent but is named `Other`, and `Base` has no parent.
  TableInfo with_parents;
  with_parents.parents.push_back(parent);
  const TableIndex frame = store.class_table("Frame", with_parents);
  TableInfo renamed;
  renamed.name = "Other";
  renamed.parents.push_back(parent);
  store.class_table("Alias", renamed);
  ContextBuilder b(store.build());
  // The file's tables are created without a class name, so a store class can be found only through
  // the global that holds the table.
  const auto [frame_table, frame_value] = b.table_expr();
  b.global("Frame", frame_value);
  const auto [alias_table, alias_value] = b.table_expr();
  b.global("Alias", alias_value);
  const auto [base_table, base_value] = b.table_expr();
  b.global("Base", base_value);
  ir::run_post_walk_passes(b.ctx());
  const AnalysisContext& ctx = b.ctx();
  EXPECT_EQ(ctx.ir.class_links.at(frame_table), frame);
  EXPECT_TRUE(ctx.tables[frame_table.value()].holds_stub_class_with_parents);
  // The store class is named otherwise: no link, but its parents still mark the table.
  EXPECT_FALSE(ctx.ir.class_links.contains(alias_table));
  EXPECT_TRUE(ctx.tables[alias_table.value()].holds_stub_class_with_parents);
  EXPECT_EQ(ctx.ir.class_links.at(base_table), parent);
  // A link alone does not set the mark: `Base` is linked, but has no parents.
  EXPECT_FALSE(ctx.tables[base_table.value()].holds_stub_class_with_parents);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
