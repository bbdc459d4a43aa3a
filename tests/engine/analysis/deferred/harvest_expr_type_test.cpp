// The self-contained type harvest: cycles, the depth and budget cuts, table forms, the
// mixed-table rule, kept type variables, functions mapped to the store, class instances.
#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/deferred/harvest_test_support.hpp"
#include "engine/analysis/deferred/self_contained.hpp"
#include "engine/analysis/support/guarded.hpp"

namespace orvane::engine::analysis::deferred::testing {
namespace {

using analysis::testing::TestStoreBuilder;
using core::TypeKind;
using core::ValueType;

// For prefix "f" and count 2 the text is "{ f0 = 1, f1 = 1, }". Lua accepts the trailing comma, so
// the last field needs no special case.
std::string table_of_fields(std::string_view prefix, int count) {
  std::string text = "{ ";
  for (int i = 0; i < count; ++i) text += std::string(prefix) + std::to_string(i) + " = 1, ";
  return text + "}";
}

// While `t` is being harvested, its field `self` leads back to `t`. The inner occurrence becomes a
// bare table, which ends the recursion and keeps the result free of file ids.
TEST(HarvestExprType, ATableHoldingItselfEndsInABareTable) {
  const FileAnalysis a = analyze_snippet("local t = { n = 1 }\nt.self = t\n");
  const ValueType h = harvest_top(a, type_of(a, "t"));
  ASSERT_TRUE(h.is(TypeKind::TableShape)) << core::to_debug_string(h);
  const ValueType* self = shape_field(h, "self");
  // `shape_field` returns a pointer that is null for a missing field, so it is checked before each
  // use.
  ASSERT_NE(self, nullptr);
  EXPECT_TRUE(self->is_plain_table()) << core::to_debug_string(*self);
  EXPECT_TRUE(self_contained(h));
}

// The same rule for functions: the signature stays, and only the return that leads back to `f` is
// reduced to a bare function.
TEST(HarvestExprType, AFunctionReturningItselfEndsInABareFunction) {
  const FileAnalysis a = analyze_snippet("local function f() return f end\n");
  const ValueType h = harvest_top(a, type_of(a, "f"));
  ASSERT_TRUE(h.is(TypeKind::FunctionSig)) << core::to_debug_string(h);
  ASSERT_EQ(h.function_shape().returns.size(), 1u);
  EXPECT_TRUE(h.function_shape().returns[0].is_plain_function()) << core::to_debug_string(h);
  EXPECT_TRUE(self_contained(h));
}

// The outer table is depth 0. Tables at depths 0 to 5 become shapes, and the one at depth 6 is cut
// to a bare table although the source nests deeper.
TEST(HarvestExprType, NestedRecordsBecomeShapesDownToDepthSix) {
  const FileAnalysis a =
      analyze_snippet("local t = { a = { a = { a = { a = { a = { a = { a = { a = { x = 1 } } } } } } } } }\n");
  const ValueType h = harvest_top(a, type_of(a, "t"));
  EXPECT_TRUE(self_contained(h));
  // The pointer walks inside `h` and owns nothing. After six steps it stands on the table at depth
  // 6, where the cut is expected.
  const ValueType* level = &h;
  for (int depth = 0; depth < 6; ++depth) {
    SCOPED_TRACE(depth);
    ASSERT_TRUE(level->is(TypeKind::TableShape)) << core::to_debug_string(*level);
    level = shape_field(*level, "a");
    ASSERT_NE(level, nullptr);
  }
  EXPECT_TRUE(level->is_plain_table()) << core::to_debug_string(*level);

  // A call that starts deeper cuts sooner: at depth 6 the table itself is cut.
  EXPECT_TRUE(harvest_top(a, type_of(a, "t"), 6).is_plain_table());
}

// Each field costs one unit. With 4096 fields the budget is used up exactly and the shape is kept;
// with 4097 the whole table becomes bare, rather than a shape with a field missing.
TEST(HarvestExprType, TheBudgetPaysForFieldsUpTo4096) {
  struct Case {
    int fields;
    bool shape;
  };
  for (const Case c : {Case{4096, true}, Case{4097, false}}) {
    SCOPED_TRACE(c.fields);
    const FileAnalysis a = analyze_snippet("local t = " + table_of_fields("f", c.fields) + "\n");
    const ValueType h = harvest_top(a, type_of(a, "t"));
    if (c.shape) {
      ASSERT_TRUE(h.is(TypeKind::TableShape)) << core::kind_name(h.kind());
      EXPECT_EQ(h.table_shape().fields.size(), 4096u);
    } else {
      EXPECT_TRUE(h.is_plain_table()) << core::kind_name(h.kind());
    }
  }
}

// The outer table pays 2 for `a` and `b`, and `a` pays 3000, which leaves 1094 of 4096. That is
// too little for the 3000 fields of `b`, so the later sibling is cut while the earlier one stays
// whole.
TEST(HarvestExprType, SiblingTablesShareOneBudget) {
  const FileAnalysis a = analyze_snippet("local t = { a = " + table_of_fields("x", 3000) +
                                         ", b = " + table_of_fields("y", 3000) + " }\n");
  const ValueType h = harvest_top(a, type_of(a, "t"));
  ASSERT_TRUE(h.is(TypeKind::TableShape));
  const ValueType* first = shape_field(h, "a");
  const ValueType* second = shape_field(h, "b");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->is(TypeKind::TableShape));
  EXPECT_TRUE(second->is_plain_table()) << core::kind_name(second->kind());

