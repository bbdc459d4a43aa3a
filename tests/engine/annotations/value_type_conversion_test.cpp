// Annotation types to value types without records, number-literal names, and function-alias texts.
#include "engine/annotations/value_type_conversion.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/value_type.hpp"
#include "engine/annotations/fun_alias_text.hpp"

namespace orvane::engine::annotations {
namespace {

using core::TableIndex;
using core::ValueType;

// Both maps hold `Frame`, with a table in one and a string in the other, so a result shows which
// map was asked first. `secret` is a class as well, which lets a case tell the one-argument
// wrapper form from the plain name.
struct ConversionMaps {
  std::unordered_map<std::string, TableIndex> classes{{"Frame", TableIndex(3)}, {"secret", TableIndex(9)}};
  std::unordered_map<std::string, ValueType> aliases{{"Id", ValueType::number()}, {"Frame", ValueType::string()}};

  // Parses the text first and resolves the parsed form after that, so a case covers both steps. An
  // empty optional means that the text names no known type. Without the second argument no generic
  // is in scope.
  std::optional<ValueType> resolve(std::string_view text, std::vector<GenericDecl> generics = {}) const {
    return resolve_annotation_type_plain(parse_annotation_type(text), generics, classes, aliases);
  }
};

// Both sides of a comparison go through this, so an absent type is compared and printed in the
// same form as a present one.
std::string shown(const std::optional<ValueType>& t) { return core::to_debug_string(t); }

TEST(ValueTypeConversion, ByVariant) {
  struct Case {
    const char* text;
    std::optional<ValueType> expected;
  };
  // Members that name nothing are left out of a union or intersection, but they still count.
  // `Nope|Id` is number, because one real type remains. `Nope|nil` is any, because nil alone would
  // hide the unknown member. `Nope|Other` resolves nothing and gives no type.
  const Case cases[] = {
      {"nil", ValueType::nil()},
      {"unknown", ValueType::any()},
      {"bool", ValueType::boolean()},
      {"true", ValueType::boolean_literal(true)},
      {"false", ValueType::boolean_literal(false)},
      {"integer", ValueType::number()},
      {"table", ValueType::table()},
      {"fun", ValueType::function()},
      {"userdata", ValueType::userdata()},
      {"thread", ValueType::thread()},
      {"Number", std::nullopt},  // names are case-sensitive
      {"Frame", ValueType::table(TableIndex(3))},  // classes before aliases
      {"Id", ValueType::number()},
      {"Unknown", std::nullopt},
      {"\"hi\"", ValueType::string_literal("hi")},
      {"'it'", ValueType::string_literal("it")},
      {"\"", ValueType::string_literal("")},
      {"\"x'", std::nullopt},  // mixed quotes: a name, which names nothing
      {"-0x1F", ValueType::number_literal("-0x1F")},
      {"2.5E-3", ValueType::number_literal("2.5E-3")},
      {"string[]", ValueType::table()},
      {"{ a: number }", ValueType::table()},
      {"fun(x: number): string", ValueType::function()},
      {"table<string, number>", ValueType::table()},  // arguments ignored
      {"secret<string>", ValueType::string().make_secret()},
      {"secret<Nope>", std::nullopt},
      {"secret<A, B>", ValueType::table(TableIndex(9))},  // the name `secret` itself
      {"expression<x, y>", ValueType::string()},
      {"Frame<number>", ValueType::table(TableIndex(3))},
      {"`Frame`", ValueType::table(TableIndex(3))},
      {"Id!", ValueType::number()},
      {"Nope|nil", ValueType::any()},
      {"Nope|Id", ValueType::number()},
      {"Nope|Other", std::nullopt},
      {"Nope & Id", ValueType::number()},
      {"Nope & Other", std::nullopt},
      {"keyof Frame", ValueType::key_of("Frame")},
      {"Frame[K]", ValueType::any()},
      {"(number, string)", std::nullopt},
  };
  ConversionMaps maps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown(maps.resolve(c.text)), shown(c.expected));
  }
}

TEST(ValueTypeConversion, GenericsInScope) {
  ConversionMaps maps;
  // The first generic reuses the name of a built-in type, the second has a constraint, and the
  // third keeps its dots as part of the name. Each of them shows a different lookup rule below.
  const std::vector<GenericDecl> generics{{"string", std::nullopt}, {"T", "Frame"}, {"...V", std::nullopt}};
  // A generic in scope wins over the built-in type of the same name.
  EXPECT_EQ(maps.resolve("string", generics), ValueType::type_variable("string"));
  // An indexed generic keeps the variable of its base, whereas `Frame[K]` in the table above
  // becomes any. The constraint `Frame` does not replace the variable.
  EXPECT_EQ(maps.resolve("T[K]", generics), ValueType::type_variable("T"));
  EXPECT_EQ(maps.resolve("...V", generics), ValueType::type_variable("...V"));
  // Only `T` is declared, so the dotted text falls back to the name without its dots. `...V` above
  // is found under its full name.
  EXPECT_EQ(maps.resolve("...T", generics), ValueType::type_variable("T"));
  EXPECT_EQ(maps.resolve("T|nil", generics), ValueType::union_of({ValueType::type_variable("T"), ValueType::nil()}));
  // Nested types see the same generics.
  EXPECT_EQ(maps.resolve("secret<T>", generics), ValueType::type_variable("T").make_secret());
}

