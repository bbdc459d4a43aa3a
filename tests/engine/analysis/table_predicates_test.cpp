// Table and type predicates, and the type-variable tests over records that refer
// to themselves.
#include <gtest/gtest.h>

#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/analysis/type_variables.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

TEST(TablePredicates, EmptyClassLikeAndUntypedTables) {
  TestStoreBuilder sb;
  const TableIndex shared_empty = sb.table();
  TableInfo flagged;
  // This table has the class flag but no name and no fields, so it stays empty while being
  // class-like.
  flagged.is_class = true;
  const TableIndex shared_class = sb.table(flagged);
  ContextBuilder b(sb.build());
  const TableIndex own_empty = b.table();
  const TableIndex named = b.table(table_of({"Named"}));
  TableInfo with_items;
  with_items.items = {b.constant(ValueType::number())};
  const TableIndex items = b.table(with_items);
  auto t = [](TableIndex id) { return ValueType::table(id); };
  struct Case {
    const char* what;
    ValueType type;
    bool empty, class_like, untyped;
  };
  // Items do not count against emptiness, so the table with items is still empty and untyped. An
  // empty store table is class-like, but an empty table of the file is not. Nil, an empty union
  // and an intersection containing any are untyped, while one named class beside nil makes a union
  // typed.
  const std::vector<Case> cases = {
      {"table without id", ValueType::table(), true, true, true},
      {"own empty table", t(own_empty), true, false, true},
      {"shared empty table", t(shared_empty), true, true, true},
      {"shared class", t(shared_class), true, true, true},
      {"named table", t(named), false, false, false},
      {"table with items", t(items), true, false, true},
      {"number", ValueType::number(), false, false, false},
      {"nil", ValueType::nil(), false, false, true},
      {"empty union", ValueType::empty_union(), false, false, true},
      {"nil or a named class", ValueType::union_of({ValueType::nil(), t(named)}), false, false, false},
      {"intersection with any", ValueType::intersection({t(named), ValueType::any()}), false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_is_empty_table(b.ctx(), c.type), c.empty) << c.what;
    EXPECT_EQ(table_type_is_class(b.ctx(), c.type), c.class_like) << c.what;
    EXPECT_EQ(type_is_untyped_table(b.ctx(), c.type), c.untyped) << c.what;
  }
  // The file's fields on a shared table make it non-empty; an empty overlay entry does not.
  b.ctx().field_overlay[shared_empty];
  // Indexing field_overlay in the line above has already created an entry for this table, so the
  // predicate has to look at the fields in the entry and not at its presence.
  EXPECT_TRUE(type_is_empty_table(b.ctx(), t(shared_empty)));
  b.ctx().field_overlay[shared_empty].insert_or_assign("x", field_of(b.constant(ValueType::number())));
  EXPECT_FALSE(type_is_empty_table(b.ctx(), t(shared_empty)));
  // The same overlay field also ends the class-like answer, which the store table got in the loop
  // above for being empty.
  EXPECT_FALSE(table_type_is_class(b.ctx(), t(shared_empty)));
  EXPECT_TRUE(table_is_blank(b.ctx(), own_empty));
  // table_is_blank is stricter than type_is_empty_table: the table with items was empty in the
  // cases above but is not blank.
  EXPECT_FALSE(table_is_blank(b.ctx(), items));
}

