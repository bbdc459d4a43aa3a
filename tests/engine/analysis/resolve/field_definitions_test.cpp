// Field definitions applied after the iterations: the per-definition merge into
// file tables and the overlay of shared tables, per-version copies of shared tables,
// queued shared writes, and the re-resolution of what read the changed tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/resolve/field_definitions.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/resolve_expr.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/resolve/stages.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "resolve_fixture.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::TypeKind;
using core::ValueType;

// The root version is left at its default, and tests that need another one set it afterwards. The
// method flag matters beyond the merge: on shared tables, definitions with it can lead to copies,
// while a plain field write is queued.
PendingRootField definition(std::string root, std::string field, ExprId value, bool method = false) {
  PendingRootField def;
  def.root = std::move(root);
  def.field = std::move(field);
  def.value = value;
  def.scope = ScopeIndex(0);
  def.function_literal = method;
  return def;
}

// The target rule as the resolved versions tell it: the first table of the version's type.
std::optional<TableIndex> resolved_table(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version,
                                         std::string_view, ExprId) {
  // Indexes the versions directly, so the version passed in has to exist for the symbol.
  const std::optional<ValueType>& type = ctx.symbol(symbol).versions[version].resolved;
  if (!type) return std::nullopt;
  if (type->is(TypeKind::Table)) return type->table_index();
  // Takes the first member that is a table with an index, without looking into nested members. For
  // an intersection of Frame and a file table this gives Frame when it stands first.
  if (type->is(TypeKind::Intersection) || type->is(TypeKind::Union))
    for (const ValueType& m : type->members())
      if (m.is(TypeKind::Table) && m.table_index()) return m.table_index();
  return std::nullopt;
}

// A store with the class table `Frame` (its field `Show` typed any) and an unnamed table.
struct SharedFrame {
  // These indices refer to tables of the store kept beside them, so a context that uses them has
  // to be built from that store.
  TableIndex frame;
  TableIndex plain;
  StoreRef store;
  SharedFrame() {
    TestStoreBuilder s;
    // Made before Frame, because the anchor field's type refers to it.
    plain = s.table();
    TableInfo info;
    FieldInfo show;
    show.ty = ValueType::any();
    show.value_expr = s.expr(Expr::Constant{ValueType::any()});
    info.fields.insert_or_assign("Show", show);
    FieldInfo anchor;
    anchor.ty = ValueType::table(plain);
    // The weak flag lets a file's own table replace this type when one is assigned to the field.
    anchor.weak = true;
    anchor.value_expr = s.expr(Expr::Constant{ValueType::table(plain)});
    info.fields.insert_or_assign("anchor", anchor);
    frame = s.class_table("Frame", std::move(info));
    // Built after the last table and expression were added.
    store = s.build();
  }
};

// ---- the merge of one definition

TEST(FieldDefinitionMerge, VisibilityOfNewFields) {
  // A new field becomes protected only when three things hold together: the option is on, the root
  // is self, and the name starts with an underscore. The last three rows each break one of them
  // and stay public.
  struct Case {
    const char* root;
    const char* field;
    bool option;
    std::uint8_t visibility;
  };
  const Case cases[] = {{"self", "_hide", true, VISIBILITY_PROTECTED},
                        {"self", "hide", true, VISIBILITY_PUBLIC},
                        {"self", "_hide", false, VISIBILITY_PUBLIC},
                        {"obj", "_hide", true, VISIBILITY_PUBLIC}};
  for (const Case& c : cases) {
    ContextBuilder b;
    b.ctx().implicit_protected_prefix = c.option;
    const TableIndex t = b.table();
    const ExprId value = b.constant(ValueType::number());
    resolve::merge_field_definition(b.ctx(), definition(c.root, c.field, value), SymbolIndex(0), t);
    const FieldInfo* f = b.ctx().table(t).fields.find(c.field);
    ASSERT_NE(f, nullptr) << c.root << "." << c.field;
    EXPECT_EQ(f->visibility, c.visibility) << c.root << "." << c.field << " option " << c.option;
    EXPECT_EQ(f->value_expr, value);
  }
}

