// Builder-method chains: each link answers a new builder over a new class version,
// fields accumulate, names register, repeated resolutions answer the same table, and
// the table limit leaves its message once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "return_fixture.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;
using resolve_call::apply_built_name;
using resolve_call::apply_builds_field;
using resolve_call::resolve_self_returning_call;

using short_types::S;
using short_types::N;

std::vector<std::string> field_names(const TableInfo& t) {
  std::vector<std::string> names;
  for (const auto& [name, field] : t.fields) names.push_back(name);
  return names;
}

TableIndex built_class(const AnalysisContext& ctx, TableIndex builder) {
  const std::optional<std::uint64_t> k = ctx.table(builder).builder;
  EXPECT_TRUE(k.has_value());
  return TableIndex(k.value_or(0));
}

// A builder local `b` and a method with a field link at argument 1 of type string.
struct Chain {
  ContextBuilder b;
  TableIndex builder;
  ExprId receiver;
  FunctionIndex add_field;
  FunctionIndex set_name;
  explicit Chain(std::optional<std::string> builder_name = "Builder") {
    TableInfo info;
    info.name = builder_name;
    builder = b.table(info);
    receiver = b.constant(ValueType::table(builder));
    Function field_fn;
    field_fn.returns_self = true;
    field_fn.builds_field = BuildsField{1, S, false};
    add_field = b.function(field_fn);
    Function name_fn;
    name_fn.returns_self = true;
    name_fn.built_name = 1;
    set_name = b.function(name_fn);
  }
  ExprId text(std::string value) {
    const ExprId id = b.constant(ValueType::string());
    b.ctx().string_values.emplace(id, std::move(value));
    return id;
  }
  // One call `receiver:fn("name")`; its call expression id and answer.
  std::pair<ExprId, std::optional<ValueType>> call(FunctionIndex fn, ExprId recv, std::string arg) {
    const std::vector<ExprId> args = {text(std::move(arg))};
    const ExprId call_id = b.constant(ValueType::any());
    return {call_id, resolve_self_returning_call(b.ctx(), fn, args, true, recv, {}, call_id)};
  }
};

TEST(BuilderCalls, FieldLinksAccumulateOnNewClassVersions) {
  Chain c;
  ExprId recv = c.receiver;
  std::vector<TableIndex> builders;
  for (const char* name : {"a", "b", "c"}) {
    auto [call_id, answer] = c.call(c.add_field, recv, name);
    ASSERT_TRUE(answer && answer->table_index());
    builders.push_back(*answer->table_index());
    recv = c.b.constant(*answer);
  }
  EXPECT_NE(builders[0], builders[1]);
  EXPECT_NE(builders[1], builders[2]);
  const TableInfo& first = c.b.ctx().table(built_class(c.b.ctx(), builders[0]));
  EXPECT_EQ(first.name, std::optional<std::string>("Builder"));
  EXPECT_EQ(field_names(first), (std::vector<std::string>{"a"}));
  const TableInfo& third = c.b.ctx().table(built_class(c.b.ctx(), builders[2]));
  EXPECT_EQ(field_names(third), (std::vector<std::string>{"a", "b", "c"}));
  // The builder's own fields and links stay; the class registry is untouched.
  EXPECT_EQ(c.b.ctx().table(builders[2]).name, std::optional<std::string>("Builder"));
  EXPECT_TRUE(c.b.ctx().table(builders[2]).fields.empty());
  EXPECT_EQ(c.b.ctx().classes.get("Builder"), nullptr);
  // The field's value is a constant of its type.
  const FieldInfo* a = third.fields.find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(text_of(a->ty), text_of(S));
  ASSERT_NE(c.b.ctx().expr(a->value_expr).as<Expr::Constant>(), nullptr);
}