TEST(ValueTypeConversion, MemberTypes) {
  // The first argument is the number of members as written and the second holds those that
  // resolved. A gap between the two means that some members named nothing.
  EXPECT_EQ(type_from_member_types(0, {}), std::nullopt);
  // Two members were written and only nil resolved, so the other could be anything. With one
  // written member, as in the next check, nil is the whole answer.
  EXPECT_EQ(type_from_member_types(2, {ValueType::nil()}), ValueType::any());
  EXPECT_EQ(type_from_member_types(1, {ValueType::nil()}), ValueType::nil());
  EXPECT_EQ(type_from_member_types(3, {ValueType::number()}), ValueType::number());
  // Repeated nil still counts as nil alone: three were written, two resolved to nil, and the
  // result is any.
  EXPECT_EQ(type_from_member_types(3, {ValueType::nil(), ValueType::nil()}), ValueType::any());
  EXPECT_EQ(type_from_member_types(2, {ValueType::number(), ValueType::string()}),
            ValueType::union_of({ValueType::number(), ValueType::string()}));
}

TEST(ValueTypeConversion, NumericLiterals) {
  // A sign is optional, a digit must come first, and a dot may end the number. Hexadecimal takes
  // either case of the x.
  for (const char* yes : {"0", "-0x1F", "0Xab", "1e5", "1.", "2.5E-3", "12.5e+10", "-7"}) {
    EXPECT_TRUE(is_numeric_literal(yes)) << yes;
  }
  // A prefix, sign or exponent without digits after it is refused, and so is a leading dot. An
  // exponent takes no fraction, and neither does a hexadecimal number.
  for (const char* no : {"", "-", "0x", ".5", "1e", "1e+", "1.2.3", "1e5.0", "0x1.8", "--1", "1a", "e5", "0xg"}) {
    EXPECT_FALSE(is_numeric_literal(no)) << no;
  }
}

TEST(FunAliasText, FollowsFileThenStoreAliases) {
  // `Handler` leads to a name that only the store map has, so the walk must cross from one map to
  // the other. `Loop` and `Loop2` point at each other and would never end without a record of
  // visited names. `Named` is a simple type whose name already reads as a function, and its text
  // comes back unchanged.
  const std::unordered_map<std::string, AnnotationType> file{
      {"Handler", parse_annotation_type("Callback")},
      {"Loop", parse_annotation_type("Loop2")},
      {"Loop2", parse_annotation_type("Loop")},
      {"Named", AnnotationType::simple("fun(a: number)")},
      {"Shared", parse_annotation_type("fun(): string")},
  };
  const std::unordered_map<std::string, AnnotationType> store{
      {"Callback", parse_annotation_type("fun(x: number): boolean")},
      {"Shared", parse_annotation_type("fun(): number")},
  };
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"fun(x: number): boolean", parse_annotation_type("fun(x: number): boolean").to_text()},
      {"Handler", parse_annotation_type("fun(x: number): boolean").to_text()},
      {"Named", "fun(a: number)"},
      {"Shared", parse_annotation_type("fun(): string").to_text()},  // the file's map first
      {"Loop", std::nullopt},
      {"string", std::nullopt},
      {"Handler|nil", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The set is passed by reference, so each case gets a new one. Names followed for an earlier
    // text would otherwise count as visited here.
    std::unordered_set<std::string> visited;
    EXPECT_EQ(expand_fun_alias_text(parse_annotation_type(c.text), MapNames(file), MapNames(store), visited), c.expected);
  }
}

TEST(Generics, ExpansionBudgetOfOneOutermostExpansion) {
  GenericExpansionStack stack;
  const std::vector<AnnotationType> args{AnnotationType::simple("x")};
  // The outermost push uses up one unit of the budget itself, which is why the count below starts
  // at 1.
  ASSERT_TRUE(generic_stack_push(stack, "Root", args));
  std::size_t accepted = 1;
  // Each accepted inner push is popped at once, so the stack never gets deeper than two. What
  // stops the later pushes is therefore the running total and not the depth. The five extra rounds
  // show that refusals go on once the limit is reached.
  for (std::size_t i = 0; i < MAX_ACCEPTED_EXPANSIONS + 5; ++i) {
    if (generic_stack_push(stack, "Inner", args)) {
      ++accepted;
      generic_stack_pop(stack);
    }
  }
  EXPECT_EQ(accepted, MAX_ACCEPTED_EXPANSIONS);
  // This removes the outermost entry and leaves the stack empty, which is what lets the next push
  // start afresh.
  generic_stack_pop(stack);
  // A new outermost expansion starts a new budget.
  EXPECT_TRUE(generic_stack_push(stack, "Root", args));
}

}  // namespace
}  // namespace orvane::engine::annotations