// The first definition declares a type, which settles the type and the description. The second
// brings string and "other", yet the field keeps number and "the count", and only the second value
// is added to the list of other expressions.
TEST(FieldDefinitionMerge, LaterDefinitionsOfTypedFieldOnlyAddValues) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const ExprId first = b.constant(ValueType::number());
  const ExprId second = b.constant(ValueType::string());
  PendingRootField typed = definition("obj", "x", first);
  typed.declared_type = ValueType::number();
  typed.annotation_text = "the count";
  resolve::merge_field_definition(b.ctx(), typed, SymbolIndex(0), t);
  PendingRootField later = definition("obj", "x", second);
  later.declared_type = ValueType::string();
  later.annotation_text = "other";
  resolve::merge_field_definition(b.ctx(), later, SymbolIndex(0), t);
  const FieldInfo& f = *b.ctx().table(t).fields.find("x");
  EXPECT_EQ(f.value_expr, first);
  EXPECT_EQ(f.other_exprs, std::vector<ExprId>{second});
  EXPECT_EQ(f.ty, ValueType::number());
  EXPECT_EQ(f.description, "the count");
}

// The counterpart of the typed case: the first definition declares nothing, so the type and
// description are still open and the later definition fills them.
TEST(FieldDefinitionMerge, UntypedFieldTakesTypeAndDocOfLaterDefinition) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const ExprId first = b.constant(ValueType::number());
  const ExprId second = b.constant(ValueType::string());
  resolve::merge_field_definition(b.ctx(), definition("obj", "x", first), SymbolIndex(0), t);
  PendingRootField later = definition("obj", "x", second);
  later.declared_type = ValueType::string();
  later.annotation_text = "a name";
  later.non_nil = true;
  resolve::merge_field_definition(b.ctx(), later, SymbolIndex(0), t);
  const FieldInfo& f = *b.ctx().table(t).fields.find("x");
  EXPECT_EQ(f.ty, ValueType::string());
  EXPECT_EQ(f.description, "a name");
  EXPECT_TRUE(f.optional);
}

// Store tables are shared, so a file's definitions must not write into them. They go to the
// context's overlay, and the checks look at both sides: the store's Frame has no width and its
// Show is still any, while the overlay holds both fields as this file defines them.
TEST(FieldDefinitionMerge, SharedTablesChangeOnlyThroughTheOverlay) {
  SharedFrame shared;
  ContextBuilder b(shared.store);
  const ExprId typed_value = b.constant(ValueType::number());
  PendingRootField typed = definition("f", "width", typed_value);
  typed.declared_type = ValueType::number();
  resolve::merge_field_definition(b.ctx(), typed, SymbolIndex(0), shared.frame);
  // An untyped definition over a store field typed any: the overlay field is untyped.
  resolve::merge_field_definition(b.ctx(), definition("f", "Show", b.constant(ValueType::string())), SymbolIndex(0),
                                  shared.frame);

  EXPECT_FALSE(shared.store->tables.get(shared.frame.position()).fields.contains("width"));
  const FieldInfo* width = overlay_field(b.ctx(), shared.frame, "width");
  ASSERT_NE(width, nullptr);
  EXPECT_EQ(width->ty, ValueType::number());
  const FieldInfo* show = overlay_field(b.ctx(), shared.frame, "Show");
  ASSERT_NE(show, nullptr);
  // The store's any is not carried over. The overlay field stays without a type, since the
  // definition declares none.
  EXPECT_FALSE(show->ty.has_value());
  EXPECT_FALSE(show->annotation.has_value());
  EXPECT_EQ(shared.store->tables.get(shared.frame.position()).fields.find("Show")->ty, ValueType::any());
  // What the file defines on the table reads back through table_field.
  EXPECT_EQ(table_field(b.ctx(), shared.frame, "width"), width);
}