// Versions share their field records, so links taken from an older builder, a field
// given again and a name link must each leave every other version exactly as it was.
TEST(BuilderCalls, EveryVersionSeesExactlyItsOwnFields) {
  Chain c;
  // f0..f11 in one chain, past the size at which field maps are indexed.
  std::vector<TableIndex> links;
  std::vector<ExprId> values;
  TableIndex current = c.builder;
  for (int i = 0; i < 12; ++i) {
    current = apply_builds_field(c.b.ctx(), current, "f" + std::to_string(i), N, false);
    links.push_back(current);
    values.push_back(c.b.ctx().table(built_class(c.b.ctx(), current)).fields.find("f" + std::to_string(i))->value_expr);
  }
  auto names_up_to = [](int last, std::vector<std::string> tail = {}) {
    std::vector<std::string> names;
    for (int i = 0; i <= last; ++i) names.push_back("f" + std::to_string(i));
    names.insert(names.end(), tail.begin(), tail.end());
    return names;
  };
  struct Branch {
    const char* what;
    int from;  // the link whose builder is the receiver
    std::string field;
    std::vector<std::string> expected;
  };
  const std::vector<Branch> branches = {
      {"a new field from an early link", 2, "g", names_up_to(2, {"g"})},
      {"a new field from a middle link", 7, "h", names_up_to(7, {"h"})},
      {"the same new field from the newest link", 11, "g", names_up_to(11, {"g"})},
      {"a field given again keeps its place", 5, "f1", names_up_to(5)},
      {"a field given again on an indexed version", 10, "f9", names_up_to(10)},
  };
  std::vector<TableIndex> versions;
  for (const Branch& br : branches) {
    const TableIndex out = apply_builds_field(c.b.ctx(), links[br.from], br.field, S, false);
    versions.push_back(built_class(c.b.ctx(), out));
  }
  for (std::size_t i = 0; i < branches.size(); ++i) {
    const Branch& br = branches[i];
    SCOPED_TRACE(br.what);
    const TableInfo& v = c.b.ctx().table(versions[i]);
    EXPECT_EQ(field_names(v), br.expected);
    const FieldInfo* f = v.fields.find(br.field);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(text_of(f->ty), text_of(S));
  }
  // The chain's own versions are untouched: their fields, types and values as made.
  for (int k = 0; k < 12; ++k) {
    SCOPED_TRACE(k);
    const TableInfo& v = c.b.ctx().table(built_class(c.b.ctx(), links[k]));
    EXPECT_EQ(field_names(v), names_up_to(k));
    EXPECT_FALSE(v.fields.contains("g"));
    EXPECT_FALSE(v.fields.contains("h"));
    EXPECT_FALSE(v.fields.contains("f" + std::to_string(k + 1)));
    for (int i = 0; i <= k; ++i) {
      const FieldInfo* f = v.fields.find("f" + std::to_string(i));
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->value_expr, values[i]);
      EXPECT_EQ(text_of(f->ty), text_of(N));
    }
  }
  // A name link carries the fields over; links after it and after the older builder stay apart.
  const TableIndex named = apply_built_name(c.b.ctx(), links[11], "Thing", false);
  const TableIndex after_name = apply_builds_field(c.b.ctx(), named, "x", N, false);
  const TableIndex beside = apply_builds_field(c.b.ctx(), links[11], "y", N, false);
  EXPECT_EQ(field_names(c.b.ctx().table(built_class(c.b.ctx(), named))), names_up_to(11));
  EXPECT_EQ(field_names(c.b.ctx().table(built_class(c.b.ctx(), after_name))), names_up_to(11, {"x"}));
  EXPECT_EQ(field_names(c.b.ctx().table(built_class(c.b.ctx(), beside))), names_up_to(11, {"y"}));
}

