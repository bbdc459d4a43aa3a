// Types named by string arguments: name lists, literal types, literals followed through
// views and versions, and the order of the backtick argument's answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/analysis/resolve/short_types.hpp"

namespace orvane::engine::analysis::resolve_call {
namespace {

using testing::ContextBuilder;
using testing::TestStoreBuilder;

using testing::short_types::N;
using testing::short_types::S;
// Checks how a name held in a string becomes a type, from the bare text of a name list up to a
// call argument that has both an expression and a type. The tests share the Named fixture, built
// afresh in each, which supplies two known classes and one whose name was removed from the file's
// classes. Most rows are plain data run through one loop, so a failing row prints its own name or
// text. ANY is the expected answer where a name or a plain string leads to no type.
const ValueType ANY = ValueType::any();

// Class A is the file's own, class B only the store's; "Hidden" is a store class the
// file's layer removed.
struct Named {
  // Members are initialised in declaration order, so both indices are taken from the store builder
  // before b is made by store.build(). Declaring b above them would build the store before the two
  // classes were asked for.
  TableIndex b_table;
  TableIndex hidden_table;
  ContextBuilder b;
  TableIndex a_table;
  Named() : Named(TestStoreBuilder()) {}
  explicit Named(TestStoreBuilder store)
      : b_table(store.class_table("B")), hidden_table(store.class_table("Hidden")), b(store.build()) {
    a_table = b.table();
    // The table already exists in the file's context; only this insert ties the name "A" to it.
    b.ctx().classes.insert("A", a_table);
    // Taking the name out of the context's classes does not end its lookup: the name-list test
    // still expects "Hidden" to give hidden_table.
    b.ctx().classes.remove("Hidden");
  }
  ValueType a() const { return ValueType::table(a_table); }
  ValueType bt() const { return ValueType::table(b_table); }
  // An own string literal expression of that text.
  ExprId literal(std::string text) {
    // The text is recorded twice, in the constant's literal type and in string_values under the
    // expression id. The type has to be built first, because the next statement moves the text
    // away.
    const ExprId id = b.constant(ValueType::string_literal(text));
    b.ctx().string_values[id] = std::move(text);
    return id;
  }
};

TEST(TypeFromNameList, NamesAndCommaSeparatedLists) {
  Named n;
  struct Case {
    const char* text;
    ValueType expected;
  };
  // Only text with a comma is split. Its pieces are then trimmed and empty, unknown or "any"
  // pieces dropped, so " A ,, \tB ," leaves A and B, and "A, any" leaves plain A rather than an
  // intersection. When no piece is left, the answer is ANY. Member order follows the text, which
  // is why "B,A" has its own row.
  const std::vector<Case> cases = {
      {"A", n.a()},
      {"B", n.bt()},
      {"Hidden", ValueType::table(n.hidden_table)},
      {"number", N},
      {"Nope", ANY},
      {"", ANY},
      {" A", ANY},  // one name is not trimmed
      {"A,B", ValueType::intersection({n.a(), n.bt()})},
      {"B,A", ValueType::intersection({n.bt(), n.a()})},
      {" A ,, \tB ,", ValueType::intersection({n.a(), n.bt()})},
      {"A,Nope", n.a()},
      {"A, any", n.a()},
      {"Nope,nope", ANY},
      {",", ANY},
  };
  for (const Case& c : cases) EXPECT_EQ(type_from_name_list(n.b.ctx(), c.text), c.expected) << '"' << c.text << '"';
}

TEST(ClassOfStringLiteralType, LiteralsSpellOneNameAndUnionsMapMemberwise) {
  Named n;
  const ValueType lit_a = ValueType::string_literal("A");
  const ValueType lit_b = ValueType::string_literal("B");
  struct Case {
    const char* name;
    ValueType type;
    std::optional<ValueType> expected;
  };
  // A literal type has to spell exactly one name: "A,B" is not split here, unlike in a name list.
  // In a union a member that names nothing is kept as it is, so "A" or nil becomes class A or nil.
  // If no member names a type, the answer is nullopt, not the unchanged union, so a caller can
  // tell that nothing was mapped.
  const std::vector<Case> cases = {
      {"a class name", lit_a, n.a()},
      {"a builtin name", ValueType::string_literal("number"), N},
      {"an unknown name", ValueType::string_literal("Nope"), std::nullopt},
      {"two names joined by a comma", ValueType::string_literal("A,B"), std::nullopt},
      {"the plain string", S, std::nullopt},
      {"not a string", N, std::nullopt},
      {"a union of two names", ValueType::union_of({lit_a, lit_b}), ValueType::union_of({n.a(), n.bt()})},
      {"a union keeping its other members", ValueType::union_of({lit_a, ValueType::nil()}),
       ValueType::union_of({n.a(), ValueType::nil()})},
      {"a union naming nothing", ValueType::union_of({ValueType::string_literal("x"), ValueType::string_literal("y")}),
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(class_of_string_literal_type(n.b.ctx(), c.type), c.expected) << c.name;
}

TEST(ExprStringLiteral, FollowsViewsAndTheValueAVersionWasAssigned) {
  Named n;
  ContextBuilder& b = n.b;
  const ExprId text = n.literal("A");
  const SymbolIndex name = b.local("name", b.root(), text);
  const ExprId read = b.ref(name, 0);
  const SymbolIndex unset = b.local("unset", b.root());
  // This version has a value expression that is no literal, while the one of unset has no value at
  // all. The two take different ways to the same nullopt.
  const SymbolIndex computed = b.local("computed", b.root(), b.expr(Expr::Unknown{}));
  struct Case {
    const char* name;
    ExprId expr;
    std::optional<std::string> expected;
  };
  // The last three rows guard the index checks: version 3 of a symbol that was assigned once, an
  // id 10 past the end of the expressions, and a global id. Each has to answer nullopt instead of
  // reading out of range.
  const std::vector<Case> cases = {
      {"a read of a local assigned a literal", read, "A"},
      {"through a non-nil view", b.expr(Expr::NonNilView{read}), "A"},
      {"through truthy and same-as", b.expr(Expr::TruthyView{b.expr(Expr::SameAs{read})}), "A"},
      {"through a class narrowing", b.expr(Expr::ClassNarrow{read, read}), "A"},
      {"not through a falsy view", b.expr(Expr::FalsyView{read}), std::nullopt},
      {"the literal itself is left to the caller", text, std::nullopt},
      {"a version without a value", b.ref(unset, 0), std::nullopt},
      {"a value that is no literal", b.ref(computed, 0), std::nullopt},
      {"a version past the end", b.ref(name, 3), std::nullopt},
      {"an id past the file's expressions", ExprId(b.ctx().exprs.size() + 10), std::nullopt},
      {"an id past the store's expressions", ExprId::global(1000), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(expr_string_literal(b.ctx(), c.expr), c.expected) << c.name;
}

TEST(BacktickArgumentType, EachSourceOfANameInItsOrder) {
  Named n;
  ContextBuilder& b = n.b;
  auto& ctx = b.ctx();
  const ExprId names_a = n.literal("A");
  const ExprId names_both = n.literal("A, B");
  const ExprId names_nothing = n.literal("Nope");
  const SymbolIndex local = b.local("cls", b.root(), n.literal("B"));

  // function f(x) with `---@generic T: A` and `---@param x T`, passing x on.
  const SymbolIndex param = b.local("x", b.root());
  // The generic rows need both this mark and the listing in the args of outer, since the
  // constraint is found through the function that lists the symbol.
  ctx.param_symbols.insert(param);
  Function outer;
  outer.args = {param};
  // T is constrained to a class and K to number, so passing x on gives class A for T but leaves
  // the variable K unchanged.
  outer.generics = {{"T", n.a()}, {"K", N}};
  b.function(std::move(outer));
  const ExprId param_read = b.ref(param, 0);
  const ExprId other = b.constant(N);

  const ValueType lit_a = ValueType::string_literal("A");
  const ValueType lit_b = ValueType::string_literal("B");
  const ValueType tv = ValueType::type_variable("T");
  struct Case {
    const char* name;
    ExprId arg;
    ValueType arg_type;
    ValueType expected;
  };
  // The expression is asked before the argument's type: the local assigned "B" has the type
  // string, which alone would give ANY, yet the row expects class B. A single literal type naming
  // nothing gives ANY, whereas a union naming nothing keeps its type.
  const std::vector<Case> cases = {
      {"a literal naming a class", names_a, lit_a, n.a()},
      {"a literal naming two", names_both, ValueType::string_literal("A, B"), ValueType::intersection({n.a(), n.bt()})},
      {"a literal naming nothing", names_nothing, ValueType::string_literal("Nope"), ANY},
      {"a local assigned a literal", b.ref(local, 0), S, n.bt()},
      {"a generic parameter passes its constraint", param_read, tv, n.a()},
      {"a generic whose constraint is no class", param_read, ValueType::type_variable("K"),
       ValueType::type_variable("K")},
      {"a variable that is no parameter stays", other, tv, tv},
      {"a union of literal types", other, ValueType::union_of({lit_a, lit_b}), ValueType::union_of({n.a(), n.bt()})},
      {"a plain string", other, S, ANY},
      {"a literal type naming nothing", other, ValueType::string_literal("Nope"), ANY},
      {"a union naming nothing keeps its type", other,
       ValueType::union_of({ValueType::string_literal("x"), ValueType::nil()}),
       ValueType::union_of({ValueType::string_literal("x"), ValueType::nil()})},
      {"any other type", other, N, N},
  };
  for (const Case& c : cases) EXPECT_EQ(backtick_argument_type(ctx, c.arg, c.arg_type), c.expected) << c.name;
}

TEST(BacktickArgumentType, OnlyTheFirstFunctionListingTheParameterIsAsked) {
  Named n;
  ContextBuilder& b = n.b;
  const SymbolIndex param = b.local("x", b.root());
  b.ctx().param_symbols.insert(param);
  // This function lists x but has no generics, and it is registered before the one that constrains
  // T to A. The expected answer is the bare variable, so the search ends at the first function
  // listing x and does not go on to look for a constraint.
  Function first;
  first.args = {param};
  b.function(std::move(first));
  Function second;
  second.args = {param};
  second.generics = {{"T", n.a()}};
  b.function(std::move(second));
  const ValueType tv = ValueType::type_variable("T");
  EXPECT_EQ(backtick_argument_type(b.ctx(), b.ref(param, 0), tv), tv);
}

}  // namespace
}  // namespace orvane::engine::analysis::resolve_call