TEST(FieldDefinitionMerge, SitesRecordDefinitionsOnAncestors) {
  ContextBuilder b;
  TableInfo base;
  FieldInfo inherited;
  inherited.value_expr = b.constant(ValueType::number());
  base.fields.insert_or_assign("x", inherited);
  // Added first, because the child needs its index as a parent.
  const TableIndex parent = b.table(std::move(base));
  TableInfo child_info;
  child_info.parents.push_back(parent);
  const TableIndex child = b.table(std::move(child_info));
  resolve::merge_field_definition(b.ctx(), definition("obj", "x", b.constant(ValueType::number()), true),
                                  SymbolIndex(0), child);
  resolve::merge_field_definition(b.ctx(), definition("obj", "y", b.constant(ValueType::number())), SymbolIndex(0),
                                  child);
  const std::vector<FieldDefSite>& sites = b.ctx().resolve.field_def_sites;
  ASSERT_EQ(sites.size(), 2u);
  // The child has no x of its own, so the flag comes from looking through its parents. The
  // definition of y finds nothing there and counts as new.
  EXPECT_TRUE(sites[0].already_defined);
  EXPECT_FALSE(sites[1].already_defined);
  // The site names the table the definition was made on, not the ancestor that already had the
  // field.
  EXPECT_EQ(sites[1].table, child);
}

TEST(FieldDefinitionMerge, FileTableInStoreFieldLooksUpTheStoreTable) {
  SharedFrame shared;
  ContextBuilder b(shared.store);
  // The table belongs to the file and the expression constructs it, so assigning the expression to
  // anchor puts a file table into a store field.
  const auto [local, value] = b.table_expr();
  resolve::merge_field_definition(b.ctx(), definition("f", "anchor", value), SymbolIndex(0), shared.frame);
  const auto link = b.ctx().resolve.table_parent_links.find(local);
  ASSERT_NE(link, b.ctx().resolve.table_parent_links.end());
  // The link leads from the file's table to the store's unnamed table, so lookups on the new table
  // can go on to the one it took the place of.
  EXPECT_EQ(link->second, shared.plain);
  // A weak store field of an unnamed table gives way to the table assigned to it.
  EXPECT_FALSE(overlay_field(b.ctx(), shared.frame, "anchor")->ty.has_value());
}

// ---- the queue step

struct Defs {
  // Declared before the context builder because members are initialised in this order, and the
  // builder reads the store from here.
  SharedFrame shared;
  ContextBuilder b{shared.store};
  Defs() { resolve::size_memo(b.ctx()); }
  // The constant gives the variable a value of the Frame type, and the resolved version is what
  // the target rule reads. Both are set so the two agree.
  SymbolIndex frame_local(const char* name) {
    const SymbolIndex s = b.local(name, b.root(), b.constant(ValueType::table(shared.frame)));
    b.resolve(s, 0, ValueType::table(shared.frame));
    return s;
  }
  void apply(model::ChunkedVec<PendingRootField> defs) {
    // Sized again because tests add expressions after the constructor ran, and the step needs room
    // for them.
    resolve::size_memo(b.ctx());
    resolve::apply_field_definitions(b.ctx(), std::move(defs), resolved_table);
  }
};

