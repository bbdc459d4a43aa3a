// The lowerings a file's analysis hands to the return-group summary and to the generic-parent reader.
#include "engine/analysis/lowering_forms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/lowering_fixture.hpp"

namespace orvane::engine::analysis {
namespace {

using annotations::parse_annotation_type;
using core::ValueType;
using testing::ParsedFile;
using testing::TestStoreBuilder;

// Runs annotation text through the annotation readers with lowerings bound to a file context, then
// checks both the resulting types and what the lowering did to that context. Two tests split a
// return annotation into groups and convert them; the third reads the type arguments of parent
// names. The context is shared state: table literals become records in it, and its flags and maps
// steer the outcome.
TEST(LoweringForms, ReturnGroupsBecomeOverloads) {
  ParsedFile f("");
  const std::vector<annotations::GenericDecl> generics{{"T", std::nullopt}};
  auto groups = annotations::collect_members(parse_annotation_type("(number, T) | (nil, string err)"));
  annotations::ReturnGroupSummary s = annotations::convert_annotation_signatures(groups, prescan_signature_lowering(f.ctx, generics));
  // Positions are joined across groups: number and nil meet in the first, T and string in the
  // second. T stays a type variable because the generics declare it.
  EXPECT_EQ(s.position_types, (std::vector<ValueType>{ValueType::union_of({ValueType::number(), ValueType::nil()}),
                                                      ValueType::union_of({ValueType::type_variable("T"), ValueType::string()})}));
  ASSERT_EQ(s.group_overloads.size(), 2u);
  core::ResolvedOverload expected;
  expected.returns = {ValueType::nil(), ValueType::string()};
  expected.is_return_only = true;
  EXPECT_EQ(s.group_overloads[1], expected);
}

TEST(LoweringForms, InFileFormRaisesTheDeclaredShapeFlag) {
  ParsedFile f("");
  auto groups = annotations::collect_members(parse_annotation_type("({ a: number }, string) | (nil, string)"));
  annotations::ReturnGroupSummary in_file = annotations::convert_annotation_signatures(groups, in_file_signature_lowering(f.ctx, {}));
  ASSERT_TRUE(in_file.group_overloads[0].returns[0].table_index());
  EXPECT_TRUE(f.ctx.table(*in_file.group_overloads[0].returns[0].table_index()).declared_shape);
  // The flag has to be down again after the conversion, or later lowerings would run with it
  // raised.
  EXPECT_FALSE(f.ctx.lowering_declared_shape);
  annotations::ReturnGroupSummary prescan = annotations::convert_annotation_signatures(groups, prescan_signature_lowering(f.ctx, {}));
  EXPECT_FALSE(f.ctx.table(*prescan.group_overloads[0].returns[0].table_index()).declared_shape);
}

TEST(LoweringForms, ParentArgumentsCreateNoRecords) {
  TestStoreBuilder store;
  const TableIndex shared_base = store.class_table("Base");
  store.alias("Id", ValueType::number());
  ParsedFile f("", store.build());
  // The index is the size before the push, so it names the record appended next.
  const TableIndex own_base(f.ctx.tables.size());
  f.ctx.tables.push_back(TableInfo{});
  f.ctx.classes.insert("Base", own_base);
  // The store's Id is number and the file's is string, so the lowered argument shows which map
  // answered.
  f.ctx.aliases.insert("Id", ValueType::string());
  const std::size_t tables = f.ctx.tables.size();

  // One instance comes out of four parents: the second Base adds none, Missing has no class and
  // Frame has no arguments.
  const std::vector<std::string> parents{"Base<Id, string[], Nope, T>", "Base<number>", "Missing<number>", "Frame"};
  const std::vector<std::string> generic_names{"T"};
  auto instances = annotations::generic_parent_arguments(parents, generic_names, file_class_lookup(f.ctx),
                                                         parent_argument_lowering(f.ctx));
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].class_id, own_base);
  // Id resolves through the file's alias, string[] becomes a plain table without a record, the
  // unknown Nope falls back to any, and T is kept as a generic name.
  EXPECT_EQ(instances[0].args, (std::vector<ValueType>{ValueType::string(), ValueType::table(), ValueType::any(),
                                                       ValueType::type_variable("T")}));
  EXPECT_EQ(f.ctx.tables.size(), tables);

  // With the stub flag the store's maps answer first for the arguments; the class map stays the file's.
  f.ctx.prefer_stub_types = true;
  instances = annotations::generic_parent_arguments(parents, generic_names, file_class_lookup(f.ctx),
                                                    parent_argument_lowering(f.ctx));
  EXPECT_EQ(instances[0].class_id, own_base);
  EXPECT_EQ(instances[0].args[0], ValueType::number());
  EXPECT_NE(instances[0].class_id, shared_base);
}

}  // namespace
}  // namespace orvane::engine::analysis
