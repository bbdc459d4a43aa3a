// Where values come from: generic arguments through aliases, the leaf alternatives
// of `or` defaults, and the expressions type display shows for a value.
#include <gtest/gtest.h>

#include "engine/analysis/display_sources.hpp"
#include "engine/analysis/expr_lookups.hpp"
#include "engine/analysis/generic_arguments.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/fake_services.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/value_alternatives.hpp"

namespace orvane::engine::analysis {
namespace {

using annotations::AnnotationType;
using core::ValueType;
using testing::ContextBuilder;
using testing::FakeServices;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

AnnotationType parse(std::string_view text) { return annotations::parse_annotation_type(text); }

// Expected arguments are joined with ";", so the count shows as well as the text: `List<string>`
// gives "string;", while a type without usable arguments stays std::nullopt.
TEST(GenericArguments, ThroughParameterizedAliases) {
  TestStoreBuilder sb;
  sb.class_table("List");
  sb.class_table("Tuple");
  // The body uses T twice, so one written argument becomes two: `Pair<number>` expands to
  // `Tuple<number, number>` and yields "number;number;". Two written arguments do not match the
  // single parameter and give no answer.
  sb.fields().parameterized_aliases["Pair"] = ParameterizedAlias{{"T"}, parse("Tuple<T, T>")};
  sb.fields().parameterized_aliases["Which"] = ParameterizedAlias{{"T"}, parse("List<T>")};
  ContextBuilder b(sb.build());
  // The same alias name has a different body in the store and in the context, so the result tells
  // which map was read first: "number;" with store_first, "number;boolean;" without it.
  b.ctx().parameterized_aliases["Which"] = ParameterizedAlias{{"T"}, parse("Tuple<T, boolean>")};
  // A and B expand to each other. The lookup has to end with no answer for `A<number>` instead of
  // expanding for ever.
  b.ctx().parameterized_aliases["A"] = ParameterizedAlias{{"T"}, parse("B<T>")};
  b.ctx().parameterized_aliases["B"] = ParameterizedAlias{{"T"}, parse("A<T>")};
  auto texts = [](const std::optional<std::vector<AnnotationType>>& args) -> std::optional<std::string> {
    if (!args) return std::nullopt;
    std::string out;
    for (const AnnotationType& a : *args) out += a.to_text() + ";";
    return out;
  };
  struct Case {
    const char* text;
    bool store_first;
    std::optional<std::string> args;
  };
  // A nil member of a union is skipped on either side, but a second non-nil member leaves no
  // single type to take arguments from. Foo is registered nowhere here and still gives its written
  // argument.
  const std::vector<Case> cases = {
      {"List<string>", false, "string;"},
      {"List<string>|nil", false, "string;"},
      {"nil|List<string>", false, "string;"},
      {"List<string>|number", false, std::nullopt},
      {"List<string>|nil|number", false, std::nullopt},
      {"List", false, std::nullopt},
      {"Foo<number>", false, "number;"},
      {"Pair<number>", false, "number;number;"},
      {"Pair<number, string>", false, std::nullopt},
      {"A<number>", false, std::nullopt},
      {"Which<number>", false, "number;boolean;"},
      {"Which<number>", true, "number;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts(generic_type_arguments(b.ctx(), parse(c.text), c.store_first)), c.args) << c.text;
  }
}

class ValueSources : public ::testing::Test {
 protected:
  ValueSources() : fake(testing::install_fake_services(b.ctx())) {}
  // Records the type in `fake->displayed`, which tests later overwrite to change how an existing
  // expression shows. Passing std::nullopt makes an untyped expression.
  ExprId shown(std::optional<ValueType> type) { return testing::expr_of_type(b, fake->displayed, std::move(type)); }
  ExprId either(ExprId l, ExprId r) { return b.expr(Expr::Binary{OperatorCode::Or, l, r}); }
  ExprId both(ExprId l, ExprId r) { return b.expr(Expr::Binary{OperatorCode::And, l, r}); }
  // Has to stay declared ahead of `fake`: members are initialized in declaration order, and the
  // constructor hands b.ctx() to install_fake_services.
  ContextBuilder b;
  std::shared_ptr<FakeServices> fake;
};

TEST_F(ValueSources, AlternativesOfOrDefaults) {
  const ExprId a = shown(ValueType::number());
  const ExprId c = shown(ValueType::string());
  const ExprId d = shown(ValueType::boolean());
  const ExprId cond = shown(ValueType::boolean());
  // A union of any and nil counts as unconstrained, so as an alternative it yields an empty list.
  const ExprId anyish = shown(ValueType::union_of({ValueType::any(), ValueType::nil()}));
  const ExprId typed_or = either(a, c);
  // This entry is the one difference from a plain `either(a, c)`: with a type of its own, the `or`
  // is reported as a single leaf and its operands are not listed.
  fake->displayed[typed_or] = ValueType::union_of({ValueType::number(), ValueType::string()});
  using L = std::vector<ExprId>;
  struct Case {
    const char* what;
    ExprId expr;
    L alternatives;
  };
  // Leaves come out left to right. An `and` on the left of an `or` contributes its right operand,
  // also when wrapped in SameAs: `cond and a or c` gives a, c. The same `and` standing alone gives
  // nothing.
  const std::vector<Case> cases = {
      {"typed or is its own leaf", typed_or, {typed_or}},
      {"untyped or", either(a, c), {a, c}},
      {"nested untyped or", either(either(a, c), d), {a, c, d}},
      {"cond and a or b", either(b.expr(Expr::SameAs{both(cond, a)}), c), {a, c}},
      {"and alone", both(a, c), {}},
      {"any-ish reference", anyish, {}},
      {"same-as", b.expr(Expr::SameAs{a}), {a}},
  };
  for (const Case& k : cases) EXPECT_EQ(value_alternatives_display(b.ctx(), k.expr), k.alternatives) << k.what;
  // Transparent expressions contribute nothing, even typed ones.
  b.ctx().transparent_exprs.insert(c);
  EXPECT_EQ(value_alternatives_display(b.ctx(), either(a, c)), L{a});
  // With a transparent operand the typed `or` is opened after all. It was its own leaf in the
  // table above and now gives just a.
  EXPECT_EQ(value_alternatives_display(b.ctx(), typed_or), L{a});
  // The caller's pairs as the leaf types.
  const std::vector<std::pair<ExprId, std::optional<ValueType>>> pairs = {{a, std::nullopt}, {d, ValueType::number()}, {a, ValueType::number()}};
  // Listing a twice shows that its first pair, which has no type, decides: a drops out. The first
  // root then leaves d and the second root is d itself, and the repeat is kept, giving d, d.
  EXPECT_EQ(value_alternatives_resolve_each(b.ctx(), std::vector<ExprId>{either(a, d), d}, pairs), (L{d, d}));
  // Continued display state: one level deeper than the caller.
  DisplayState state;
  // A non-zero start tells a continued walk from a fresh one: 4 has to reach the display service
  // as 5.
  state.depth = 4;
  value_alternatives_members(b.ctx(), a, state);
  EXPECT_EQ(fake->last_display_depth, 5u);
}

TEST_F(ValueSources, LongOrChainsDoNotExhaustTheStack) {
  ExprId chain = shown(std::nullopt);
  // Each step puts the whole earlier chain in the left operand, so the tree is 10000 levels deep.
  // Recursion per level would need a stack frame for each of them.
  for (int i = 0; i < 10000; ++i) chain = either(chain, shown(std::nullopt));
  EXPECT_TRUE(value_alternatives_display(b.ctx(), chain).empty());
  std::vector<ExprId> roots;
  expr_root(b.ctx(), chain, roots);
  // The chain holds 10001 leaves and 10000 `or` nodes. The expected 20000 is one less than that
  // total, so this is not a count of leaves.
  EXPECT_EQ(roots.size(), 20000u);
}

TEST_F(ValueSources, DisplayFallsBackWithoutASeed) {
  const ExprId e = shown(ValueType::number());
  // e has no entry in display_seeds, so the field service's canned answer must come back
  // unchanged, after exactly one call.
  fake->fields_answer = DisplaySources{{e}, true};
  EXPECT_EQ(type_members_for_display(b.ctx(), e, {}, false, DisplayState{}), (DisplaySources{{e}, true}));
  EXPECT_EQ(fake->fields_calls, 1);
}

TEST_F(ValueSources, DisplayRepresentativesAndSeeds) {
  const ExprId e = shown(ValueType::number());
  const ExprId rep = shown(ValueType::number());
  const ExprId seed = shown(ValueType::string());
  const ExprId listed = shown(ValueType::boolean());
  b.ctx().display_seeds[e] = seed;
  b.ctx().display_representatives[e] = rep;
  // While e is in this set, its representative alone is the answer. No candidate is table-typed at
  // this point, so nothing else could select rep.
  b.ctx().representative_forced.insert(e);
  const std::vector<ExprId> list = {listed};
  EXPECT_EQ(type_members_for_display(b.ctx(), e, list, false, {}), (DisplaySources{{rep}, false}));
  b.ctx().representative_forced.clear();
  // No candidate is table-typed: the seed and the candidates themselves.
  EXPECT_EQ(type_members_for_display(b.ctx(), e, list, false, {}), (DisplaySources{{seed, e, listed}, true}));
  // A table-typed candidate lets the representative stand for the value.
  fake->displayed[listed] = ValueType::table(b.table());
  EXPECT_EQ(type_members_for_display(b.ctx(), e, list, false, {}), (DisplaySources{{rep}, false}));
}

TEST_F(ValueSources, DisplayMembersThatShowAsNilFallThrough) {
  const ExprId e = shown(ValueType::nil());
  // The entry exists but holds no seed expression. The one candidate, e itself, shows as nil and
  // is dropped, which leaves the field service to answer.
  b.ctx().display_seeds[e] = std::nullopt;
  fake->fields_answer = DisplaySources{{}, false};
  EXPECT_EQ(type_members_for_display(b.ctx(), e, {}, false, {}), (DisplaySources{{}, false}));
  EXPECT_EQ(fake->fields_calls, 1);
  // An untyped candidate with field reads: the candidates stand for the value.
  const ExprId untyped = shown(std::nullopt);
  const TableIndex t = b.table(table_of({std::nullopt, {{"f", field_of(e)}}}));
  b.ctx().display_seeds[untyped] = std::nullopt;
  // Links the expression to field f of t, whose value in the overlay is e. Following that link
  // adds e to the candidates, and function_returns_for gives e without the read itself.
  b.ctx().field_reads[untyped] = FieldRef{t, "f"};
  b.ctx().field_overlay[t].insert_or_assign("f", field_of(e));
  EXPECT_EQ(type_members_for_display(b.ctx(), untyped, {}, false, {}), (DisplaySources{{untyped, e}, true}));
  EXPECT_EQ(function_returns_for(b.ctx(), untyped), std::vector<ExprId>{e});
}

TEST(DisplaySources, FieldValuesKeepTheFilesOwnExpressions) {
  TestStoreBuilder sb;
  const ExprId shared_value = sb.expr(Expr::Constant{ValueType::number()});
  const TableIndex shared_extension = sb.table(table_of({"Shared", {{"f", field_of(shared_value)}}}));
  ContextBuilder b(sb.build());
  const ExprId nil = b.constant(ValueType::nil());
  const ExprId text = b.constant(ValueType::string());
  const ExprId added = b.constant(ValueType::boolean());
  FieldInfo extension_field = field_of(nil);
  extension_field.other_exprs = {text};
  const TableIndex own_extension = b.table(table_of({"Own", {{"f", extension_field}}}));
  const TableIndex owner = b.table(table_of({"Owner"}));
  // The store's extension comes first, so its value would lead the result if it were used.
  b.ctx().class_extensions[owner] = {shared_extension, own_extension};
  // The store's value never stands in; the nil placeholder does until the file adds the field.
  EXPECT_EQ(function_return_entry(b.ctx(), owner, "f"), (std::vector<ExprId>{nil, text}));
  b.ctx().field_overlay[owner].insert_or_assign("f", field_of(added));
  // Adding the field drops the nil placeholder but keeps the extension's other expression, and the
  // file's own value goes last.
  EXPECT_EQ(function_return_entry(b.ctx(), owner, "f"), (std::vector<ExprId>{text, added}));
  EXPECT_EQ(function_return_entry(b.ctx(), owner, "g"), std::vector<ExprId>{});
}

TEST(DisplaySources, StoreValuesOtherFilesWrite) {
  TestStoreBuilder sb;
  const ExprId deferred = sb.expr(Expr::Constant{ValueType::any()});
  const TableIndex anonymous = sb.table(table_of({std::nullopt, {{"x", field_of(ExprId::global(0))}}}));
  const ExprId alias = sb.expr(Expr::Constant{ValueType::table(anonymous)});
  sb.fields().deferred_value_exprs.write().insert(deferred);
  ContextBuilder b(sb.build());
  auto fake = testing::install_fake_services(b.ctx());
  const ExprId typed = b.constant(ValueType::number());
  fake->displayed[typed] = ValueType::number();
  const ExprId loose = b.constant(ValueType::any());
  fake->displayed[loose] = ValueType::any();
  const ExprId source = b.constant(ValueType::string());
  b.ctx().alias_value_sources[deferred] = source;
  // An empty answer from the field service matches none of the expectations below, so each of them
  // has to be reached without that fallback.
  fake->fields_answer = DisplaySources{{}, false};
  const std::vector<ExprId> typed_list = {typed};
  const std::vector<ExprId> loose_list = {loose};
  // The file's source for the deferred value leads, followed by the listed values that have a
  // constraining type. `loose` shows as any, so the next call returns the source alone.
  EXPECT_EQ(type_members_for_display(b.ctx(), deferred, typed_list, false, {}), (DisplaySources{{source, typed}, true}));
  EXPECT_EQ(type_members_for_display(b.ctx(), deferred, loose_list, false, {}), (DisplaySources{{source}, false}));
  // A store table constant: the listed values stand for it once one of them is constrained.
  fake->displayed[alias] = ValueType::table(anonymous);
  EXPECT_EQ(type_members_for_display(b.ctx(), alias, loose_list, false, {}), (DisplaySources{{alias}, false}));
  // Here the listed value replaces the alias instead of joining it, unlike the deferred case
  // above, where the source stays in front.
  EXPECT_EQ(type_members_for_display(b.ctx(), alias, typed_list, false, {}), (DisplaySources{typed_list, true}));
}

}  // namespace
}  // namespace orvane::engine::analysis