TEST(TablePredicates, StringMethodsThroughTheGlobalString) {
  TestStoreBuilder sb;
  const TableIndex methods = sb.table();
  // String methods are found through the value of the global `string`, so it has to be in the
  // store before build().
  sb.global("string", {ValueType::table(methods)});
  ContextBuilder b(sb.build());
  const ValueType secret_string = ValueType::secret(ValueType::string_literal("x"));
  EXPECT_EQ(string_methods_table(b.ctx(), ValueType::string()), methods);
  // The secret wrapper and the literal inside it are both seen through, so the result is the same
  // as for plain string.
  EXPECT_EQ(string_methods_table(b.ctx(), secret_string), methods);
  EXPECT_EQ(string_methods_table(b.ctx(), ValueType::number()), std::nullopt);
  // One string member is enough for a union; the number beside it does not cancel the answer.
  EXPECT_TRUE(type_has_string_methods(b.ctx(), ValueType::union_of({ValueType::number(), ValueType::string()})));
  // The vector starts out holding the table that the call will find, so an unchanged result shows
  // that collecting adds no duplicate.
  std::vector<TableIndex> tables{methods};
  collect_string_methods_tables(b.ctx(), ValueType::union_of({ValueType::string(), ValueType::number()}), tables);
  EXPECT_EQ(tables, std::vector<TableIndex>{methods});
  // A file-level `string` that holds something else hides it.
  b.global("string", b.constant(ValueType::number()));
  EXPECT_EQ(string_methods_table(b.ctx(), ValueType::string()), std::nullopt);
}

TEST(TablePredicates, LiteralUnionParametersAndConstants) {
  ContextBuilder b;
  const ValueType a = ValueType::string_literal("a");
  const ValueType c = ValueType::string_literal("c");
  struct Case {
    const char* what;
    ValueType declared;
    bool literal_union;
  };
  // Nil is ignored and at least two literals must remain: a, c and nil pass, but a and nil leave
  // one. The literals may be of different kinds, while a plain string among them fails.
  const std::vector<Case> cases = {
      {"two literals and nil", ValueType::union_of({a, c, ValueType::nil()}), true},
      {"one literal and nil", ValueType::union_of({a, ValueType::nil()}), false},
      {"literal and string", ValueType::union_unchecked({a, ValueType::string()}), false},
      {"number and boolean literals", ValueType::union_of({ValueType::number_literal("1"), ValueType::boolean_literal(true)}), true},
  };
  for (const Case& k : cases) {
    // The case text doubles as the symbol's name, so each round of the loop works on a symbol of
    // its own.
    const SymbolIndex p = b.local(k.what, b.root(), b.constant(k.declared));
    b.ctx().param_symbols.insert(p);
    EXPECT_EQ(param_is_literal_union(b.ctx(), p), k.literal_union) << k.what;
    // This holds in every round, including those where the union is not a literal union, since
    // matching a member of the declared constant does not depend on that test.
    EXPECT_TRUE(symbol_constant_type_matches(b.ctx(), p, k.declared.members()[0])) << k.what;
  }
  // The type would pass, with two literals, but q is never put into param_symbols, so it is not
  // treated as a parameter.
  const SymbolIndex not_param = b.local("q", b.root(), b.constant(ValueType::union_of({a, c})));
  EXPECT_FALSE(param_is_literal_union(b.ctx(), not_param));
  EXPECT_FALSE(symbol_constant_type_matches(b.ctx(), not_param, ValueType::number()));
}

TEST(TablePredicates, GenericTableConstraintOfTheFirstFunctionWithTheParameter) {
  ContextBuilder b;
  const TableIndex base = b.table(table_of({"Base"}));
  const SymbolIndex p = b.local("p", b.root());
  b.ctx().param_symbols.insert(p);
  Function first;
  first.args = {p};
  first.generics = {{"T", ValueType::table(base)}, {"U", ValueType::number()}};
  b.function(first);
  // The copy keeps p in args, so both functions list the same parameter and differ only in their
  // generics.
  Function second = first;
  second.generics = {{"V", ValueType::table(base)}};
  b.function(second);
  EXPECT_EQ(param_generic_table_constraint(b.ctx(), p, "T"), ValueType::table(base));
  // U does belong to the first function, but its constraint is a number and not a table. V has a
  // table constraint but exists only on the second function, which is not consulted.
  EXPECT_EQ(param_generic_table_constraint(b.ctx(), p, "U"), std::nullopt);
  EXPECT_EQ(param_generic_table_constraint(b.ctx(), p, "V"), std::nullopt);
}