// Two variables hold the same shared class, and each defines its own OnShow. Writing both into one
// table would make a's method and b's method indistinguishable, so each variable's type moves to a
// file-local copy with its own method. The overlay of Frame still collects both, for readers that
// reach the class some other way.
TEST(PendingFieldDefinitions, OneMethodOnSharedTableThroughTwoLocalsGivesEachItsCopy) {
  Defs d;
  const SymbolIndex a = d.frame_local("a");
  const SymbolIndex bb = d.frame_local("b");
  const ExprId on_a = d.b.constant(ValueType::function());
  const ExprId on_b = d.b.constant(ValueType::function());
  d.apply({definition("a", "OnShow", on_a, true), definition("b", "OnShow", on_b, true)});

  AnalysisContext& ctx = d.b.ctx();
  const std::optional<TableIndex> copy_a = ctx.last_version(a).resolved->table_index();
  const std::optional<TableIndex> copy_b = ctx.last_version(bb).resolved->table_index();
  ASSERT_TRUE(copy_a && copy_b);
  // The copy lives in the file, which allows the method to be written into its fields directly.
  EXPECT_FALSE(copy_a->is_global());
  EXPECT_NE(*copy_a, *copy_b);
  EXPECT_EQ(ctx.table(*copy_a).name, "Frame");
  // Frame as the parent keeps the fields of the shared class reachable from the copy.
  EXPECT_EQ(ctx.table(*copy_a).parents, std::vector<TableIndex>{d.shared.frame});
  EXPECT_EQ(ctx.table(*copy_a).fields.find("OnShow")->value_expr, on_a);
  EXPECT_EQ(ctx.table(*copy_b).fields.find("OnShow")->value_expr, on_b);
  const FieldInfo* overlay = overlay_field(ctx, d.shared.frame, "OnShow");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->value_expr, on_a);
  // In the overlay the first definition supplies the value and the second is added to the others,
  // following the order of the queue.
  EXPECT_EQ(overlay->other_exprs, std::vector<ExprId>{on_b});
  // The copies are listed under the table they were made from, in the order of the definitions.
  EXPECT_EQ(ctx.resolve.class_overrides.at(d.shared.frame), (std::vector<TableIndex>{*copy_a, *copy_b}));
  EXPECT_FALSE(d.shared.store->tables.get(d.shared.frame.position()).fields.contains("OnShow"));
  // Methods do not go into the queue of shared writes, which is where plain field writes end up.
  EXPECT_TRUE(ctx.ir_state.shared_table_field_writes.empty());
}

// Copies are made to keep variables apart, so two definitions are not enough. In the first row
// both belong to a, at versions 0 and 1. In the second row self is left out of the grouping, which
// leaves a as the only variable.
TEST(PendingFieldDefinitions, NoCopyWithoutTwoVariables) {
  struct Case {
    const char* name;
    std::vector<const char*> roots;
  };
  const Case cases[] = {{"one variable, two versions", {"a", "a"}}, {"self never groups", {"self", "a"}}};
  for (const Case& c : cases) {
    Defs d;
    const SymbolIndex a = d.frame_local("a");
    const SymbolIndex self = d.frame_local("self");
    // Gives a its second version, so that version 1 used below exists.
    d.b.assign(a, d.b.root(), d.b.constant(ValueType::table(d.shared.frame)));
    d.b.resolve(a, 1, ValueType::table(d.shared.frame));
    model::ChunkedVec<PendingRootField> defs;
    for (std::size_t i = 0; i < c.roots.size(); ++i) {
      defs.push_back(definition(c.roots[i], "OnShow", d.b.constant(ValueType::function()), true));
      // The position doubles as the version: {"a", "a"} defines on a at version 0 and then at
      // version 1.
      defs.back().root_version = i;
    }
    d.apply(std::move(defs));
    AnalysisContext& ctx = d.b.ctx();
    EXPECT_EQ(ctx.last_version(a).resolved, ValueType::table(d.shared.frame)) << c.name;
    EXPECT_EQ(ctx.last_version(self).resolved, ValueType::table(d.shared.frame)) << c.name;
    EXPECT_FALSE(ctx.resolve.class_overrides.contains(d.shared.frame)) << c.name;
    const FieldInfo* overlay = overlay_field(ctx, d.shared.frame, "OnShow");
    ASSERT_NE(overlay, nullptr) << c.name;
    // Both definitions reached the overlay: one became the value, the other is the single extra
    // expression.
    EXPECT_EQ(overlay->other_exprs.size(), 1u) << c.name;
  }
}

// Only the shared member may be exchanged for the copy. The file's own table must stay in second
// place, or the variable would lose the fields it has there.
TEST(PendingFieldDefinitions, CopyKeepsOtherIntersectionMembers) {
  Defs d;
  const TableIndex own = d.b.table();
  const ValueType both = ValueType::intersection({ValueType::table(d.shared.frame), ValueType::table(own)});
  const SymbolIndex a = d.b.local("a", d.b.root(), d.b.constant(both));
  d.b.resolve(a, 0, both);
  // The second variable is needed for copying to happen at all. Its index is not used afterwards.
  d.frame_local("b");
  d.apply({definition("a", "OnShow", d.b.constant(ValueType::function()), true),
           definition("b", "OnShow", d.b.constant(ValueType::function()), true)});
  const ValueType& type = *d.b.ctx().last_version(a).resolved;
  ASSERT_TRUE(type.is(TypeKind::Intersection));
  ASSERT_EQ(type.members().size(), 2u);
  EXPECT_FALSE(type.members()[0].table_index()->is_global());
  EXPECT_EQ(type.members()[1], ValueType::table(own));
}