TEST(BuilderCalls, RepeatedResolutionAnswersTheSameTable) {
  Chain c;
  const std::vector<ExprId> args = {c.text("a")};
  const ExprId call_id = c.b.constant(ValueType::any());
  const auto first = resolve_self_returning_call(c.b.ctx(), c.add_field, args, true, c.receiver, {}, call_id);
  const std::size_t tables = c.b.ctx().tables.size();
  const auto again = resolve_self_returning_call(c.b.ctx(), c.add_field, args, true, c.receiver, {}, call_id);
  EXPECT_EQ(text_of(first), text_of(again));
  EXPECT_EQ(c.b.ctx().tables.size(), tables);
}

TEST(BuilderCalls, FallThroughToThePlainSelfReturn) {
  Chain c;
  const ExprId unknown = c.b.constant(ValueType::string());  // no known text
  const std::vector<ExprId> args = {unknown};
  const ExprId call_id = c.b.constant(ValueType::any());
  const std::size_t tables = c.b.ctx().tables.size();
  // No known name: the receiver itself.
  EXPECT_EQ(text_of(resolve_self_returning_call(c.b.ctx(), c.add_field, args, true, c.receiver, {}, call_id)),
            text_of(ValueType::table(c.builder)));
  // No argument at the position: the receiver too.
  EXPECT_EQ(text_of(resolve_self_returning_call(c.b.ctx(), c.add_field, {}, true, c.receiver, {}, call_id)),
            text_of(ValueType::table(c.builder)));
  EXPECT_EQ(c.b.ctx().tables.size(), tables);
  // Without a receiver, or one without a type, the general path answers.
  EXPECT_EQ(resolve_self_returning_call(c.b.ctx(), c.add_field, args, false, std::nullopt, {}, call_id), std::nullopt);
}

TEST(BuilderCalls, FieldLinkDetails) {
  struct Case {
    const char* what;
    std::string name;
    bool protected_prefix;
    bool non_nil;
    std::uint8_t visibility;
  };
  const std::vector<Case> cases = {
      {"public name", "x", true, false, VISIBILITY_PUBLIC},
      {"underscore with the prefix setting", "_x", true, false, VISIBILITY_PROTECTED},
      {"underscore without it", "_x", false, false, VISIBILITY_PUBLIC},
      {"non-nil mark sets optional as written", "x", false, true, VISIBILITY_PUBLIC},
  };
  for (const Case& cs : cases) {
    Chain c;
    c.b.ctx().implicit_protected_prefix = cs.protected_prefix;
    const TableIndex out = apply_builds_field(c.b.ctx(), c.builder, cs.name, N, cs.non_nil);
    const FieldInfo* f = c.b.ctx().table(built_class(c.b.ctx(), out)).fields.find(cs.name);
    ASSERT_NE(f, nullptr) << cs.what;
    EXPECT_EQ(f->visibility, cs.visibility) << cs.what;
    EXPECT_EQ(f->optional, cs.non_nil) << cs.what;
  }
}

TEST(BuilderCalls, DeclaredFieldStaysAndRegisteredClassFollows) {
  Chain c(std::nullopt);
  // A registered class the chain builds, with a field declared by annotation.
  TableInfo cls;
  cls.name = "Frame";
  cls.has_declared_fields = true;
  FieldInfo declared;
  declared.ty = S;
  declared.annotation = annotations::AnnotationType::simple("string");
  cls.fields.insert_or_assign("x", declared);
  const TableIndex frame = c.b.table(cls);
  c.b.ctx().classes.insert("Frame", frame);
  c.b.ctx().table_mut(c.builder).builder = frame.value();

  const TableIndex out = apply_builds_field(c.b.ctx(), c.builder, "x", N, false);
  const TableIndex version = built_class(c.b.ctx(), out);
  EXPECT_NE(version, frame);
  const TableInfo& v = c.b.ctx().table(version);
  EXPECT_EQ(text_of(v.fields.find("x")->ty), text_of(S));
  EXPECT_TRUE(v.has_declared_fields);
  // The builder is unnamed, so the registered class now names the new version.
  ASSERT_NE(c.b.ctx().classes.get("Frame"), nullptr);
  EXPECT_EQ(*c.b.ctx().classes.get("Frame"), version);
}