TEST(TablePredicates, StoreTablesAndDefinitionSites) {
  TestStoreBuilder sb;
  const TableIndex anonymous = sb.table(table_of({std::nullopt, {{"x", field_of(ExprId::global(0))}}}));
  const ExprId constant = sb.expr(Expr::Constant{ValueType::table(anonymous)});
  const ExprId deferred = sb.expr(Expr::Constant{ValueType::table(anonymous)});
  const ExprId bare = sb.expr(Expr::Constant{ValueType::table(sb.table())});
  // This expression has the same type as constant, so membership in the deferred set is the only
  // thing that can make their results differ.
  sb.fields().deferred_value_exprs.write().insert(deferred);
  core::ExternalLocation here;
  here.path = "src/a.lua";
  core::ExternalLocation there;
  there.path = "src/b.lua";
  // The location in the other file comes first, so the lookup for the current file has to filter
  // the list and cannot just take its first entry.
  sb.fields().expr_definition_sites[constant] = {there, here};
  sb.fields().expr_definition_sites[bare] = {there};
  ContextBuilder b(sb.build());
  EXPECT_TRUE(shared_expr_is_anonymous_table(b.ctx(), constant));
  EXPECT_FALSE(shared_expr_is_anonymous_table(b.ctx(), deferred));
  // The table behind bare has no name either, but it has no fields, and that is enough for a false
  // result.
  EXPECT_FALSE(shared_expr_is_anonymous_table(b.ctx(), bare));
  // The type is again the anonymous store table, but the expression belongs to the file, so it
  // does not count as a shared one.
  EXPECT_FALSE(shared_expr_is_anonymous_table(b.ctx(), b.constant(ValueType::table(anonymous))));

  const FieldInfo both = field_of(constant);
  const FieldInfo elsewhere = field_of(bare);
  EXPECT_FALSE(field_declared_elsewhere_only(b.ctx(), elsewhere));  // no path of its own
  EXPECT_EQ(expr_locations_in_file(b.ctx(), both), std::nullopt);
  // The path is spelled with an extra `./` and must still match src/a.lua, so a plain string
  // comparison would break the checks below.
  b.ctx().current_path = "src/./a.lua";
  EXPECT_TRUE(field_declared_elsewhere_only(b.ctx(), elsewhere));
  // One definition site in the current file is enough to make this false, even though the field is
  // declared elsewhere too.
  EXPECT_FALSE(field_declared_elsewhere_only(b.ctx(), both));
  EXPECT_EQ(expr_locations_in_file(b.ctx(), both), std::vector<core::ExternalLocation>{here});
  EXPECT_EQ(expr_locations_in_file(b.ctx(), elsewhere), std::nullopt);

  TableInfo map;
  map.is_map_type = true;
  map.value_type = ValueType::number();
  TableInfo valued;
  valued.value_type = ValueType::string();
  // The table with a string value type comes first but is no map type, so it must be passed over
  // for the result to be number.
  const std::vector<TableIndex> tables = {b.table(valued), b.table(map)};
  EXPECT_EQ(first_map_value_type(b.ctx(), tables), ValueType::number());
}

