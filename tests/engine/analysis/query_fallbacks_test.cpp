// One-step fallbacks, filters, predicates and child searches of single callers.
#include <gtest/gtest.h>

#include "engine/analysis/child_search.hpp"
#include "engine/analysis/query_fallbacks.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/fake_services.hpp"
#include "engine/analysis/support/parsed_context.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/support/table_fixtures.hpp"
#include "engine/analysis/versions.hpp"

namespace orvane::engine::analysis {
namespace {

using core::ValueType;
using syntax::SyntaxKind;
using testing::ContextBuilder;
using testing::field_of;
using testing::table_of;
using testing::TestStoreBuilder;

// Checks small helpers that each take one further step when an earlier lookup has found nothing,
// plus the filters, predicates and child searches used beside them. The fallback tests pass in the
// result so far: a present one must come back unchanged, while an absent one lets the helper
// consult a second source. Contexts are built by hand or parsed from short sources, and the fake
// services hold the answers, so an entry added to a fake between two calls changes what the next
// call returns. The searches move a caller-held cursor forward, which makes their calls depend on
// order.
TEST(Fallbacks, PresentInputsPassUnchanged) {
  ContextBuilder b;
  auto fake = testing::install_fake_services(b.ctx());
  const ExprId key = b.ref(b.local("k", b.root()), 0);
  const ExprId number = b.constant(ValueType::number());
  // The given name wins even though the key expression has a name of its own. With no given name
  // the variable behind the key supplies "k", and a constant key, which reads no variable,
  // supplies nothing.
  EXPECT_EQ(bracket_key_name_or_variable(b.ctx(), "given", key), "given");
  EXPECT_EQ(bracket_key_name_or_variable(b.ctx(), std::nullopt, key), "k");
  EXPECT_EQ(bracket_key_name_or_variable(b.ctx(), std::nullopt, number), std::nullopt);

  const annotations::AnnotationType typed = annotations::AnnotationType::simple("number");
  // A default-constructed annotation counts as no annotation, so passing its address gives the
  // same result as passing a null pointer.
  const annotations::AnnotationType placeholder;
  EXPECT_EQ(annotation_or_param_annotation(std::nullopt, &typed), typed);
  EXPECT_EQ(annotation_or_param_annotation(std::nullopt, &placeholder), std::nullopt);
  EXPECT_EQ(annotation_or_param_annotation(std::nullopt, nullptr), std::nullopt);

  const IdSet<ExprId> keys = {key};
  // The key is listed in all three calls, so the flag decides here: true fills the gap with any,
  // false leaves it open. A type that is already known is not widened to any.
  EXPECT_EQ(any_for_listed_key(std::nullopt, true, key, keys), ValueType::any());
  EXPECT_EQ(any_for_listed_key(std::nullopt, false, key, keys), std::nullopt);
  EXPECT_EQ(any_for_listed_key(ValueType::number(), true, key, keys), ValueType::number());

  const SymbolIndex s = b.local("s", b.root());
  EXPECT_EQ(value_text_suffix(b.ctx(), std::nullopt, s, 0), std::nullopt);
  // The first call above found no text for s. Once the fake has one, the same call returns it with
  // the " = " separator already in front.
  fake->value_texts[s] = "42";
  EXPECT_EQ(value_text_suffix(b.ctx(), std::nullopt, s, 0), " = 42");
  fake->function_list_types[s] = ValueType::string();
  EXPECT_EQ(type_or_function_list_type(b.ctx(), std::nullopt, s), ValueType::string());

  const OffsetMap<std::string> by_offset = {{7, "seven"}};
  // Offsets must match exactly: 8 finds nothing, although 7 is right beside it.
  EXPECT_EQ(value_or_offset_entry<std::string>(std::nullopt, by_offset, 7), "seven");
  EXPECT_EQ(value_or_offset_entry<std::string>(std::nullopt, by_offset, 8), std::nullopt);
}

TEST(Fallbacks, ParentsFieldsAndReturnSlots) {
  ContextBuilder b;
  const ExprId v = b.constant(ValueType::number());
  // The tables form a chain T, P, G, with "own" one step above T and "deep" two steps above it. T
  // has no fields itself, so whatever is found comes from an ancestor.
  const TableIndex grand = b.table(table_of({"G", {{"deep", field_of(v)}}}));
  const TableIndex parent = b.table(table_of({"P", {{"own", field_of(v)}}, {grand}}));
  const TableIndex t = b.table(table_of({"T", {}, {parent}}));
  // The first helper climbs past the direct parent and finds "deep" in G. The second looks no
  // further than the direct parent's own fields, so it misses "deep" but finds "own" in P.
  EXPECT_NE(field_or_parent_field(b.ctx(), nullptr, t, "deep"), nullptr);
  EXPECT_EQ(field_or_parent_own_field(b.ctx(), nullptr, t, "deep"), nullptr);
  EXPECT_NE(field_or_parent_own_field(b.ctx(), nullptr, t, "own"), nullptr);

  Function f;
  f.scope = b.scope(b.root());
  const FunctionIndex fn = b.function(f);
  // Return slot 0 is a symbol of its own and needs a resolved type before the fallback can report
  // one. Slot 1 is never declared, which is why the last expectation of this test gets nothing.
  const auto [slot, version] = declare_symbol(b.ctx(), SymbolName::function_ret(fn, 0), f.scope, {});
  b.resolve(slot, version, ValueType::boolean());
  const std::vector<ValueType> list = {ValueType::number(), ValueType::string()};
  // With the flag set, only the list is consulted: slot 0 yields string, the second entry, not
  // number. An empty list then gives nothing, although the slot symbol holds boolean.
  EXPECT_EQ(return_slot_fallback(b.ctx(), std::nullopt, true, list, fn, 0), ValueType::string());
  EXPECT_EQ(return_slot_fallback(b.ctx(), std::nullopt, true, {}, fn, 0), std::nullopt);
  // With the flag clear, the slot symbol answers, but only while the list is empty. A non-empty
  // list blocks the slot and is not read in its place.
  EXPECT_EQ(return_slot_fallback(b.ctx(), std::nullopt, false, {}, fn, 0), ValueType::boolean());
  EXPECT_EQ(return_slot_fallback(b.ctx(), std::nullopt, false, list, fn, 0), std::nullopt);
  EXPECT_EQ(return_slot_fallback(b.ctx(), std::nullopt, false, {}, fn, 1), std::nullopt);
}

TEST(Fallbacks, CallBindingsOfTheVersionsOfASymbol) {
  ContextBuilder b;
  auto fake = testing::install_fake_services(b.ctx());
  // Both callees have the same type but are separate expressions, so matching a call by its callee
  // has to compare ids, not types.
  const ExprId callee = b.constant(ValueType::function());
  const ExprId other_callee = b.constant(ValueType::function());
  auto call = [&](ExprId c) {
    Expr::Call e;
    e.callee = c;
    return b.expr(e);
  };
  const ExprId own_call = call(callee);
  const ExprId other_call = call(other_callee);
  // Version 0 of x comes from other_call and version 1 from own_call. The read below is of version
  // 1.
  const SymbolIndex x = b.local("x", b.root(), other_call);
  b.assign(x, b.root(), own_call);
  // Only the call of the other callee has bindings at first, so a search that ignored the callee
  // would wrongly return string here.
  fake->call_bindings[other_call] = BindingMap{{"T", ValueType::string()}};
  const ExprId read = b.ref(x, 1);
  // The call of the same callee has no bindings: no fallback to other calls then.
  EXPECT_EQ(call_bindings_of_symbol(b.ctx(), std::nullopt, read, callee, nullptr), std::nullopt);
  fake->call_bindings[own_call] = BindingMap{{"T", ValueType::number()}};
  EXPECT_EQ(call_bindings_of_symbol(b.ctx(), std::nullopt, read, callee, nullptr),
            (BindingMap{{"T", ValueType::number()}}));
  // No version of x calls this callee, so calls of other callees may answer. The result is number
  // from own_call, the later version, and not string from other_call.
  const ExprId unrelated = b.constant(ValueType::function());
  EXPECT_EQ(call_bindings_of_symbol(b.ctx(), std::nullopt, read, unrelated, nullptr),
            (BindingMap{{"T", ValueType::number()}}));
  // Listed aliases are searched instead of the symbol itself.
  const SymbolIndex y = b.local("y", b.root(), other_call);
  // y has other_call as its source, so string proves that the alias was searched. Had x still been
  // searched first, number would have come back.
  IdMap<SymbolIndex, std::vector<SymbolIndex>> aliases = {{x, {y}}};
  EXPECT_EQ(call_bindings_of_symbol(b.ctx(), std::nullopt, read, unrelated, &aliases),
            (BindingMap{{"T", ValueType::string()}}));
}

TEST(Fallbacks, DisplayedTablePathsAndMemberOwners) {
  ContextBuilder b;
  auto fake = testing::install_fake_services(b.ctx());
  const TableIndex t = b.table();
  const ExprId e = b.constant(ValueType::nil());
  // The table sits in a union with nil, so its path is found only if the helper looks inside the
  // union.
  fake->displayed[e] = ValueType::union_of({ValueType::table(t), ValueType::nil()});
  const AccessPathRecord path{2, "Addon", {"db"}};
  fake->paths[t] = path;
  // An empty record plays the part of the absent value here. The record for "x" is kept although
  // the displayed table has a path too, and once the paths are cleared the empty record comes
  // back.
  EXPECT_EQ(path_or_displayed_table_path(b.ctx(), AccessPathRecord{}, e), path);
  const AccessPathRecord local{1, "x", {}};
  EXPECT_EQ(path_or_displayed_table_path(b.ctx(), local, e), local);
  fake->paths.clear();
  EXPECT_EQ(path_or_displayed_table_path(b.ctx(), AccessPathRecord{}, e), AccessPathRecord{});

  auto parsed = testing::parse_with_scopes("local s = ('x'):upper()\nlocal n = 1 + 2\n");
  // The parsed source has a context of its own, so it needs its own fake; entries in the first one
  // do not reach it.
  auto parsed_fake = testing::install_fake_services(parsed.ctx());
  parsed_fake->member_owner = ValueType::string();
  const syntax::SyntaxNode call = parsed.find(SyntaxKind::MethodCall, "('x')");
  const syntax::SyntaxNode sum = parsed.find(SyntaxKind::BinaryExpression, "1 + 2");
  EXPECT_EQ(type_or_member_owner(parsed.ctx(), std::nullopt, call), ValueType::string());
  // The fake would answer string here as well, but a sum has no member owner to ask about.
  EXPECT_EQ(type_or_member_owner(parsed.ctx(), std::nullopt, sum), std::nullopt);
  EXPECT_FALSE(member_owner_string_methods_or_flag(parsed.ctx(), false, call));  // no global string table
  EXPECT_TRUE(member_owner_string_methods_or_flag(parsed.ctx(), true, call));
}

TEST(Filters, OwnerTypesAndWantedTables) {
  ContextBuilder b;
  const TableIndex t = b.table();
  const ValueType table = ValueType::table(t);
  const ValueType with_function = ValueType::union_of({table, ValueType::function()});
  // With the flag set, a table type without an id is dropped, and so is a union of a known table
  // with function. The known table alone passes. With the flag clear, even the table without an id
  // is kept.
  EXPECT_EQ(drop_unowned_type(ValueType::table(), true), std::nullopt);
  EXPECT_EQ(drop_unowned_type(ValueType::table(), false), ValueType::table());
  EXPECT_EQ(drop_unowned_type(with_function, true), std::nullopt);
  EXPECT_EQ(drop_unowned_type(table, true), table);
  // A union that holds the wanted table is returned whole, with nil still in it. A different
  // table's id is not enough, so the fresh table on the next line is dropped.
  EXPECT_EQ(keep_if_table(ValueType::union_of({ValueType::nil(), table}), t), ValueType::union_of({ValueType::nil(), table}));
  EXPECT_EQ(keep_if_table(ValueType::table(b.table()), t), std::nullopt);
  EXPECT_EQ(keep_if_table(ValueType::number(), t), std::nullopt);
}

TEST(Predicates, FieldsPathsAndTexts) {
  ContextBuilder b;
  const ExprId literal = b.expr(Expr::FunctionLiteral{b.function()});
  const ExprId v = b.constant(ValueType::number());
  const TableIndex methods = b.table(table_of({std::nullopt, {{"a", field_of(v)}, {"m", field_of(literal)}}}));
  const TableIndex plain = b.table(table_of({std::nullopt, {{"a", field_of(v)}, {"b", field_of(v)}, {"c", field_of(v)}}}));
  EXPECT_TRUE(table_has_function_literal_field(b.ctx(), methods));
  EXPECT_FALSE(table_has_function_literal_field(b.ctx(), plain));

  // The cursor carries the position from one call to the next, which is what lets the loop below
  // end. "a" is skipped because both tables have it.
  std::size_t cursor = 0;
  std::vector<std::string_view> missing;
  while (auto name = next_field_missing_from(b.ctx(), plain, methods, cursor)) missing.push_back(*name);
  EXPECT_EQ(missing, (std::vector<std::string_view>{"b", "c"}));
  // The cursor must go back to 0 before a new search, because the loop above left it at the end of
  // the fields.
  cursor = 0;
  const StringSet names = {"a", "b"};
  EXPECT_EQ(next_field_missing_from(b.ctx(), plain, names, cursor), "c");
  EXPECT_EQ(next_field_missing_from(b.ctx(), plain, names, cursor), std::nullopt);
  std::vector<std::string> both;
  for_each_field_of_two(b.ctx(), methods, plain, [&](std::string_view name, const FieldInfo&) { both.emplace_back(name); });
  // The first table's fields come before the second's, and a name that both have is visited twice,
  // as "a" is here.
  EXPECT_EQ(both, (std::vector<std::string>{"a", "m", "a", "b", "c"}));

  const AccessPathRecord reference{2, "Addon", {"db"}};
  const std::vector<ExprId> exprs = {v, literal};
  // The path lookup is passed in as a callback. The second callback knows a path for v only, and
  // one expression without a matching path makes the whole check fail.
  auto same = [&](ExprId, std::uint32_t) { return std::optional<AccessPathRecord>(reference); };
  auto differs = [&](ExprId e, std::uint32_t) {
    return e == v ? std::optional<AccessPathRecord>(reference) : std::nullopt;
  };
  EXPECT_TRUE(exprs_share_access_path(exprs, reference, 0, same));
  EXPECT_FALSE(exprs_share_access_path(exprs, reference, 0, differs));
  // The callback would agree for both expressions, but at the depth limit the answer is false
  // regardless, which bounds nested path lookups.
  EXPECT_FALSE(exprs_share_access_path(exprs, reference, MAX_PATH_DEPTH, same));

  EXPECT_TRUE(mentions_diagnostic_directive("@diagnostic"));
  EXPECT_TRUE(mentions_diagnostic_directive("---@diagnostic disable"));
  EXPECT_FALSE(mentions_diagnostic_directive("@diagnosti"));

  auto parsed = testing::parse_with_scopes("local a = t.x\nlocal b = t[k]\nlocal c = t['k'].y\n");
  const auto dot = parsed.find(SyntaxKind::DotAccess, "t.x");
  EXPECT_EQ(name_if_single_segment("x", parsed.find(SyntaxKind::NameRef, "t")), "x");
  EXPECT_EQ(name_if_single_segment("x", dot), std::nullopt);
  EXPECT_EQ(name_if_single_segment(std::nullopt, parsed.find(SyntaxKind::NameRef, "t")), std::nullopt);
}

TEST(ChildSearch, NextMatchesFromACursor) {
  auto parsed = testing::parse_with_scopes("for k, v in pairs(t) do print(k) end\nlocal x = a.b.c\n");
  const syntax::SyntaxNode loop = parsed.find(SyntaxKind::ForInLoop, "for");
  std::size_t cursor = 0;
  EXPECT_TRUE(next_child_token(loop, cursor, SyntaxKind::InKeyword));
  // The cursor now stands past the do keyword, so the next search for in fails although the loop
  // has one: a search never turns back.
  EXPECT_TRUE(next_child_token(loop, cursor, SyntaxKind::DoKeyword));
  EXPECT_FALSE(next_child_token(loop, cursor, SyntaxKind::InKeyword));
  cursor = 0;
  const syntax::SyntaxNode list = parsed.find(SyntaxKind::ExpressionList, "pairs");
  const auto call = next_child_node(list, cursor, CALL_NODE_KINDS);
  ASSERT_TRUE(call);
  // The call's children are walked with a cursor of their own, so the position in the outer list
  // survives and the last search can show that no second call follows.
  std::size_t inner = 0;
  EXPECT_TRUE(next_child_node(*call, inner, ARGUMENT_LIST_KINDS));
  EXPECT_FALSE(next_child_node(list, cursor, CALL_NODE_KINDS));

  const syntax::SyntaxNode path = parsed.find(SyntaxKind::DotAccess, "a.b.c");
  cursor = 0;
  // This flag records across calls that a dot has been passed, and it stays set after the name is
  // returned. The first hit is c, the name after the outer access's dot.
  bool armed = false;
  const auto name = next_name_after_dot(path, cursor, armed);
  ASSERT_TRUE(name);
  EXPECT_EQ(name->text(), "c");
  EXPECT_TRUE(armed);
  EXPECT_FALSE(next_name_after_dot(path, cursor, armed));
}

}  // namespace
}  // namespace orvane::engine::analysis
