// Value kinds of expressions and table constructors, and the rules that erase and unify them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/annotations/expression_value_kinds.hpp"
#include "engine/annotations/scan_fixture.hpp"
#include "engine/annotations/table_shapes.hpp"
#include "engine/annotations/value_kind_text.hpp"

namespace orvane::engine::annotations {
namespace {

using testing::fields_text;
using testing::kind_text;
using testing::Scanned;

// The value of the file's last statement, `x = <value>`, in a file of the given declarations.
struct LastValue {
  // The line break keeps the declarations apart from the assignment, including when they are
  // empty. The assignment has to come last because value() looks only at the final statement.
  explicit LastValue(const std::string& declarations, const std::string& value)
      : scanned(declarations + "\nx = " + value) {}
  // For an assignment, call_arguments() gives the list on the right-hand side, so its first
  // expression is the value under test. There is no check for a missing list or value; each case
  // must supply an expression that parses.
  syntax::AstExpr value() const {
    const auto statements = scanned.lua.root().statements();
    return statements.back().node().call_arguments()->first_child_expression().value();
  }
  // Built from the scan state of this same file, so the declarations passed to the constructor are
  // what the readers under test can see.
  ValueKindContext context() const { return scanned.state.value_kind_context(); }
  Scanned scanned;
};

TEST(ExpressionValueKinds, BySyntaxAlone) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // No names are declared, so only the shape of the expression counts. `-0x10` keeps its literal
  // text, while `-n` is known only to be a number. `x or 5` takes the kind of its right side, but
  // `x or {}` does not, and a table in parentheses is unknown as well.
  const Case cases[] = {
      {"\"a\"", "S:\"a\""}, {"-0x10", "N:-0x10"}, {"nil", "nil"},       {"true", "B"},
      {"not x", "B"},       {"#t", "N"},          {"-n", "N"},         {"a .. b", "S"},
      {"a < b", "B"},       {"x or 5", "N"},      {"function() end", "F"}, {"f()", "?"},
      {"a.b", "?"},         {"...", "?"},         {"{}", "{}"},        {"({})", "?"},
      {"x or {}", "?"},     {"{ a = 1, b = { c = \"s\" } }", "{a=N:1, b={c=S:\"s\"}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LastValue v("", c.value);
    EXPECT_EQ(kind_text(value_kind_of_expression(v.value(), v.context())), c.expected);
  }
}

TEST(ExpressionValueKinds, WithLocalLiteralKinds) {
  struct Case {
    const char* value;
    const char* expected;
  };
  // Only `flag` has a recorded literal kind, so `other` stays unknown, as do `flag.x` and
  // `flag["x"]`. The kind also reaches values inside a constructor, where the two bracketed keys
  // `x` and `y` are both Boolean and add `[string]=B`. With only nil values no such entry is
  // added.
  const Case cases[] = {
      {"flag", "B"},
      {"other", "?"},
      {"flag.x", "?"},
      {"flag[\"x\"]", "?"},
      {"flag[1]", "B"},
      {"f().flag", "B"},
      {"{ a = flag, b = { c = 1 } }", "{a=B, b={c=N:1}}"},
      {"{ [\"x\"] = nil, [\"y\"] = nil }", "{x=nil, y=nil}"},
      {"{ [\"x\"] = flag, [\"y\"] = true }", "{x=B, y=B, [string]=B}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LastValue v("local flag = true", c.value);
    // The locals' kinds are handed over as a separate argument; the test above reads values
    // through a function that takes none.
    EXPECT_EQ(kind_text(value_kind_with_locals(v.value(), v.scanned.state.local_literal_kinds, v.context())),
              c.expected);
  }
}

TEST(TableShapes, SyntheticEntries) {
  // One table is read by three functions. Their expected texts differ only where a value is nil:
  // the file-level reader turns nil into unknown, also in nested tables, and the other two keep
  // it.
  struct Case {
    const char* table;
    const char* fields;       // table_constructor_fields
    const char* file_level;   // scan_table_constructor_fields
    const char* in_function;  // table_value_kind
  };
  // `[string]` sums up the values with literals erased: 1 and 2 give N, 1 and "x" give unknown,
  // and a nil among them is left out, so nil and "x" give S. `[any]=?` appears when positional or
  // numeric entries stand beside named ones; `{1, 2, 3}` alone and a key held in a variable add
  // nothing.
  const Case cases[] = {
      {"{}", "{}", "{}", "{}"},
      {"{1, 2, 3}", "{}", "{}", "{}"},
      {"{1, x = 2}", "{x=N:2, [any]=?}", "{x=N:2, [any]=?}", "{x=N:2, [any]=?}"},
      {"{[\"a\"] = 1, [\"b\"] = 2}", "{a=N:1, b=N:2, [string]=N}", "{a=N:1, b=N:2, [string]=N}",
       "{a=N:1, b=N:2, [string]=N}"},
      {"{[\"a\"] = 1, [\"b\"] = \"x\"}", "{a=N:1, b=S:\"x\", [string]=?}", "{a=N:1, b=S:\"x\", [string]=?}",
       "{a=N:1, b=S:\"x\", [string]=?}"},
      {"{[\"a\"] = nil, [\"b\"] = \"x\"}", "{a=nil, b=S:\"x\", [string]=S}", "{a=?, b=S:\"x\", [string]=S}",
       "{a=nil, b=S:\"x\", [string]=S}"},
      {"{[\"a\"] = nil}", "{a=nil}", "{a=?}", "{a=nil}"},
      {"{[\"x\"] = nil, [\"y\"] = nil}", "{x=nil, y=nil}", "{x=?, y=?}", "{x=nil, y=nil}"},
      {"{[1] = \"x\", a = 1}", "{a=N:1, [any]=?}", "{a=N:1, [any]=?}", "{a=N:1, [any]=?}"},
      {"{[k] = 1}", "{}", "{}", "{}"},
      {"{a = {b = nil}}", "{a={b=nil}}", "{a={b=?}}", "{a={b=nil}}"},
      {"{a = {x = 1, y = {z = true}}, [\"q\"] = {x = 2, y = {z = false}}}",
       "{a={x=N:1, y={z=B}}, q={x=N:2, y={z=B}}, [string]={x=N, y={z=B}}}",
       "{a={x=N:1, y={z=B}}, q={x=N:2, y={z=B}}, [string]={x=N, y={z=B}}}",
       "{a={x=N:1, y={z=B}}, q={x=N:2, y={z=B}}, [string]={x=N, y={z=B}}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    LastValue v("", c.table);
    const syntax::SyntaxNode table = v.value().node();
    EXPECT_EQ(fields_text(table_constructor_fields(table, v.context())), c.fields);
    // This reader takes the tree and a node index instead of a node, so both are taken from the
    // same table node.
    EXPECT_EQ(fields_text(scan_table_constructor_fields(table.tree(), table.index(), v.context())), c.file_level);
    // Resolving calls needs the file's local bindings on top of the general context, so the two
    // are bundled for table_value_kind.
    const CallValueContext calls{v.context().context, v.scanned.state.local_bindings};
    EXPECT_EQ(kind_text(table_value_kind(v.scanned.lua.root(), v.value(), v.context(), calls)),
              "{" + std::string(c.in_function).substr(1));
  }
}

TEST(TableShapes, FieldKindsFromCallsAndCallLocals) {
  // Each local is set from a call of a different shape: a plain function, a method on a plain
  // local, and a function on a local declared as a class.
  const std::string declarations =
      "local made = Make(\"a\")\nlocal frame = GetFrame()\nlocal viaLocal = frame:Get()\n"
      "---@class Core\nlocal Core = {}\nlocal viaAlias = Core.Make()\n";
  struct Case {
    const char* table;
    const char* expected;
  };
  // A local set from a call stands for that call, so `made` gives the callee Make with its string
  // argument. A type annotation above the field or a cast after the value makes the kind unknown
  // instead. `Core.Make` is kept as a callee because Core is a declared class, but a field of a
  // call result such as `made.x` is not followed.
  const Case cases[] = {
      {"{ f = made }", "{f=call(Make|a|a|)}"},
      {"{\n  ---@type Frame\n  f = made }", "{f=?}"},
      {"{ f = made --[[@as Frame]] }", "{f=?}"},
      {"{ f = viaLocal }", "{f=?}"},  // set from a call through a plain local
      {"{ f = viaAlias }", "{f=call(Core.Make|-||)}"},
      {"{ f = made.x }", "{f=?}"},
      {"{ f = CreateFrame(\"Frame\", nil, UIParent) }", "{f=call(CreateFrame|Frame||-,-,UIParent)}"},
      {"{ f = frame:Show() }", "{f=?}"},
      {"{ f = unknown }", "{f=?}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    LastValue v(declarations, c.table);
    EXPECT_EQ(fields_text(table_constructor_fields(v.value().node(), v.context())), c.expected);
  }
}

// Keeps the entries in the given order and does not merge repeated keys; the long-table test below
// depends on both.
FieldValueKind table(std::vector<std::pair<std::string, FieldValueKind>> entries) {
  value_kind::Table t;
  for (auto& [k, v] : entries) t.entries.push_back(TableFieldKind{k, v});
  return t;
}

TEST(ValueKindRules, EraseAndUnify) {
  const FieldValueKind a = value_kind::String{"\"a\""};
  const FieldValueKind b = value_kind::String{"\"b\""};
  // Different literals of the same type do not unify by themselves. Erasing them first leaves two
  // plain strings, which do.
  EXPECT_EQ(kind_text(FieldValueKind::unify(a, b)), "?");
  EXPECT_EQ(kind_text(FieldValueKind::unify(FieldValueKind::erase_literals(a), FieldValueKind::erase_literals(b))), "S");
  EXPECT_EQ(kind_text(FieldValueKind::unify(value_kind::String{}, value_kind::String{})), "S");
  const FieldValueKind ab = table({{"a", value_kind::Number{"1"}}, {"b", value_kind::Boolean{}}});
  const FieldValueKind ba = table({{"b", value_kind::Boolean{}}, {"a", value_kind::Number{"1"}}});
  // Entries are matched by key, not position, and the result follows the order of the first
  // argument.
  EXPECT_EQ(kind_text(FieldValueKind::unify(ab, ba)), "{a=N:1, b=B}");
  // Tables must have the same set of keys: one entry against two gives unknown, and so does one
  // entry each under different keys.
  EXPECT_EQ(kind_text(FieldValueKind::unify(table({{"a", value_kind::Nil{}}}), ab)), "?");
  EXPECT_EQ(kind_text(FieldValueKind::unify(table({{"a", value_kind::Nil{}}}), table({{"c", value_kind::Nil{}}}))), "?");
  // Erasing reaches into nested tables, as does the change from nil to unknown on the next line.
  EXPECT_EQ(kind_text(FieldValueKind::erase_literals(table({{"a", table({{"b", a}})}}))), "{a={b=S}}");
  EXPECT_EQ(kind_text(FieldValueKind::nil_to_unknown(table({{"a", table({{"b", value_kind::Nil{}}})}}))), "{a={b=?}}");
  value_kind::FunctionCall call;
  call.callee = {"f"};
  call.first_string_arg = "x";
  // A call's string argument identifies the call and is not a literal value, so erasing leaves it
  // in place.
  EXPECT_EQ(FieldValueKind::erase_literals(call), FieldValueKind(call));
}

// Long tables match keys through an index; the first unmatched entry of a key is the one taken.
TEST(ValueKindRules, UnifyLongTablesMatchesLikeShortOnes) {
  // The same checks run on a short and a long pair of tables, so both ways of matching have to
  // give the same result.
  for (int n : {5, 40}) {
    SCOPED_TRACE(n);
    std::vector<std::pair<std::string, FieldValueKind>> forward;
    std::vector<std::pair<std::string, FieldValueKind>> backward;
    // With n = 5 the keys are k0, k1, k2, k0, k1 and the values 0 to 4, so k0 and k1 are the
    // repeated ones.
    for (int i = 0; i < n; ++i) forward.emplace_back("k" + std::to_string(i % (n - 2)), value_kind::Number{std::to_string(i)});
    // Counts down from n - 1 to 0; the test happens before the decrement takes effect in the body.
    // With n = 5 the first k0 met holds 3 and the last holds 0.
    for (int i = n; i-- > 0;) backward.emplace_back("k" + std::to_string(i % (n - 2)), value_kind::Number{std::to_string(i)});
    const FieldValueKind u = FieldValueKind::unify(table(forward), table(backward));
    const auto* t = u.as<value_kind::Table>();
    // Unify may give Unknown instead of a table, in which case the pointer is null and the entries
    // below cannot be read.
    ASSERT_NE(t, nullptr);
    // k0 appears twice in each list (positions 0 and n-2): the first k0 of `a` meets the first
    // k0 of `b`, which holds n-2; different numbers make Unknown, equal ones stay.
    EXPECT_EQ(kind_text(t->entries[0].kind), "?");
    // Holds only if each match uses up its entry: the second k0 has to meet the second k0, not the
    // first one again.
    EXPECT_EQ(kind_text(FieldValueKind::unify(table(forward), table(forward))), kind_text(table(forward)));
    auto missing = backward;
    // The last entry is a k0, since it was added for i = 0. Renaming it keeps the sizes equal but
    // leaves one k0 in the first table without a partner, and that makes the whole result unknown.
    missing.back().first = "other";
    EXPECT_EQ(kind_text(FieldValueKind::unify(table(forward), table(missing))), "?");
  }
}

TEST(AnnotationTypeNameTests, MentionsAndBacktickNames) {
  EXPECT_TRUE(parse_annotation_type("Foo|Bar").mentions_name("Bar"));
  EXPECT_TRUE(parse_annotation_type("Foo&Bar").mentions_name("Foo"));
  // The search looks through unions, intersections and non-nil wrappers, but not into array
  // elements or type arguments.
  EXPECT_FALSE(parse_annotation_type("Foo[]").mentions_name("Foo"));
  EXPECT_FALSE(parse_annotation_type("table<Foo, Bar>").mentions_name("Foo"));
  EXPECT_TRUE(AnnotationType::non_nil(AnnotationType::simple("Foo")).mentions_name("Foo"));
  const std::vector<std::string> names{"T", "U"};
  EXPECT_EQ(AnnotationType::backtick(AnnotationType::simple("U")).is_one_of_names(names).value_or("-"), "U");
  // A name counts only inside backticks, so a plain `T` does not match although it is in the list.
  // Here `-` stands for no match.
  EXPECT_EQ(AnnotationType::simple("T").is_one_of_names(names).value_or("-"), "-");
  EXPECT_EQ(AnnotationType::backtick(AnnotationType::simple("V")).is_one_of_names(names).value_or("-"), "-");
  EXPECT_EQ(AnnotationType::union_of({AnnotationType::simple("x"), AnnotationType::backtick(AnnotationType::simple("T"))})
                .is_one_of_names(names)
                .value_or("-"),
            "T");
  // With an empty name list nothing can match, even where a backtick type is present.
  EXPECT_EQ(AnnotationType::non_nil(AnnotationType::backtick(AnnotationType::simple("T"))).is_one_of_names({}).value_or("-"),
            "-");
}

}  // namespace
}  // namespace orvane::engine::annotations
