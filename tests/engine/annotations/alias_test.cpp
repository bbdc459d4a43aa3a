// Built-in names, alias registration, event aliases and alias dependency order.
#include <gtest/gtest.h>

#include <utility>

#include "engine/annotations/alias_order.hpp"
#include "engine/annotations/alias_types.hpp"
#include "engine/annotations/annotation_summary.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::annotations {
namespace {

using core::TypeKind;
using core::ValueType;

// Builds a declaration from its annotation text. Only the parsed form goes into typ; the tests
// below hand register_alias_type the evaluated ValueType as a separate argument, so the text and
// that value must be kept in agreement by hand.
AliasDeclaration alias(std::string name, const char* type, bool opaque = false, bool ci = false) {
  AliasDeclaration a;
  a.name = std::move(name);
  a.typ = parse_annotation_type(type);
  a.opaque = opaque;
  a.case_insensitive = ci;
  return a;
}

ValueType lit(const char* s) { return ValueType::string_literal(s); }

TEST(AliasTypes, BuiltinNames) {
  // Several names share one type: unknown reads as any, integer as number and fun as function, so
  // the spelling cannot be recovered from the result.
  const std::pair<const char*, ValueType> builtins[] = {
      {"any", ValueType::any()},          {"unknown", ValueType::any()},      {"nil", ValueType::nil()},
      {"boolean", ValueType::boolean()},  {"bool", ValueType::boolean()},     {"number", ValueType::number()},
      {"integer", ValueType::number()},   {"string", ValueType::string()},    {"table", ValueType::table()},
      {"function", ValueType::function()}, {"fun", ValueType::function()},
  };
  for (const auto& [name, type] : builtins) EXPECT_EQ(builtin_type_by_name(name), type) << name;
  // Other names of the same lengths, and other cases.
  for (const char* name : {"Number", "userdata", "self", "fn", "", "nils", "tables", "strings", "functions", "Integer"})
    EXPECT_FALSE(builtin_type_by_name(name)) << name;
}

// Each call passes the declaration, its evaluated type, the type already registered under the name
// and the quoted values already registered, with nullopt where there is none. Every call
// overwrites r, so a group of checks belongs to the call just above it.
TEST(AliasTypes, Registration) {
  // A literal alias extends what is there, earlier members first.
  auto r = register_alias_type(alias("M", "\"b\""), lit("b"), lit("a"), std::nullopt);
  EXPECT_TRUE(r.extended);
  EXPECT_EQ(r.typ, ValueType::union_of({lit("a"), lit("b")}));
  r = register_alias_type(alias("M", "\"b\""), lit("b"), std::nullopt, std::nullopt);
  EXPECT_FALSE(r.extended);
  EXPECT_EQ(r.typ, lit("b"));

  // An existing opaque alias keeps its wrapper around the union.
  r = register_alias_type(alias("M", "\"b\""), lit("b"), ValueType::opaque_alias("M", lit("a")), std::nullopt);
  ASSERT_EQ(r.typ.kind(), TypeKind::OpaqueAlias);
  EXPECT_EQ(r.typ.text(), "M");
  EXPECT_EQ(r.typ.inner(), ValueType::union_of({lit("a"), lit("b")}));

  // Case-insensitive: by modifier, or by extending a case-insensitive type; not by a non-literal redeclaration.
  r = register_alias_type(alias("K", "\"x\"", false, true), lit("x"), std::nullopt, std::nullopt);
  EXPECT_EQ(r.typ.kind(), TypeKind::CaseInsensitive);
  ValueType ci = ValueType(lit("x")).make_case_insensitive();
  // This declaration has no case-insensitive modifier of its own; the property comes only from the
  // existing type that it extends.
  r = register_alias_type(alias("K", "\"y\""), lit("y"), ci, std::nullopt);
  EXPECT_TRUE(r.extended);
  EXPECT_EQ(r.typ.kind(), TypeKind::CaseInsensitive);
  r = register_alias_type(alias("K", "number"), ValueType::number(), ci, std::nullopt);
  EXPECT_EQ(r.typ, ValueType::number());

  // Opaque plain string with quoted values.
  r = register_alias_type(alias("Id", "\"a\" | \"b\"", true), ValueType::string(), std::nullopt, std::nullopt);
  ASSERT_EQ(r.typ.kind(), TypeKind::OpaqueAlias);
  EXPECT_EQ(r.typ.text(), "Id");
  EXPECT_EQ(r.typ.inner(), ValueType::string());
  // The evaluated type passed in is a plain string and carries no literals, so the values can only
  // come from the quoted members of the declaration's own type.
  EXPECT_EQ(r.values, (std::vector<std::string>{"a", "b"}));

  // Values extend existing ones without duplicates; an opaque alias never extends.
  r = register_alias_type(alias("S", "\"a\" | \"c\""), ValueType::string(), std::nullopt,
                          std::vector<std::string>{"a"});
  // "a" is registered already, so only "c" is appended.
  EXPECT_EQ(r.values, (std::vector<std::string>{"a", "c"}));
  r = register_alias_type(alias("S", "\"z\"", true), lit("z"), lit("a"), std::nullopt);
  EXPECT_FALSE(r.extended);
}

TEST(AliasTypes, TypeQueries) {
  // The search looks through the variadic, the parentheses and the union. It stops at an array,
  // whose elements may be nil while the array itself is not, and at "!", which rules nil out.
  EXPECT_TRUE(contains_nil(parse_annotation_type("...(string|nil)")));
  EXPECT_FALSE(contains_nil(parse_annotation_type("nil[]")));
  EXPECT_FALSE(contains_nil(parse_annotation_type("nil!")));
  EXPECT_TRUE(contains_backtick(parse_annotation_type("`T` | string")));
  EXPECT_FALSE(contains_backtick(parse_annotation_type("`T`[]")));
  EXPECT_TRUE(contains_backtick(parse_annotation_type("(`T`, number)")));
  // An empty union has no member that fails to be a tuple, so a bare check of all members would
  // wrongly accept it.
  EXPECT_FALSE(is_tuple_form(AnnotationType::union_of({})));
  EXPECT_TRUE(is_tuple_form(parse_annotation_type("(a, b) | (c, d)")));
  std::unordered_map<std::string, AnnotationType> names{{"T", parse_annotation_type("string")}};
  EXPECT_EQ(substitute_named_type(parse_annotation_type("T"), names).to_text(), "string");
  // A name is replaced where it is the whole type; inside an array it stays as written.
  EXPECT_EQ(substitute_named_type(parse_annotation_type("T[]"), names).to_text(), "T[]");

  std::unordered_set<std::string> collected;
  collect_names(parse_annotation_type("fun(a: Foo): Bar<Baz>"), collected);
  // The type argument Baz is collected along with Bar, but the parameter name a is not a type and
  // is left out.
  EXPECT_EQ(collected, (std::unordered_set<std::string>{"Foo", "Bar", "Baz"}));
}

TEST(AliasOrder, SummaryTypeNames) {
  // Each place that can mention a type gets a name of its own, so a place that the collector skips
  // shows up as one missing name.
  AnnotationSummary s;
  s.params.push_back({"a", std::nullopt, parse_annotation_type("Foo"), false});
  s.returns.push_back(parse_annotation_type("Bar<Baz>"));
  s.overloads.push_back({{{"b", std::nullopt, parse_annotation_type("Over"), true}}, {parse_annotation_type("OverRet")}});
  s.declared_type = parse_annotation_type("Declared[]");
  std::unordered_set<std::string> names;
  collect_type_names(s, names);
  EXPECT_EQ(names, (std::unordered_set<std::string>{"Foo", "Bar", "Baz", "Over", "OverRet", "Declared"}));
}

TEST(AliasOrder, EventAliases) {
  std::vector<AliasDeclaration> aliases{alias("F", "number")};
  std::vector<EventDeclaration> events(3);
  events[0].name = "E";
  events[1].name = "E";
  events[2].name = "F";
  // The repeated event E yields one string alias, and event F adds nothing because an alias F
  // exists: one alias and three events end as two aliases.
  merge_file_annotation_indexes(aliases, events);
  ASSERT_EQ(aliases.size(), 2u);
  EXPECT_EQ(aliases[0].name, "E");
  EXPECT_EQ(aliases[0].typ.to_text(), "string");
  EXPECT_EQ(aliases[1].name, "F");
  merge_file_annotation_indexes(aliases, {});
  EXPECT_EQ(aliases.size(), 2u);
}

TEST(AliasOrder, DependencyOrder) {
  using V = std::vector<std::size_t>;
  std::vector<AliasDeclaration> chain{alias("P", "Q | R"), alias("Q", "R"), alias("R", "string")};
  // The result holds indexes into the input, dependencies first: P needs Q and R, Q needs R, so R
  // (2) precedes Q (1) and P (0).
  EXPECT_EQ(index_generic_names(chain), (V{2, 1, 0}));
  std::vector<AliasDeclaration> cycle{alias("P", "Q"), alias("Q", "P")};
  // Starting at P leads to Q, whose reference back to P is already being followed and is not
  // entered again. Q is therefore placed first, and both appear once.
  EXPECT_EQ(index_generic_names(cycle), (V{1, 0}));
  std::vector<AliasDeclaration> dup{alias("P", "string"), alias("Q", "P"), alias("P", "number")};
  // Q depends on the name P, so both declarations of P, 0 and 2, must come before it.
  EXPECT_EQ(index_generic_names(dup), (V{0, 2, 1}));
  std::vector<AliasDeclaration> free{alias("A", "string"), alias("B", "number"), alias("C", "A")};
  EXPECT_EQ(index_generic_names(free), (V{0, 1, 2}));

  // A long chain of aliases is followed without exhausting the stack.
  std::vector<AliasDeclaration> deep;
  // Each alias names the next one, and the last names A20000, which is not declared. The walk from
  // A0 thus goes 20000 links deep before index 19999 can be placed first.
  for (int i = 0; i < 20000; ++i) deep.push_back(alias("A" + std::to_string(i), ("A" + std::to_string(i + 1)).c_str()));
  V order = index_generic_names(deep);
  ASSERT_EQ(order.size(), deep.size());
  EXPECT_EQ(order.front(), deep.size() - 1);
}

}  // namespace
}  // namespace orvane::engine::annotations