TEST(BuilderCalls, NameLinkRegistersAndMergesALocalClass) {
  // A shared class of the name: registered over, nothing merged.
  {
    TestStoreBuilder store;
    TableInfo stub;
    stub.fields.insert_or_assign("stub_field", FieldInfo{});
    store.class_table("Thing", stub);
    ContextBuilder b(store.build());
    const TableIndex builder = b.table();
    const TableIndex out = apply_built_name(b.ctx(), builder, "Thing", false);
    const TableIndex version = built_class(b.ctx(), out);
    ASSERT_NE(b.ctx().classes.get("Thing"), nullptr);
    EXPECT_EQ(*b.ctx().classes.get("Thing"), version);
    EXPECT_TRUE(b.ctx().table(version).fields.empty());
    EXPECT_FALSE(b.ctx().table(version).has_declared_fields);
  }
  // A file class of the name: its fields win over the built ones, its groups and flag come along.
  {
    Chain c;
    const TableIndex with_a = apply_builds_field(c.b.ctx(), c.builder, "a", N, false);
    TableInfo local;
    local.name = "Thing";
    local.has_declared_fields = true;
    local.paths = {{"a", "b"}};
    FieldInfo a;
    a.ty = S;
    local.fields.insert_or_assign("a", a);
    local.fields.insert_or_assign("b", a);
    c.b.ctx().classes.insert("Thing", c.b.table(local));
    const TableIndex out = apply_built_name(c.b.ctx(), with_a, "Thing", false);
    const TableInfo& v = c.b.ctx().table(built_class(c.b.ctx(), out));
    EXPECT_EQ(field_names(v), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text_of(v.fields.find("a")->ty), text_of(S));
    EXPECT_EQ(v.paths, local.paths);
    EXPECT_TRUE(v.has_declared_fields);
  }
}

TEST(BuilderCalls, ExtendingNameLinkListsAncestorsDepthFirstLastParentFirst) {
  ContextBuilder b;
  const TableIndex p1 = b.table();
  const TableIndex p1_parent = b.table();
  b.ctx().table_mut(p1).parents = {p1_parent};
  const TableIndex p2 = b.table();
  TableInfo k;
  k.parents = {p1, p2};
  const TableIndex built = b.table(k);
  TableInfo builder_info;
  builder_info.builder = built.value();
  const TableIndex builder = b.table(builder_info);
  const TableIndex out = apply_built_name(b.ctx(), builder, "Derived", true);
  const TableInfo& v = b.ctx().table(built_class(b.ctx(), out));
  EXPECT_EQ(v.parents, (std::vector<TableIndex>{built, p2, p1, p1_parent}));
  EXPECT_TRUE(v.fields.empty());
}

TEST(BuilderCalls, TableLimitAnswersTheReceiverAndKeepsTheFirstMessage) {
  const std::string message = "builder chain exceeded table limit (50000)";
  for (const bool name_link : {false, true}) {
    Chain c;
    while (c.b.ctx().tables.size() < resolve_call::BUILDER_TABLE_LIMIT) c.b.ctx().tables.push_back(TableInfo{});
    const auto [call_id, answer] = c.call(name_link ? c.set_name : c.add_field, c.receiver, "a");
    EXPECT_EQ(text_of(answer), text_of(ValueType::table(c.builder)));
    EXPECT_EQ(c.b.ctx().tables.size(), resolve_call::BUILDER_TABLE_LIMIT);
    EXPECT_EQ(c.b.ctx().incomplete_reason, std::optional<std::string>(message));
    // A message already there stays.
    c.b.ctx().incomplete_reason = "earlier";
    c.call(c.add_field, c.receiver, "b");
    EXPECT_EQ(c.b.ctx().incomplete_reason, std::optional<std::string>("earlier"));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