  // A fresh budget per top-level call: the second table alone is a shape again.
  HarvestContext ctx(HarvestContext::empty_table_map(), std::string(kWriterPath));
  // The context is passed in directly here so that its remaining budget can be read afterwards. A
  // context used for another top-level harvest must be reset first, or it goes on with what is
  // left.
  harvest_expr_type(type_of(a, "t"), a, a.store(), 0, &a, ctx);
  EXPECT_LT(ctx.budget, HARVEST_BUDGET);
  ctx.reset();
  EXPECT_EQ(ctx.budget, HARVEST_BUDGET);
}

// Two parameters and one return cost 3. A budget of 3 is just enough, and with 2 the function
// loses its whole signature instead of some of its parameters.
TEST(HarvestExprType, AFunctionShapeCostsItsParametersAndReturns) {
  const FileAnalysis a = analyze_snippet("local function f(x, y) return 1 end\n");
  const ValueType f = type_of(a, "f");
  struct Case {
    std::uint64_t budget;
    bool shape;
  };
  for (const Case c : {Case{3, true}, Case{2, false}}) {
    SCOPED_TRACE(c.budget);
    HarvestContext ctx(HarvestContext::empty_table_map(), std::string(kWriterPath));
    ctx.budget = c.budget;
    const ValueType h = harvest_expr_type(f, a, a.store(), 0, &a, ctx);
    EXPECT_EQ(h.is(TypeKind::FunctionSig), c.shape) << core::to_debug_string(h);
    if (!c.shape) {
      EXPECT_TRUE(h.is_plain_function());
    }
  }
}

TEST(HarvestExprType, EmptyAndMixedConstructors) {
  const FileAnalysis a = analyze_snippet("local e = {}\nlocal m = { 1, 2, x = 1 }\n");
  EXPECT_TRUE(harvest_top(a, type_of(a, "e")).is_plain_table());
  // Fields beside positional items: no shape says both.
  FileAnalysis b = analyze_snippet("local m = { x = 1 }\n");
  const auto id = type_of(b, "m").table_index();
  ASSERT_TRUE(id);
  // The item is added by hand, so the table now has the field `x` and a positional entry. The
  // answer is `any`, because a shape would have to leave out one of the two.
  b.tables[id->value()].items.push_back(model::ExprId(0));
  EXPECT_TRUE(harvest_top(b, type_of(b, "m")).is(TypeKind::Any));
}

// The key type is number in both rounds; only `is_map_type` changes. Without that flag the key is
// taken as implied by the list and left out of the shape.
TEST(HarvestExprType, AListKeepsAnExplicitNumberKeyOnly) {
  FileAnalysis a = analyze_snippet("local l = { x = 1 }\n");
  const auto id = type_of(a, "l").table_index();
  ASSERT_TRUE(id);
  model::TableInfo& t = a.tables[id->value()];
  // The table is turned into a list by hand: its field is removed, and only the value and key
  // types describe it.
  t.fields = {};
  t.value_type = ValueType::string();
  t.key_type = ValueType::number();
  struct Case {
    bool explicit_key;
    bool keeps_key;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.explicit_key);
    // `t` refers into the analysis, so this change is seen by the harvest on the next line.
    t.is_map_type = c.explicit_key;
    const ValueType h = harvest_top(a, ValueType::table(*id));
    ASSERT_TRUE(h.is(TypeKind::TableShape)) << core::to_debug_string(h);
    const core::TableShape& shape = h.table_shape();
    ASSERT_TRUE(shape.value_type);
    EXPECT_EQ(*shape.value_type, ValueType::string());
    EXPECT_EQ(shape.key_type.has_value(), c.keeps_key);
    EXPECT_FALSE(shape.closed);
  }
}