// A plain field write differs from a method in that it is also queued, with what is needed to
// handle it later: the field, the writing variable and its version, the value, the table and the
// source range.
TEST(PendingFieldDefinitions, FieldWritesOnSharedTablesAreQueued) {
  Defs d;
  const SymbolIndex a = d.frame_local("a");
  const ExprId value = d.b.constant(ValueType::number());
  PendingRootField def = definition("a", "count", value);
  def.target_start = 10;
  def.target_end = 17;
  def.root_version = 5;  // past the versions: the last one
  d.apply({def});
  const std::vector<SharedFieldWrite>& writes = d.b.ctx().ir_state.shared_table_field_writes;
  ASSERT_EQ(writes.size(), 1u);
  // The definition asked for version 5, but a has just version 0, and that is what the writer
  // records. The range 10 to 17 is the target's start and end.
  EXPECT_EQ(writes[0], (SharedFieldWrite{"count", SymbolWriter{a, 0}, value, d.shared.frame, TextRange{10, 17}}));
  // Queuing does not replace the merge, so the field can already be read through the overlay.
  EXPECT_NE(overlay_field(d.b.ctx(), d.shared.frame, "count"), nullptr);
}

TEST(PendingFieldDefinitions, DefinitionsOnFileTablesGoToTheirFields) {
  Defs d;
  const TableIndex t = d.b.table();
  const SymbolIndex obj = d.b.local("obj", d.b.root());
  d.b.resolve(obj, 0, ValueType::table(t));
  const ExprId m = d.b.constant(ValueType::function());
  // No symbol is called missing, so that definition has no target and is dropped. This is why a
  // single site is recorded below.
  d.apply({definition("obj", "m", m, true), definition("missing", "m", m, true)});
  EXPECT_EQ(d.b.ctx().table(t).fields.find("m")->value_expr, m);
  EXPECT_EQ(d.b.ctx().resolve.field_def_sites.size(), 1u);
  EXPECT_TRUE(d.b.ctx().ir_state.shared_table_field_writes.empty());
}

// Records the calls it is asked to resolve.
class CallLog : public resolve::ResolveHooks {
 public:
  // Mutable because the hook is const. The order and the number of entries are both compared.
  mutable std::vector<ExprId> calls;
  std::optional<ValueType> resolve_call(AnalysisContext&, ExprId id, Expr::Call&) const override {
    calls.push_back(id);
    return ValueType::number();
  }
};

// Types memoised before the definitions were applied may be out of date. Three expressions show
// who is resolved again: a method call on a, a read whose record names Frame, and a read whose
// record names an unrelated table, which must keep its type.
TEST(PendingFieldDefinitions, ReadersOfChangedTablesAndVersionsResolveAgain) {
  Defs d;
  auto hooks = std::make_shared<CallLog>();
  d.b.ctx().resolve_state.hooks = hooks;
  const SymbolIndex a = d.frame_local("a");
  const TableIndex other = d.b.table();
  Expr::Call call;
  // Refers to version 0 of a, the version the definition below is applied to, so the call depends
  // on it through its callee.
  call.callee = d.b.field(d.b.ref(a, 0), "OnShow");
  call.method_call = true;
  const ExprId method_call = d.b.expr(call);
  const ExprId frame_read = d.b.field(d.b.constant(ValueType::table(d.shared.frame)), "OnShow");
  const ExprId other_read = d.b.field(d.b.constant(ValueType::table(other)), "OnShow");
  // The memo needs its size before types can be stored in it, and the expressions above have to
  // exist by then.
  resolve::size_memo(d.b.ctx());
  resolve::set_memo(d.b.ctx(), frame_read, ValueType::string());
  resolve::set_memo(d.b.ctx(), other_read, ValueType::string());
  // The reads were not resolved in the usual way, so their records are written by hand. They are
  // what ties a memoised type to the tables it came from.
  d.b.ctx().resolve_state.field_lookup_deps[frame_read].tables = {d.shared.frame};
  d.b.ctx().resolve_state.field_lookup_deps[other_read].tables = {other};

  // Called directly because the fixture's apply would size the memo again after the two types were
  // set.
  resolve::apply_field_definitions(d.b.ctx(), {definition("a", "OnShow", d.b.constant(ValueType::function()), true)},
                                   resolved_table);
  // The call is resolved exactly once, although both its receiver and the method it names are
  // affected.
  EXPECT_EQ(hooks->calls, std::vector<ExprId>{method_call});
  const ValueType* read = resolve::memo_type(d.b.ctx(), frame_read);
  // Either outcome is accepted, no type or a new one, as long as the old string is gone.
  EXPECT_TRUE(!read || !read->eq(ValueType::string()));
  ASSERT_NE(resolve::memo_type(d.b.ctx(), other_read), nullptr);
  EXPECT_EQ(*resolve::memo_type(d.b.ctx(), other_read), ValueType::string());
}

