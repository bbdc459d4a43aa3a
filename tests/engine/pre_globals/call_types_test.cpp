// Call return types during a build: plain and generic returns, bindings from argument paths,
// vararg generics, and the member fallbacks of call-valued members.
#include "engine/pre_globals/call_types.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "records.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::Expr;
using analysis::testing::TestStoreBuilder;
using testing::valued;
using Args = std::vector<std::optional<std::vector<std::string>>>;

// One parameter for declare_function. With no type given, the parameter's symbol still gets a
// version, but that version has no resolved type.
struct CallParam {
  std::string name;
  std::optional<ValueType> type;
};

// A global function `name` with typed parameters, declared returns and generics.
FunctionIndex declare_function(TestStoreBuilder& b, std::string name, std::vector<CallParam> params,
                               std::vector<ValueType> returns, std::vector<std::string> generics = {},
                               bool is_vararg = false) {
  // The function value is filled in completely before the builder takes it by move. Nothing here
  // fills param_annotations, so a caller that needs one adds it afterwards through the returned
  // id.
  model::Function f;
  f.scope = b.scope();
  // Each parameter becomes a symbol with a single version in the function's own scope. Pushing
  // them in list order keeps f.args in the order in which a call passes its arguments.
  for (CallParam& p : params) {
    model::Symbol symbol;
    symbol.name = model::SymbolName::name(p.name);
    symbol.scope = f.scope;
    model::SymbolVersion version;
    version.resolved = std::move(p.type);
    symbol.versions.push_back(std::move(version));
    f.args.push_back(b.symbol(std::move(symbol)));
  }
  f.return_annotations = std::move(returns);
  for (std::string& g : generics) f.generics.push_back({std::move(g), std::nullopt});
  f.is_vararg = is_vararg;
  // The id has to exist before the global is added, because the global's type is the function
  // value that carries this id.
  const FunctionIndex id = b.function(std::move(f));
  b.global(std::move(name), {ValueType::function(id)});
  return id;
}

// The store that calls are resolved against, with the ids of the tables in it. Expected types are
// built from these ids, so a result matches when it refers to the same table, not to one that
// looks alike.
struct CallWorld {
  StubStoreBuilder builder;
  TableIndex frame;
  TableIndex anonymous;
  TableIndex widget;
};

CallWorld call_world() {
  TestStoreBuilder b;
  const ValueType t = ValueType::type_variable("T");
  CallWorld w;
  w.frame = b.class_table("Frame");
  w.widget = b.class_table("Widget");
  w.anonymous = b.table();
  declare_function(b, "GetText", {}, {ValueType::string()});
  declare_function(b, "Untyped", {}, {});
  declare_function(b, "Identity", {{"value", t}}, {t}, {"T"});
  // The parameter is T|nil. Passing maybeFrame, which is Frame|nil, must bind T to Frame alone, so
  // the return type T comes out as Frame without nil.
  declare_function(b, "Maybe", {{"value", ValueType::union_of({t, ValueType::nil()})}}, {t}, {"T"});
  // T is used in the parameter and in the return but is missing from the generics list. It is
  // therefore no variable of this function, and a number argument must not turn the return into
  // number.
  declare_function(b, "Undeclared", {{"value", t}}, {t});
  const FunctionIndex captured = declare_function(b, "Captured", {{"value", t}}, {t}, {"T"});
  // Captured is Identity plus a backtick annotation around T. As declare_function leaves the
  // annotations empty, this one lands at index 0, beside the parameter "value". That one
  // difference must keep the argument's own type from binding T.
  b.function_at(captured).param_annotations.push_back(
      annotations::AnnotationType::backtick(testing::type("T")));
  // The three dots are part of the variable's name, so the return type and the generics list must
  // both spell it "...T" to match.
  const ValueType rest = ValueType::type_variable("...T");
  declare_function(b, "Mix", {}, {rest}, {"...T"}, /*is_vararg=*/true);
  b.global("count", {ValueType::number()});
  b.global("frame", {ValueType::table(w.frame)});
  b.global("maybeFrame", {ValueType::union_of({ValueType::table(w.frame), ValueType::nil()})});
  b.global("blob", {ValueType::table(w.anonymous)});
  b.global("mixed", {ValueType::union_of({ValueType::table(w.anonymous), ValueType::string()})});
  b.global("notAFunction", {ValueType::number()});
  model::TableInfo util;
  // Make holds the bare function type, which carries no function id. There is no declaration to
  // read a return type from, so calling Util.Make gives nothing.
  util.fields.insert_or_assign("Make", valued(b, Expr::Constant{ValueType::function()}));
  const TableIndex util_id = b.table(util);
  // The store is built after the last table is added. Util gets no b.global entry: its name is
  // known through global_tables alone, which gives the two-segment path Util.Make a table to go
  // through.
  w.builder.store = b.build_value();
  w.builder.global_tables.emplace("Util", util_id);
  return w;
}