// A store class keeps its id, while a file table must be written out or cut. In a union with the
// class, the cut table becomes a shape without fields, so that both members remain distinct.
TEST(HarvestExprType, AFileTableCutBesideAStoreClassBecomesAnEmptyShape) {
  TestStoreBuilder builder;
  const TableIndex cls = builder.class_table("Cls");
  const FileAnalysis a = analyze_snippet("local t = { x = 1 }\n", builder.build());
  const ValueType file_table = type_of(a, "t");

  // At depth 6 the file table is cut to a bare table, which would hide the class.
  const ValueType h = harvest_top(a, ValueType::union_unchecked({ValueType::table(cls), file_table}), 6);
  ASSERT_TRUE(h.is(TypeKind::Union)) << core::to_debug_string(h);
  ASSERT_EQ(h.members().size(), 2u);
  EXPECT_EQ(h.members()[0], ValueType::table(cls));
  ASSERT_TRUE(h.members()[1].is(TypeKind::TableShape));
  EXPECT_TRUE(h.members()[1].table_shape().fields.empty());

  // A bare table that was bare before stays, and the union says nothing.
  const ValueType bare = harvest_top(a, ValueType::union_unchecked({ValueType::table(cls), ValueType::table()}));
  EXPECT_TRUE(bare.is(TypeKind::Any)) << core::to_debug_string(bare);
}

// The last argument lists the type variables that may stay. `T` survives with the list {"T"}, but
// becomes `any` with {"U"} or with no list.
TEST(HarvestExprType, OnlyNamedTypeVariablesSurvive) {
  const FileAnalysis a = analyze_snippet("");
  const ValueType t = ValueType::type_variable("T");
  EXPECT_EQ(harvest_top(a, t, 0, nullptr, {"T"}), t);
  EXPECT_TRUE(harvest_top(a, t, 0, nullptr, {"U"}).is(TypeKind::Any));
  EXPECT_TRUE(harvest_top(a, t).is(TypeKind::Any));
  // Wrappers keep their depth and wrap the harvested inner type.
  const ValueType alias = harvest_top(a, ValueType::opaque_alias("Id", t), 0, nullptr, {"T"});
  ASSERT_TRUE(alias.is(TypeKind::OpaqueAlias));
  EXPECT_EQ(alias.inner(), t);
}

