// Type-key equality, writer-type list equality, declared member names, function-free tables
// and the id-sequence walk with the declared-class-field search.
#include "engine/analysis/deferred/shared_analysis_operations.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/analysis/deferred/field_records.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::deferred {
namespace {

using testing_fields::valued;
using analysis::testing::ContextBuilder;
using analysis::testing::TestStoreBuilder;

// Every signature has one number parameter and one return, so a case can vary just the parameter
// name, the optional flag or the return type and pin a mismatch on that single part.
core::FunctionShape sig(std::string param, bool optional, ValueType ret) {
  core::FunctionShape s;
  s.params.push_back({std::move(param), ValueType::number(), optional});
  s.returns.push_back(std::move(ret));
  return s;
}

// The comparison is strict and structural: variant, payload, length, order and names all count.
// Types that a looser check might treat as alike, such as a boolean literal and plain boolean, or
// a table with an id and one without, must come out different.
TEST(TypeKeyEqTest, Cases) {
  const ValueType n = ValueType::number();
  const ValueType s = ValueType::string();
  struct Case {
    std::string name;
    ValueType a;
    ValueType b;
    bool want;
  };
  // Most false rows differ in one respect only, so a failing row points at the part that was not
  // compared. The reordered union row relies on union_unchecked leaving its members in the order
  // given.
  const std::vector<Case> cases{
      {"scalars", ValueType::userdata(), ValueType::userdata(), true},
      {"different variants", n, s, false},
      {"boolean literals", ValueType::boolean_literal(true), ValueType::boolean_literal(true), true},
      {"boolean literal and plain", ValueType::boolean_literal(true), ValueType::boolean(), false},
      {"string literal and plain", ValueType::string_literal("a"), s, false},
      {"string literals", ValueType::string_literal("a"), ValueType::string_literal("b"), false},
      {"tables by id", ValueType::table(TableIndex(1)), ValueType::table(TableIndex(1)), true},
      {"table with and without id", ValueType::table(TableIndex(1)), ValueType::table(), false},
      {"functions by id", ValueType::function(FunctionIndex(1)), ValueType::function(FunctionIndex(2)), false},
      {"unions in order", ValueType::union_unchecked({n, s}), ValueType::union_unchecked({n, s}), true},
      {"unions in another order", ValueType::union_unchecked({n, s}), ValueType::union_unchecked({s, n}), false},
      {"intersections of different length", ValueType::intersection({n}), ValueType::intersection({n, s}), false},
      {"type variables", ValueType::type_variable("T"), ValueType::type_variable("U"), false},
      {"opaque aliases", ValueType::opaque_alias("Id", n), ValueType::opaque_alias("Id", s), false},
      {"secrets", ValueType::secret(n), ValueType::secret(n), true},
      {"signatures", ValueType::function_sig(sig("x", false, n)), ValueType::function_sig(sig("x", false, n)), true},
      {"signature parameter names", ValueType::function_sig(sig("x", false, n)),
       ValueType::function_sig(sig("y", false, n)), false},
      {"signature optional flags", ValueType::function_sig(sig("x", false, n)),
       ValueType::function_sig(sig("x", true, n)), false},
      {"signature returns", ValueType::function_sig(sig("x", false, n)), ValueType::function_sig(sig("x", false, s)),
       false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type_key_eq(c.a, c.b), c.want) << c.name;
    // Equality must hold both ways round. A comparison that walked only the left side's members
    // could accept {n} against {n, s} in one direction and reject it in the other.
    EXPECT_EQ(type_key_eq(c.b, c.a), c.want) << c.name << " (swapped)";
  }
}

// Entries are matched position by position on path and type; the middle number is ignored.
TEST(WriterFieldTypesEqualTest, PathsAndTypesButNotMarks) {
  const std::vector<WriterFieldType> a{{"x/a.lua", 0, ValueType::number()}, {"x/b.lua", 0, std::nullopt}};
  // Backslashes and "/./" segments are spelling differences of one path, so both pairs match
  // although the middle numbers are 0 and 1, then 0 and 2.
  EXPECT_TRUE(writer_field_types_equal(a, std::vector<WriterFieldType>{{"x\\a.lua", 1, ValueType::number()},
                                                                       {"x/./b.lua", 2, std::nullopt}}));
  // An entry with no type is not the same as one whose type is nil.
  EXPECT_FALSE(writer_field_types_equal(a, std::vector<WriterFieldType>{{"x/a.lua", 0, ValueType::number()},
                                                                        {"x/b.lua", 0, ValueType::nil()}}));
  // A matching prefix is not enough: two entries against one is unequal.
  EXPECT_FALSE(writer_field_types_equal(a, std::vector<WriterFieldType>{{"x/a.lua", 0, ValueType::number()}}));
  // Here the types agree at both positions and only the paths are swapped, so the paths alone must
  // make the lists differ.
  EXPECT_FALSE(writer_field_types_equal(a, std::vector<WriterFieldType>{{"x/b.lua", 0, ValueType::number()},
                                                                        {"x/a.lua", 0, std::nullopt}}));
}

TEST(CollectDeclarationMemberNamesTest, PlainTableMembersAreLeftOut) {
  annotations::ClassDeclaration cls;
  cls.members.push_back({"frame", annotations::AnnotationType::simple("table")});
  cls.members.push_back({"name", annotations::AnnotationType::simple("string")});
  // Only a member typed as plain table is dropped, like "frame" above. An array of tables is a
  // different type, so "list" stays in the result.
  cls.members.push_back({"list", annotations::AnnotationType::array(annotations::AnnotationType::simple("table"))});
  cls.name_set = {"New"};
  cls.declared_field_names = {"extra"};
  std::set<std::pair<std::string, std::string>> out;
  collect_declaration_member_names(cls, "Widget", out);
  EXPECT_EQ(out, (std::set<std::pair<std::string, std::string>>{
                     {"Widget", "New"}, {"Widget", "extra"}, {"Widget", "list"}, {"Widget", "name"}}));

  // For an enum, the members and name_set contribute nothing and only declared_field_names is
  // reported. The set is emptied before the second call so that no Widget pair can reach the
  // second comparison.
  annotations::ClassDeclaration enumeration = cls;
  enumeration.is_enum = true;
  out.clear();
  collect_declaration_member_names(enumeration, "Mode", out);
  EXPECT_EQ(out, (std::set<std::pair<std::string, std::string>>{{"Mode", "extra"}}));
}

// A field's declared type decides first; without one, the store expression that defines the field
// is consulted.
TEST(TablesWithoutFunctionFieldsTest, DeclaredTypesThenStoreDefinitions) {
  TestStoreBuilder builder;
  const ExprId fn_constant = builder.expr(Expr::Constant{ValueType::function()});
  const ExprId literal = builder.expr(Expr::FunctionLiteral{FunctionIndex::global(0)});
  const ExprId constructor = builder.expr(Expr::TableConstructor{TableIndex::global(0)});
  const StoreRef store = builder.build();

  auto table_with = [](std::vector<std::pair<std::string, model::FieldInfo>> fields) {
    TableInfo t;
    for (auto& [name, field] : fields) t.fields.insert_or_assign(name, field);
    return t;
  };
  // The type is assigned even when omitted, so a field without the second argument ends up with no
  // declared type and its value expression has to decide.
  auto field = [](ExprId value, std::optional<ValueType> ty = std::nullopt) {
    model::FieldInfo f = valued(value);
    f.ty = std::move(ty);
    return f;
  };
  // A table's position here is its position in the result.
  const std::vector<TableInfo> tables{
      TableInfo{},
      table_with({{"run", field(constructor, ValueType::function_sig({}))}}),
      table_with({{"sub", field(constructor)}}),
      table_with({{"n", field(fn_constant, ValueType::number())}, {"cb", field(fn_constant)}}),
      table_with({{"make", field(literal)}}),
      // A file-local definition is not looked at.
      table_with({{"local", field(ExprId(0))}}),
  };
  // Table 1 fails on its declared signature although its value is a table constructor. In table 3,
  // "n" is declared a number, but "cb" has the same function constant with no declared type and
  // makes the table false. Table 4 fails on its function literal.
  EXPECT_EQ(tables_without_function_fields(tables, *store), (std::vector<bool>{true, false, true, false, false, true}));
}

TEST(IdSequenceWalkTest, LeadingIdThenListsAndResumes) {
  const std::vector<std::uint64_t> first{2, 3};
  const std::vector<std::uint64_t> second{4, 6};
  // The ids are visited as 1, 2, 3, 4, 6; the empty list in the middle must be stepped over
  // without ending the walk.
  const IdSequence<std::uint64_t> seq{1, {first, {}, second}};
  IdSequenceWalk<std::uint64_t> walk(seq);
  const auto even = [](std::uint64_t id) { return id % 2 == 0; };
  // Each call resumes just after the previous hit: 1 is passed over to reach 2, then 3 to reach 4,
  // then 6, and after that nothing is left.
  EXPECT_EQ(walk.next_hit(even), 2u);
  EXPECT_EQ(walk.next_hit(even), 4u);
  EXPECT_EQ(walk.next_hit(even), 6u);
  EXPECT_EQ(walk.next_hit(even), std::nullopt);
  // The even test can't show that the leading id is tested at all, since 1 is odd, so this check
  // asks for it directly.
  EXPECT_EQ(first_id_where(seq, [](std::uint64_t id) { return id == 1; }), 1u);
  // Over an empty sequence nothing is hit, whatever the test.
  EXPECT_EQ(first_id_where(IdSequence<std::uint64_t>{}, [](std::uint64_t) { return true; }), std::nullopt);
}

// Fields are looked up by the table's class name among the store's declarations, so a table
// without a name can't match.
TEST(ClassDeclaresFieldTest, NamedTablesWithDeclaredFields) {
  TestStoreBuilder builder;
  const TableIndex widget = builder.class_table("Widget");
  const TableIndex empty_decl = builder.class_table("Empty");
  const TableIndex unnamed = builder.table();
  // The declarations must be written before build() makes the store that the file context uses.
  builder.fields().declared_class_fields.write()["Widget"] = {"size"};
  builder.fields().declared_class_fields.write()["Empty"] = {};
  ContextBuilder file(builder.build());
  // This file-local table shares only the name with the store's class and has no fields of its
  // own.
  TableInfo local;
  local.name = "Widget";
  const TableIndex local_widget = file.table(local);
  const TableIndex local_unnamed = file.table();

  const std::vector<TableIndex> unnamed_list{unnamed, local_unnamed};
  EXPECT_FALSE(class_declares_field({std::nullopt, {unnamed_list}}, file.ctx(), "size"));
  const std::vector<TableIndex> with_widget{empty_decl, widget};
  // The hit comes last: the search has to pass the unnamed leading table and then "Empty", whose
  // declaration lists no fields, before it reaches "Widget".
  EXPECT_TRUE(class_declares_field({unnamed, {with_widget}}, file.ctx(), "size"));
  EXPECT_FALSE(class_declares_field({unnamed, {with_widget}}, file.ctx(), "color"));
  // A leading id with no lists is enough, and the local table finds "size" through its name alone.
  EXPECT_TRUE(class_declares_field({local_widget, {}}, file.ctx(), "size"));
  EXPECT_FALSE(class_declares_field({}, file.ctx(), "size"));
}

}  // namespace
}  // namespace orvane::engine::analysis::deferred
