// Functions built from declared signatures, and the signature helpers of the builds.
#include "engine/pre_globals/signature_functions.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/pre_globals/signature_helpers.hpp"
#include "records.hpp"
#include "store_pair.hpp"

namespace orvane::engine::pre_globals {
namespace {

using core::ValueType;
using model::PreResolvedGlobals;
using testing::run_on_both;
using testing::TestStoreBuilder;
using testing::type;

// Builds functions and overloads from declared signatures and checks what lands in the store:
// parameters, scope, return slots, generics and flags. Most tests fill a DeclaredSignature from
// named local lists, pass it to `build`, and follow the resulting function to its symbols and
// scope. Class names in the annotations are looked up in the store, so with_classes or a test's
// own builder must supply them first. The last tests cover the helpers around this: making a
// signature from a scanned global, building an overload, comparing argument names and substituting
// type variables.
ParamEntry param(std::string name, std::string_view text, bool optional = false) {
  return ParamEntry{std::move(name), type(text), optional, std::nullopt};
}

// The pointer refers to a function held by the store, so a Built must not outlive it. The tests
// finish with one result before they build the next. The index is kept because return slots are
// named after it.
struct Built {
  const model::Function* function = nullptr;
  FunctionIndex id;
};

Built build(PreResolvedGlobals& store, const DeclaredSignature& sig) {
  StoreBuildView view = StoreBuildView::of(store);
  const FunctionIndex id = function_from_signature(sig, view);
  return {&store.functions.get(id.position()), id};
}

// Reads the first version of the symbol; at() throws if there is none. An empty result means that
// the symbol has no resolved type.
std::optional<ValueType> symbol_type(const PreResolvedGlobals& store, SymbolIndex id) {
  return store.symbols.get(id.position()).versions.at(0).resolved;
}

TestStoreBuilder with_classes() {
  TestStoreBuilder b;
  b.class_table("Foo");
  model::TableInfo list;
  list.generic_params = {"T"};
  // The constraint is only a text here. It turns into the table of Foo when a function that uses T
  // is built.
  list.generic_constraints_raw = {std::string("Foo")};
  b.class_table("List", std::move(list));
  return b;
}

TEST(SignatureFunctions, ParametersSelfAndVarargs) {
  run_on_both(with_classes(), [](PreResolvedGlobals& store) {
    // The "..." entry stands in the middle on purpose, to show that the parameters after it are
    // still kept and stay aligned.
    const std::vector<ParamEntry> params = {param("a", "number"), param("...", "string"), param("b", "string", true)};
    DeclaredSignature sig;
    sig.params = params;
    Built f = build(store, sig);
    ASSERT_EQ(f.function->args.size(), 2u);
    EXPECT_TRUE(f.function->is_vararg);
    // The flags line up with `args`, not with the declared list: the entry for "..." is left out,
    // so b's flag is at index 1 and not 2.
    EXPECT_EQ(f.function->param_optional, (std::vector<bool>{false, true}));
    // An optional parameter admits nil in its type as well as carrying the flag.
    EXPECT_EQ(symbol_type(store, f.function->args[1]), ValueType::union_of({ValueType::string(), ValueType::nil()}));
    EXPECT_EQ(f.function->vararg_annotation, type("string"));

    DeclaredSignature method;
    method.is_method = true;
    method.owner_class = "List";
    const std::vector<std::string> owner_generics = {"T"};
    method.owner_generics = owner_generics;
    Built m = build(store, method);
    // No parameters were declared, so the single argument is the `self` that is_method adds.
    ASSERT_EQ(m.function->args.size(), 1u);
    EXPECT_EQ(store.symbols.get(m.function->args[0].position()).name, model::SymbolName::name("self"));
    // The owner is generic, so `self` gets no resolved type. The annotation `List<T>` carries the
    // information instead.
    EXPECT_FALSE(symbol_type(store, m.function->args[0]));
    EXPECT_EQ(m.function->param_annotations, std::vector<annotations::AnnotationType>{type("List<T>")});
    // The owner's generic takes the class's constraint.
    ASSERT_EQ(m.function->generics.size(), 1u);
    EXPECT_EQ(m.function->generics[0].constraint, ValueType::table(store.classes.at("Foo")));
  });
}

TEST(SignatureFunctions, TheScopeBindsEachNameToItsSymbol) {
  run_on_both(with_classes(), [](PreResolvedGlobals& store) {
    // A name given twice binds the later parameter; both symbols keep the name.
    const std::vector<ParamEntry> params = {param("a", "number"), param("a", "string"), param("b", "Foo")};
    const std::vector<annotations::AnnotationType> returns = {type("number")};
    DeclaredSignature sig;
    sig.is_method = true;
    sig.params = params;
    sig.returns = returns;
    Built f = build(store, sig);
    const std::vector<SymbolIndex>& args = f.function->args;
    // The arguments are self, a, a and b: a repeated name still takes its own position.
    ASSERT_EQ(args.size(), 4u);
    ASSERT_EQ(f.function->rets.size(), 1u);
    const model::Scope& scope = store.scopes.get(f.function->scope.position());
    // Five symbols exist, four arguments and one return slot, but the two named `a` share one
    // entry, which leaves four.
    EXPECT_EQ(scope.symbols.size(), 4u);
    const std::vector<std::pair<model::SymbolName, SymbolIndex>> bound = {
        {model::SymbolName::name("self"), args[0]},
        {model::SymbolName::name("a"), args[2]},
        {model::SymbolName::name("b"), args[3]},
        {model::SymbolName::function_ret(f.id, 0), f.function->rets[0]},
    };
    // Checks the link both ways: the scope finds the symbol by name, and the symbol records that
    // same name and scope.
    for (const auto& [name, id] : bound) {
      auto it = scope.symbols.find(name);
      ASSERT_NE(it, scope.symbols.end());
      EXPECT_EQ(it->second, id);
      EXPECT_EQ(store.symbols.get(id.position()).name, name);
      EXPECT_EQ(store.symbols.get(id.position()).scope, f.function->scope);
    }
    // The first `a` can no longer be reached by name, but it keeps its name and its own type, so
    // calls can still be matched by position.
    EXPECT_EQ(store.symbols.get(args[1].position()).name, model::SymbolName::name("a"));
    EXPECT_EQ(symbol_type(store, args[1]), ValueType::number());
  });
}

TEST(SignatureFunctions, ReturnShapes) {
  struct Case {
    std::vector<std::string> returns;
    bool returns_self;
    std::vector<ValueType> types;
  };
  const TestStoreBuilder builder = with_classes();
  PreResolvedGlobals store = builder.build_value();
  const ValueType foo = ValueType::table(store.classes.at("Foo"));
  // A lone `self` sets the flag and takes no slot; beside a plain return it becomes a slot typed
  // by the owner Foo. Unresolvable names and `built:` forms take no slot. Tuple alternatives are
  // joined by position: `integer` with `nil` gives number or nil, and string with string stays
  // string.
  const std::vector<Case> cases = {
      {{"self"}, true, {}},
      {{"self", "number"}, false, {foo, ValueType::number()}},
      {{"Missing", "number"}, false, {ValueType::number()}},
      {{"built:Widget"}, false, {}},
      {{"(integer, string) | (nil, string)"},
       false,
       {ValueType::union_of({ValueType::number(), ValueType::nil()}), ValueType::string()}},
  };
  for (const Case& c : cases) {
    std::vector<annotations::AnnotationType> returns;
    for (const std::string& r : c.returns) returns.push_back(type(r));
    // Each case gets two labels, even when fewer slots come out, so surplus labels must do no
    // harm.
    const std::vector<std::optional<std::string>> labels = {"first", "second"};
    DeclaredSignature sig;
    sig.is_method = true;
    sig.owner_class = "Foo";
    sig.returns = returns;
    sig.return_labels = labels;
    Built f = build(store, sig);
    EXPECT_EQ(f.function->returns_self, c.returns_self) << c.returns.front();
    EXPECT_EQ(f.function->return_annotations, c.types) << c.returns.front();
    ASSERT_EQ(f.function->rets.size(), c.types.size());
    for (std::size_t i = 0; i < c.types.size(); ++i) {
      const model::Symbol& slot = store.symbols.get(f.function->rets[i].position());
      // Slots are numbered among the returns that were kept: for {"Missing", "number"} the number
      // is slot 0. The function index is part of the name, which keeps slots of different
      // functions in this shared store apart.
      EXPECT_EQ(slot.name, model::SymbolName::function_ret(f.id, i));
      EXPECT_EQ(slot.versions.at(0).resolved, c.types[i]);
    }
  }
  // A missing first return shifts the types, not the labels.
  std::vector<annotations::AnnotationType> returns = {type("Missing"), type("number")};
  const std::vector<std::optional<std::string>> labels = {"first", "second"};
  DeclaredSignature sig;
  sig.returns = returns;
  sig.return_labels = labels;
  // Missing gives no slot and its label "first" goes with it, so the one remaining slot carries
  // "second".
  EXPECT_EQ(build(store, sig).function->return_labels, std::vector<std::optional<std::string>>{"second"});
  returns = {type("built:Widget")};
  // Clears the labels of the previous signature before the same object is used for a single
  // `built:` return.
  sig.return_labels = {};
  sig.returns = returns;
  Built built = build(store, sig);
  EXPECT_TRUE(built.function->returns_built);
  EXPECT_EQ(built.function->returns_built_parent, "Widget");
  EXPECT_EQ(build(store, DeclaredSignature{}).function->overloads.size(), 0u);
}

// A declared overload as a file's own would be: a typed "..." only marks it variadic (kept as a
// parameter it was one more required argument), and an optional parameter admits nil.
TEST(SignatureFunctions, DeclaredOverloadParameters) {
  run_on_both(with_classes(), [](PreResolvedGlobals& store) {
    // The overload writes its own `self`, while the signature below is a method too; the result
    // must hold `self` once, not twice.
    const std::vector<annotations::OverloadSig> overloads =
        annotations::parse_overload_signatures({"fun(self, name: string, n?: number, ...: string): Foo"});
    ASSERT_EQ(overloads.size(), 1u);
    const std::vector<ParamEntry> params = {param("object", "table"), param("name", "string")};
    DeclaredSignature sig;
    sig.is_method = true;
    sig.params = params;
    sig.overloads = overloads;
    Built f = build(store, sig);
    ASSERT_EQ(f.function->overloads.size(), 1u);
    const core::ResolvedOverload& o = f.function->overloads[0];
    std::vector<std::string> names;
    for (const core::ResolvedOverloadParam& p : o.params) names.emplace_back(p.name);
    // Three of the four written parameters remain. The typed "..." shows up only in is_vararg.
    EXPECT_EQ(names, (std::vector<std::string>{"self", "name", "n"}));
    EXPECT_TRUE(o.is_vararg);
    EXPECT_EQ(o.params[1].typ, ValueType::string());
    EXPECT_FALSE(o.params[1].optional);
    // `n?: number` is recorded in both ways, as number or nil and as optional; callers may look at
    // either.
    EXPECT_EQ(o.params[2].typ, ValueType::union_of({ValueType::number(), ValueType::nil()}));
    EXPECT_TRUE(o.params[2].optional);
    EXPECT_EQ(o.returns, std::vector<ValueType>{ValueType::table(store.classes.at("Foo"))});
  });
}

// The self and built forms among the returns: the first `self<...>` gives the type arguments
// (beside plain returns too), the first `built:Parent` the parent, and a name that only starts
// like `built` is a plain return, beside which `self` takes a slot typed by the owner class.
TEST(SignatureFunctions, SelfAndBuiltReturnFlags) {
  struct Case {
    std::vector<std::string> returns;
    bool returns_self;
    std::optional<std::vector<std::string>> self_type_args;
    bool returns_built;
    std::optional<std::string> built_parent;
    std::size_t slots;
  };
  // The last number is the count of return slots. `self<number>` beside `number` takes two, one
  // for the owner and one for the number, and still keeps its type arguments. In {"built:A",
  // "built", "self"} there is no plain return, so `self` stays a flag and takes none.
  const std::vector<Case> cases = {
      {{"self<number>"}, true, std::vector<std::string>{"number"}, false, std::nullopt, 0},
      {{"self", "self<string>", "self<number>"}, true, std::vector<std::string>{"string"}, false, std::nullopt, 0},
      {{"self<number>", "number"}, false, std::vector<std::string>{"number"}, false, std::nullopt, 2},
      {{"built"}, false, std::nullopt, true, std::nullopt, 0},
      {{"built", "built:A", "built:B"}, false, std::nullopt, true, "A", 0},
      {{"built:A", "built", "self"}, true, std::nullopt, true, "A", 0},
      {{"built:", "number"}, false, std::nullopt, true, "", 1},
      {{"builtin", "self"}, false, std::nullopt, false, std::nullopt, 1},
  };
  const TestStoreBuilder builder = with_classes();
  PreResolvedGlobals store = builder.build_value();
  for (const Case& c : cases) {
    std::vector<annotations::AnnotationType> returns;
    for (const std::string& r : c.returns) returns.push_back(type(r));
    DeclaredSignature sig;
    sig.is_method = true;
    sig.owner_class = "Foo";
    sig.returns = returns;
    const model::Function& f = *build(store, sig).function;
    // Several cases begin with the same text, such as `self<number>`, so the number of returns is
    // added to tell them apart in a failure message.
    const std::string label = c.returns.front() + " (" + std::to_string(c.returns.size()) + " returns)";
    EXPECT_EQ(f.returns_self, c.returns_self) << label;
    // Both sides must agree on having a value before the dereference below; ASSERT ends the test
    // otherwise.
    ASSERT_EQ(f.returns_self_type_args.has_value(), c.self_type_args.has_value()) << label;
    if (c.self_type_args) {
      std::vector<annotations::AnnotationType> args;
      for (const std::string& a : *c.self_type_args) args.push_back(type(a));
      EXPECT_EQ(*f.returns_self_type_args, args) << label;
    }
    EXPECT_EQ(f.returns_built, c.returns_built) << label;
    ASSERT_EQ(f.returns_built_parent.has_value(), c.built_parent.has_value()) << label;
    if (c.built_parent) EXPECT_EQ(*f.returns_built_parent, *c.built_parent) << label;
    // The annotation list and the slot list must have equal length, since they are read by the
    // same index.
    EXPECT_EQ(f.return_annotations.size(), c.slots) << label;
    EXPECT_EQ(f.rets.size(), c.slots) << label;
  }
}

TEST(SignatureFunctions, GenericDeclaredTwiceIsListedOnceWithItsOwnConstraint) {
  PreResolvedGlobals store = with_classes().build_value();
  // The function declares T with the constraint number, while its owner List constrains T to Foo.
  const std::vector<annotations::GenericDoc> generics = {{"T", std::string("number")}};
  const std::vector<std::string> owner = {"T"};
  DeclaredSignature sig;
  sig.generics = generics;
  sig.owner_class = "List";
  sig.owner_generics = owner;
  Built f = build(store, sig);
  // The two declarations of T fold into one entry, and the function's own constraint beats the
  // owner's.
  ASSERT_EQ(f.function->generics.size(), 1u);
  EXPECT_EQ(f.function->generics[0].constraint, ValueType::number());
  EXPECT_EQ(f.function->generic_constraints_raw[0].constraint, "number");
}

TEST(SignatureHelpers, TheSignatureOfAScannedGlobalBuildsItsFunction) {
  // The global is filled with one value for many parts of a signature, so that a part lost on the
  // way to the function fails its own check below.
  annotations::ExternalGlobal g = testing::global_of("Obj", annotations::global_kind::Method{{}, "run", true});
  g.params = {param("a", "number")};
  g.edit_rare().types = {testing::type("string")};
  g.edit_rare().return_labels = {"label"};
  g.edit_working().self_param = param("self", "Obj");
  g.edit_rare().doc = "Runs.";
  g.deprecated = true;
  g.edit_rare().type_narrows = std::make_pair(1u, 2u);
  g.all_returns_empty = true;
  g.inferred_guard = core::InferredGuard{{core::GuardFact{"a", {}, core::GuardCondition::truthy()}}, {}};
  // The `!` after the type is not part of it: the function gets the type number and the flag set
  // to true.
  g.edit_rare().builds_field = std::make_pair(2u, testing::type("number!"));
  const std::vector<std::string> owner_generics;
  const DeclaredSignature sig = declared_signature_of_global(g, true, "Obj", owner_generics, EMPTY_DEF_NODE);
  // The signature points at the parameter inside `g` and does not copy it, so `g` must stay alive
  // and unchanged until the function is built.
  EXPECT_EQ(sig.self_param, &*g.working().self_param);
  // The same global read as a plain function gives no `self`, even though the record holds one.
  EXPECT_EQ(declared_signature_of_global(g, false, std::nullopt, owner_generics, EMPTY_DEF_NODE).self_param, nullptr);
  TestStoreBuilder b;
  // Must be in the store before the build, as the annotation `Obj` of `self` is resolved by name.
  b.class_table("Obj");
  PreResolvedGlobals store = b.build_value();
  Built f = build(store, sig);
  EXPECT_EQ(f.function->args.size(), 2u);
  // Here `self` has a resolved type, because its declared annotation names a class without
  // generics.
  EXPECT_EQ(symbol_type(store, f.function->args[0]), ValueType::table(store.classes.at("Obj")));
  EXPECT_EQ(f.function->return_annotations, std::vector<ValueType>{ValueType::string()});
  EXPECT_EQ(f.function->return_labels, std::vector<std::optional<std::string>>{"label"});
  EXPECT_EQ(f.function->doc, "Runs.");
  EXPECT_TRUE(f.function->deprecated);
  // Comes from all_returns_empty on the global, not from the declared return type, which is still
  // string.
  EXPECT_TRUE(f.function->implicit_nil_return);
  EXPECT_EQ(f.function->type_narrows, (model::TypeNarrows{1, 2}));
  ASSERT_TRUE(f.function->inferred_guard);
  EXPECT_EQ(f.function->inferred_guard->when_true.size(), 1u);
  ASSERT_TRUE(f.function->builds_field);
  EXPECT_EQ(f.function->builds_field->param, 2u);
  EXPECT_EQ(f.function->builds_field->type, ValueType::number());
  EXPECT_TRUE(f.function->builds_field->flag);
}

TEST(SignatureHelpers, OverloadOfAMethod) {
  PreResolvedGlobals store = TestStoreBuilder().build_value();
  StoreBuildView view = StoreBuildView::of(store);
  const std::vector<ParamEntry> params = {param("a", "string", true), param("...", "any")};
  const std::vector<annotations::AnnotationType> returns = {type("Missing"), type("number")};
  // The third argument marks a method, which puts an untyped `self` in front of the declared
  // parameters.
  core::ResolvedOverload o = overload_from_signature(params, returns, true, view);
  // The two are `self` and `a`; "..." turns into is_vararg and takes no position.
  ASSERT_EQ(o.params.size(), 2u);
  EXPECT_EQ(o.params[0].name, "self");
  EXPECT_FALSE(o.params[0].typ);
  EXPECT_EQ(o.params[1].typ, ValueType::union_of({ValueType::string(), ValueType::nil()}));
  EXPECT_TRUE(o.params[1].optional);
  EXPECT_TRUE(o.is_vararg);
  // An unresolvable return is dropped here just as in a full function build, so number moves to
  // the front.
  EXPECT_EQ(o.returns, std::vector<ValueType>{ValueType::number()});
}

TEST(SignatureHelpers, ArgumentsMirrorParameters) {
  TestStoreBuilder b;
  // A function stores only symbol indices, so the names to compare have to be real symbols in the
  // store. The empty version leaves the type unresolved, as only names matter here.
  auto param_symbol = [&](std::string name) {
    model::Symbol s;
    s.name = model::SymbolName::name(std::move(name));
    s.versions.emplace_back();
    return b.symbol(std::move(s));
  };
  model::Function method;
  // A braced list is evaluated from left to right, so `self` is added before `x`.
  method.args = {param_symbol("self"), param_symbol("x")};
  model::Function plain;
  plain.args = {param_symbol("x"), param_symbol("y")};
  model::Function vararg;
  vararg.args = {param_symbol("x")};
  vararg.is_vararg = true;
  PreResolvedGlobals store = b.build_value();
  struct Case {
    const model::Function* function;
    std::vector<std::string> args;
    bool differ;
  };
  // Names are compared by position, with `self` treated like any other name. A trailing "..." is
  // needed exactly when the function is variadic: {"x", "..."} matches the variadic one, while
  // {"x"} alone differs from it.
  const std::vector<Case> cases = {
      {&method, {"self", "x"}, false}, {&plain, {"self", "x"}, true},  {&plain, {"x", "y"}, false},
      {&plain, {"x", "..."}, true},    {&vararg, {"x", "..."}, false}, {&vararg, {"x"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(args_differ_from_params(*c.function, store.symbols, c.args), c.differ);
}

TEST(SignatureHelpers, TypeVariablesSubstitute) {
  TestStoreBuilder b;
  const TableIndex t = b.table();
  // U and W are bound to the same table to show duplicates merging. V is known but has no type,
  // and X, used below, is not in the map at all.
  const TypeBindings bindings = {{"T", ValueType::string()}, {"U", ValueType::table(t)}, {"V", std::nullopt},
                                 {"W", ValueType::table(t)}};
  auto var = [](std::string n) { return ValueType::type_variable(std::move(n)); };
  // T becomes string, which leaves string beside string, and the union shrinks to a single type.
  EXPECT_EQ(substitute_type_variables(ValueType::union_of({var("T"), ValueType::string()}), bindings),
            ValueType::string());
  EXPECT_EQ(substitute_type_variables(ValueType::intersection({var("U"), var("W")}), bindings), ValueType::table(t));
  // A variable without a usable binding stays in place, whether it is bound to nothing, like V, or
  // missing, like X.
  EXPECT_EQ(substitute_type_variables(var("V"), bindings), var("V"));
  EXPECT_EQ(substitute_type_variables(var("X"), bindings), var("X"));
  // The inner intersection becomes string and the table, is merged into the outer one, and the
  // table already given by U is not repeated.
  EXPECT_EQ(substitute_type_variables(ValueType::intersection({var("U"), ValueType::intersection({var("T"), var("W")})}),
                                      bindings),
            ValueType::intersection({ValueType::table(t), ValueType::string()}));
}

}  // namespace
}  // namespace orvane::engine::pre_globals