TEST(HarvestExprType, AFileFunctionTheStoreListsHarvestsAsItsIdAtDepthZeroOnly) {
  const FileAnalysis a = analyze_snippet("local function f(x) return 1 end\nlocal t = { f = f }\n");
  const ValueType f = type_of(a, "f");
  ASSERT_TRUE(f.function_index());
  // The offset is needed to build the store's locations, so the snippet is analysed first. The
  // store built afterwards is handed to the harvest separately and is not the one the analysis was
  // made with.
  const syntax::TextSize start = a.function(*f.function_index()).def_node.start;

  TestStoreBuilder builder;
  const FunctionIndex other = builder.function();
  const FunctionIndex g = builder.function();
  // Listed under the same path written with the other separator.
  builder.fields().file_function_ids.write()["\\ws\\Addon\\writer.lua"] = {other, g};
  core::ExternalLocation elsewhere = analysis::testing::location(std::string(kWriterPath));
  // `other` is listed first and has the same path, but it starts one position later. Only an exact
  // match of the start offset may choose the function, so the answer must be `g`.
  elsewhere.start = start + 1;
  builder.fields().function_locations.get_mut_copy(other) = elsewhere;
  core::ExternalLocation here = analysis::testing::location(std::string(kWriterPath));
  here.start = start;
  builder.fields().function_locations.get_mut_copy(g) = here;
  const StoreRef index = builder.build();

  EXPECT_EQ(harvest_top(a, f, 0, index.get()), ValueType::function(g));
  EXPECT_EQ(map_function_to_store(a, *index, kWriterPath, *f.function_index()), g);
  // Without a path there is no file to look under, so the function stays unmapped.
  EXPECT_EQ(map_function_to_store(a, *index, std::nullopt, *f.function_index()), std::nullopt);
  // Here the same function is a field of `t`, one level down. It is written out as a signature
  // instead of being replaced by the store's id.
  const ValueType t = harvest_top(a, type_of(a, "t"), 0, index.get());
  const ValueType* field = shape_field(t, "f");
  ASSERT_NE(field, nullptr) << core::to_debug_string(t);
  EXPECT_TRUE(field->is(TypeKind::FunctionSig)) << core::to_debug_string(*field);
  EXPECT_TRUE(self_contained(t));

  // Without a path the store is not asked.
  HarvestContext no_path;
  EXPECT_TRUE(harvest_expr_type(f, a, *index, 0, &a, no_path).is(TypeKind::FunctionSig));
}

// A parameter that may be absent is described in one way only. For `a` the flag is set and the
// type is plain string; for `b` the annotation names nil, so nil stays in the type and the flag is
// off.
TEST(HarvestExprType, OptionalParametersLoseNilUnlessTheAnnotationHasIt) {
  const FileAnalysis a = analyze_snippet(
      "---@param a? string\n---@param b? string|nil\nlocal function g(a, b) end\n");
  const ValueType h = harvest_top(a, type_of(a, "g"));
  ASSERT_TRUE(h.is(TypeKind::FunctionSig)) << core::to_debug_string(h);
  const auto& params = h.function_shape().params;
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0].name, "a");
  EXPECT_TRUE(params[0].optional);
  EXPECT_EQ(params[0].ty, ValueType::string()) << core::to_debug_string(params[0].ty);
  EXPECT_FALSE(params[1].optional);
  EXPECT_TRUE(params[1].ty.includes_nil()) << core::to_debug_string(params[1].ty);
}

// Definitions are locations, and a location needs a path, so without one the list is empty. The
// name 'missing' has no definition and is skipped without leaving an empty entry.
TEST(HarvestExprType, FieldDefinitionsNeedAPath) {
  const FileAnalysis a = analyze_snippet("local t = {}\nt.x = 1\nt.y = 'a'\n");
  const auto id = type_of(a, "t").table_index();
  ASSERT_TRUE(id);
  const std::vector<std::string> names = {"x", "y", "missing"};
  EXPECT_TRUE(harvest_field_defs(a, *id, names, std::nullopt).empty());
  const auto defs = harvest_field_defs(a, *id, names, kWriterPath);
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].name, "x");
  EXPECT_EQ(defs[1].name, "y");
  EXPECT_EQ(defs[0].location.path, kWriterPath);
  EXPECT_LT(defs[0].location.start, defs[1].location.start);
  EXPECT_LT(defs[0].location.start, defs[0].location.end);
  // The harvested shape carries them.
  const ValueType h = harvest_top(a, type_of(a, "t"));
  ASSERT_TRUE(h.is(TypeKind::TableShape));
  EXPECT_EQ(h.table_shape().field_defs.size(), 2u);
}