// Every call makes a frame.
class FrameCalls : public resolve::ResolveHooks {
 public:
  // Must be set before types are resolved, since each call's result is built from it.
  TableIndex frame;
  std::optional<ValueType> resolve_call(AnalysisContext&, ExprId, Expr::Call&) const override {
    return ValueType::table(frame);
  }
};

// The same rule as for the two hand-built locals, but starting from Lua source, so the queue comes
// from the method statements and the variables get their types from the calls.
TEST(PendingFieldDefinitions, LuaMethodsOnAStoreClassThroughTwoLocals) {
  ResolveSetup setup;
  auto hooks = std::make_shared<FrameCalls>();
  {
    TestStoreBuilder store;
    // The index is taken while the store is being built and stays usable afterwards, because the
    // context receives that same store.
    hooks->frame = store.class_table("Frame");
    setup.store = store.build();
  }
  setup.hooks = hooks;
  Resolved r = build_only(
      "local a = CreateFrame()\nlocal b = CreateFrame()\nfunction a:OnShow() end\nfunction b:OnShow() end\n", setup);
  // Copied out first, so the step below gets these two definitions whatever resolving does with
  // the context's list.
  const model::ChunkedVec<PendingRootField> defs = r.ctx.ir_state.pending_root_fields;
  ASSERT_EQ(defs.size(), 2u);
  // Has to come before the definitions are applied: the target rule reads resolved versions, and a
  // and b have their Frame type only after the calls are resolved.
  resolve::resolve_types(r.ctx);
  resolve::apply_field_definitions(r.ctx, defs, resolved_table);
  const std::optional<TableIndex> copy_a = r.ctx.last_version(*r.symbol_named("a")).resolved->table_index();
  const std::optional<TableIndex> copy_b = r.ctx.last_version(*r.symbol_named("b")).resolved->table_index();
  ASSERT_TRUE(copy_a && copy_b);
  EXPECT_FALSE(copy_a->is_global());
  EXPECT_NE(*copy_a, *copy_b);
  EXPECT_TRUE(r.ctx.table(*copy_a).fields.contains("OnShow"));
  // Each copy has an OnShow of its own, and the check after this one finds the method on the
  // shared class's overlay as well.
  EXPECT_TRUE(r.ctx.table(*copy_b).fields.contains("OnShow"));
  EXPECT_NE(overlay_field(r.ctx, hooks->frame, "OnShow"), nullptr);
}

// Only the colon form sets the flag, although both statements define a function on a. The
// definitions are in source order, so the first is a:m and the second a.f.
TEST(PendingFieldDefinitions, MethodStatementsRecordTheColonForm) {
  const Resolved r = build_only("local a = Later()\nfunction a:m() end\nfunction a.f() end\n");
  const auto& defs = r.ctx.ir_state.pending_root_fields;
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_TRUE(defs[0].function_literal);
  EXPECT_FALSE(defs[1].function_literal);
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