// Wraps one name as a path of one segment. In Args an empty optional stands for an argument that
// has no path, which still takes up its position in the call.
std::vector<std::string> arg_path(std::string text) { return {std::move(text)}; }

TEST(CallReturnType, DeclaredReturnsAndGenericBindings) {
  CallWorld w = call_world();
  const ValueType frame = ValueType::table(w.frame);
  struct Case {
    const char* label;
    std::vector<std::string> called;
    Args args;
    std::optional<ValueType> expected;
  };
  // Rows differ in one condition at a time. For Mix the extras decide: count alone gives number,
  // count and frame give the intersection of number and Frame in that order, and count beside an
  // untyped extra gives no type at all instead of falling back to number.
  const std::vector<Case> cases = {
      {"no arguments, plain return", {"GetText"}, {}, ValueType::string()},
      {"arguments beside a plain return", {"GetText"}, {arg_path("count")}, ValueType::string()},
      {"no declared return", {"Untyped"}, {}, std::nullopt},
      {"T bound from a typed global", {"Identity"}, {arg_path("count")}, ValueType::number()},
      {"T left unbound by an absent argument", {"Identity"}, {std::nullopt}, std::nullopt},
      {"T left unbound without arguments", {"Identity"}, {}, std::nullopt},
      {"T bound from a class-typed global", {"Identity"}, {arg_path("frame")}, frame},
      {"a one-segment class name types its argument", {"Identity"}, {arg_path("Widget")}, ValueType::table(w.widget)},
      {"T|nil bound to the class, nil dropped", {"Maybe"}, {arg_path("maybeFrame")}, frame},
      {"an anonymous table binds nothing", {"Identity"}, {arg_path("blob")}, std::nullopt},
      {"a union holding an anonymous table binds nothing", {"Identity"}, {arg_path("mixed")}, std::nullopt},
      {"a type variable the function does not declare", {"Undeclared"}, {arg_path("count")}, std::nullopt},
      {"a captured parameter binds nothing", {"Captured"}, {arg_path("count")}, std::nullopt},
      {"vararg generic, one extra", {"Mix"}, {arg_path("count")}, ValueType::number()},
      {"vararg generic, two extras",
       {"Mix"},
       {arg_path("count"), arg_path("frame")},
       ValueType::intersection({ValueType::number(), frame})},
      {"vararg generic, an untyped extra", {"Mix"}, {arg_path("count"), std::nullopt}, std::nullopt},
      {"the called path names nothing", {"Nothing"}, {arg_path("count")}, std::nullopt},
      {"the called global is no function", {"notAFunction"}, {}, std::nullopt},
      {"the called member is no function literal", {"Util", "Make"}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call_return_type(w.builder, c.called, c.args), c.expected) << c.label;
  }
}

// Checks the order of the sources for a member's type: the call's return type, then the class
// named by the string argument, then the class named like the member, then nothing. Each later row
// takes away what decided an earlier one.
TEST(CallReturnType, CallValuedMemberFallsBackToNamedClasses) {
  CallWorld w = call_world();
  auto call = [](std::vector<std::string> callee, std::optional<std::string> name) {
    annotations::value_kind::FunctionCall c;
    c.callee = std::move(callee);
    c.first_string_arg = std::move(name);
    return c;
  };
  struct Case {
    const char* label;
    annotations::value_kind::FunctionCall call;
    std::string member;
    std::optional<ValueType> expected;
  };
  // In the first row Widget and Frame are both real classes, yet GetText's string wins. The
  // following rows call Untyped, which declares no return, so that the class names get their turn.
  const std::vector<Case> cases = {
      {"the call's return type first", call({"GetText"}, "Widget"), "Frame", ValueType::string()},
      {"the class the name argument names", call({"Untyped"}, "Widget"), "Frame", ValueType::table(w.widget)},
      {"an unknown name argument gives way to the member", call({"Untyped"}, "Nope"), "Frame",
       ValueType::table(w.frame)},
      {"the class named like the member", call({"Untyped"}, std::nullopt), "Widget", ValueType::table(w.widget)},
      {"nothing matches", call({"Untyped"}, std::nullopt), "other", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(call_value_type(w.builder, c.call, c.member), c.expected) << c.label;

  // A default-built builder holds no classes. Even with "Widget" as both argument and member the
  // result is empty, so a name by itself does not make a type.
  StubStoreBuilder without_classes;
  EXPECT_EQ(call_value_type(without_classes, call({"Untyped"}, "Widget"), "Widget"), std::nullopt);
}

}  // namespace
}  // namespace orvane::engine::pre_globals