// The chain is child, parent, grandparent. The lookup checks the table and then its direct
// parents, so "c" and "p" are found from the child, but "g", two steps away, is not.
TEST(HarvestExprType, StoreTableFieldsReachDirectParentsOnly) {
  TestStoreBuilder builder;
  TableInfo grand;
  grand.fields.insert_or_assign("g", FieldInfo{});
  const TableIndex grand_id = builder.table(grand);
  TableInfo parent;
  parent.fields.insert_or_assign("p", FieldInfo{});
  parent.parents = {grand_id};
  const TableIndex parent_id = builder.table(parent);
  TableInfo child;
  child.fields.insert_or_assign("c", FieldInfo{});
  // The first parent id has no table in the store. It must be passed over without ending the
  // search, or "p" from the second parent would not be found.
  child.parents = {TableIndex::global(999999), parent_id};
  const TableIndex child_id = builder.table(child);
  const StoreRef store = builder.build();

  struct Case {
    TableIndex table;
    const char* name;
    bool has;
  };
  // The last two cases ask with ids that name no store table: an index local to a file, and a
  // global one beyond the store's tables. Both give false.
  for (const Case c : {Case{child_id, "c", true}, Case{child_id, "p", true}, Case{child_id, "g", false},
                       Case{child_id, "missing", false}, Case{TableIndex(0), "c", false},
                       Case{TableIndex::global(999999), "c", false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(store_table_has_field(*store, c.table, c.name), c.has);
  }
}

// The file table is tied to the class by its name. Once it also has a metatable link, the harvest
// is an intersection of the class and a shape holding only `extra`, since `name` is already a
// field of the class.
TEST(HarvestExprType, AClassInstanceAddsTheFieldsTheClassLacks) {
  TestStoreBuilder builder;
  TableInfo animal;
  animal.fields.insert_or_assign("name", FieldInfo{});
  const TableIndex cls = builder.class_table("Animal", animal);
  FileAnalysis a = analyze_snippet("local o = { name = 'x', extra = 1 }\nlocal meta = {}\n", builder.build());
  const auto o = type_of(a, "o").table_index();
  const auto meta = type_of(a, "meta").table_index();
  ASSERT_TRUE(o && meta);
  a.tables[o->value()].name = "Animal";

  // Without a metatable link the table stands for the class itself.
  EXPECT_EQ(harvest_top(a, ValueType::table(*o)), ValueType::table(cls));

  // Setting `extends` is the only change between the two harvests, so it alone turns the plain
  // class into a class with extra fields.
  a.tables[o->value()].extends = *meta;
  const ValueType h = harvest_top(a, ValueType::table(*o));
  ASSERT_TRUE(h.is(TypeKind::Intersection)) << core::to_debug_string(h);
  ASSERT_EQ(h.members().size(), 2u);
  EXPECT_EQ(h.members()[0], ValueType::table(cls));
  ASSERT_TRUE(h.members()[1].is(TypeKind::TableShape));
  const auto& fields = h.members()[1].table_shape().fields;
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].name, "extra");
  EXPECT_TRUE(self_contained(h));

  // Past the depth limit only the class is left.
  HarvestContext ctx(HarvestContext::empty_table_map(), std::string(kWriterPath));
  // The harvest starts at depth 6, where a shape is no longer written. The class id needs no depth
  // and remains, so the result is still useful without `extra`.
  EXPECT_EQ(harvest_class_instance(*o, cls, a, a.store(), 6, &a, ctx), ValueType::table(cls));
}

// The map replaces a file table by a store id before any shape is made: `t` has the field `x`, yet
// comes back as the mapped table. Ids that are already global are returned unchanged.
TEST(HarvestExprType, TheFileTableMapAndStoreIdsPassThrough) {
  const FileAnalysis a = analyze_snippet("local t = { x = 1 }\n");
  const auto t = type_of(a, "t").table_index();
  ASSERT_TRUE(t);
  const TableIndex store_table = TableIndex::global(0);
  HarvestTableMap map{{t->value(), store_table.value()}};
  HarvestContext ctx(map, std::string(kWriterPath));
  EXPECT_EQ(harvest_expr_type(ValueType::table(*t), a, a.store(), 0, &a, ctx), ValueType::table(store_table));
  EXPECT_EQ(harvest_top(a, ValueType::table(store_table)), ValueType::table(store_table));
  EXPECT_EQ(harvest_top(a, ValueType::function(FunctionIndex::global(3))), ValueType::function(FunctionIndex::global(3)));
}

// The index lies past the end of the file's tables. This is a broken precondition, so the harvest
// must stop with a message and not fall back to `any` or a bare table.
TEST(HarvestExprType, AnIdOutsideTheFileStops) {
  const FileAnalysis a = analyze_snippet("local t = {}\n");
  const auto message = analysis::testing::stop_message([&] {
    return harvest_top(a, ValueType::table(TableIndex(a.tables.size() + 5)));
  });
  EXPECT_TRUE(message.has_value());
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred::testing