TEST(TypeVariables, FreeVariablesThroughRecordsThatReferToThemselves) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::nil());
  const ValueType tv = ValueType::type_variable("T");
  TableInfo generic = table_of({"List", {{"first", field_of(v, tv)}}});
  // The class declares T itself, so the T in its field is bound and does not count as free until
  // this list is cleared near the end of the test.
  generic.generic_params = {"T"};
  const TableIndex list = b.table(generic);
  const TableIndex loop = b.table(table_of({"Loop"}));
  // The fields are filled in after creation because a table can refer to itself only once its
  // index exists. Both a field and the value type lead back to it, giving the walk two cycles to
  // get out of.
  b.ctx().table_mut(loop).fields.insert_or_assign("self_ref", field_of(v, ValueType::table(loop)));
  b.ctx().table_mut(loop).value_type = ValueType::table(loop);
  // A function whose parameter is typed with the function itself.
  const SymbolIndex param = b.local("f", b.root());
  Function f;
  f.args = {param, param};
  const FunctionIndex fn = b.function(f);
  // Version 0 of the parameter leads back to the function and version 1 holds T. The walk must end
  // the cycle and still go on to the later version, or the variable would be missed.
  b.resolve(param, 0, ValueType::function(fn));
  b.assign(param, b.root());
  b.resolve(param, 1, tv);

  struct Case {
    const char* what;
    ValueType type;
    std::vector<std::string> bound;
    bool free;
  };
  // A name in bound hides the variable, and secret and opaque alias wrappers are looked through. A
  // table shape is not searched, so the T in its field x is not reported.
  const std::vector<Case> cases = {
      {"variable", tv, {}, true},
      {"bound variable", tv, {"T"}, false},
      {"class binds its own parameters", ValueType::table(list), {}, false},
      {"self-referencing table", ValueType::table(loop), {}, false},
      {"function typed through its parameters", ValueType::function(fn), {}, true},
      {"wrapped", ValueType::secret(ValueType::opaque_alias("A", tv)), {}, true},
      {"table shape", ValueType::table_shape(core::TableShape::create({{"x", tv}}, {})), {}, false},
  };
  for (const Case& c : cases) {
    // The walk records tables it has entered in visited, so each case gets a new set; otherwise a
    // table met in an earlier case could be skipped.
    IdSet<TableIndex> visited;
    EXPECT_EQ(type_has_free_type_variable(b.ctx(), c.type, visited, c.bound), c.free) << c.what;
  }
  b.ctx().table_mut(list).generic_params.clear();
  IdSet<TableIndex> visited;
  EXPECT_TRUE(type_has_free_type_variable(b.ctx(), ValueType::table(list), visited, {}));
  // The list was entered by the call above, so the set is emptied before its fields are walked
  // again from the table index.
  visited.clear();
  EXPECT_TRUE(fields_have_free_type_variable(b.ctx(), list, visited, {}));
}

TEST(TypeVariables, ContainsAnyVariableEndsOnCycles) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::nil());
  // ---@class T with ---@field [string] T
  TableInfo t = table_of({"T"});
  t.key_type = ValueType::string();
  const TableIndex cls = b.table(t);
  // The class is its own value type. Its name is T, but a class name is not a type variable, so
  // the walk must come back with false.
  b.ctx().table_mut(cls).value_type = ValueType::table(cls);
  EXPECT_FALSE(type_contains_type_variable(b.ctx(), ValueType::table(cls)));
  // The variable sits in one member of the key type's union, so keys and union members must be
  // searched even though the value type is still a cycle.
  b.ctx().table_mut(cls).key_type = ValueType::union_of({ValueType::string(), ValueType::type_variable("K")});
  EXPECT_TRUE(type_contains_type_variable(b.ctx(), ValueType::table(cls)));

  const SymbolIndex p = b.local("p", b.root());
  Function f;
  f.args = {p};
  const FunctionIndex fn = b.function(f);
  // The parameter's type is the function that owns it, so this walk has to end on a function cycle
  // in the same way as on a table cycle.
  b.resolve(p, 0, ValueType::function(fn));
  EXPECT_FALSE(type_contains_type_variable(b.ctx(), ValueType::function(fn)));
  core::ResolvedOverload overload;
  // U appears in no parameter symbol, only in the overload, so finding it proves that overload
  // parameters are searched as well.
  overload.params.push_back({"x", ValueType::type_variable("U")});
  b.ctx().function_mut(fn).overloads.push_back(overload);
  EXPECT_TRUE(type_contains_type_variable(b.ctx(), ValueType::function(fn)));
  // Intersections are not searched: X is not reported here, whereas K was found inside a union.
  EXPECT_FALSE(type_contains_type_variable(b.ctx(), ValueType::intersection({ValueType::type_variable("X")})));
  (void)v;
}

}  // namespace
}  // namespace orvane::engine::analysis
