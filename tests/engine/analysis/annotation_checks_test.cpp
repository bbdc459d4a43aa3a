// Annotation checks: names that name nothing, malformed secret/params/returns
// forms, alias arguments outside their constraints, and the narrow lowering.
#include <gtest/gtest.h>

#include "engine/analysis/annotation_checks.hpp"
#include "engine/analysis/support/context_builder.hpp"
#include "engine/analysis/support/printers.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "engine/diagnostic_codes/codes.hpp"

namespace orvane::engine::analysis {
namespace {

using annotations::AnnotationType;
using annotations::GenericDecl;
using core::ValueType;
using testing::ContextBuilder;
using testing::TestStoreBuilder;

// Holds just the parts of a diagnostic that differ between cases. Span and severity are the same
// throughout and are checked inside `check`.
struct Report {
  std::string code;
  std::string message;
  friend bool operator==(const Report&, const Report&) = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Report`; failures then print the code and message instead of raw bytes.
void PrintTo(const Report& r, std::ostream* os) { *os << r.code << ": " << r.message; }

// GoogleTest builds a new fixture for each test, so a test may change the context, as the alias
// test does when it clears the parameters of `Box`, without affecting the others.
class AnnotationChecks : public ::testing::Test {
 protected:
  // Known names are split on purpose: `Frame`, `Id` and `Box` live in the file's context, while
  // `StubClass`, `StubAlias` and the event live in the store, so both places are searched.
  AnnotationChecks() : b(store()) {
    b.ctx().classes.insert("Frame", b.table());
    b.ctx().aliases.insert("Id", ValueType::number());
    ParameterizedAlias box{{"T"}, AnnotationType::simple("T")};
    b.ctx().parameterized_aliases.emplace("Box", box);
    // Constraints sit in a map apart from the alias and pair with its parameters by position:
    // entry 0 belongs to `T`.
    b.ctx().alias_generic_constraints.emplace(
        "Box", AliasConstraints{AliasConstraint{"number", AnnotationType::simple("number")}});
  }
  static StoreRef store() {
    TestStoreBuilder sb;
    sb.class_table("StubClass");
    sb.alias("StubAlias", ValueType::string());
    // Indexing creates an empty entry, which is enough: `params<PLAYER_LOGIN>` needs the event's
    // name to be registered.
    sb.fields().event_types["PLAYER_LOGIN"];
    return sb.build();
  }
  std::vector<Report> check(std::string_view text, std::vector<GenericDecl> generics = {}) {
    std::vector<diagnostic_codes::Diagnostic> out;
    // The span 3 to 9 is arbitrary, but the loop below requires it on each diagnostic, so a check
    // that reports some other position fails here.
    report_annotation_problems(b.ctx(), annotations::parse_annotation_type(text), generics, 3, 9, out);
    std::vector<Report> reports;
    for (const diagnostic_codes::Diagnostic& d : out) {
      EXPECT_EQ(d.start, 3u);
      EXPECT_EQ(d.end, 9u);
      EXPECT_EQ(d.severity, diagnostic_codes::SEVERITY_WARNING);
      reports.push_back({std::string(d.code), d.message});
    }
    return reports;
  }
  ContextBuilder b;
};

Report undefined(std::string name) { return {"undefined-doc-name", "undefined type '" + name + "'"}; }
Report malformed(std::string message) { return {"malformed-annotation", std::move(message)}; }
// The order is argument, constraint, parameter: `mismatch("string", "number", "T")` reads as type
// `string` failing constraint `number` on generic `T`.
Report mismatch(std::string arg, std::string constraint, std::string param) {
  return {"generic-constraint-mismatch",
          "type `" + arg + "` does not satisfy constraint `" + constraint + "` on generic `" + param + "`"};
}

// One message serves both failures, a wrong count (`params<F, F>`) and an unknown name
// (`params<Nope>`).
const std::string PARAMS_MESSAGE =
    "params<...> projection expects exactly one type-argument that names a declared @generic or a registered event "
    "type";
const std::string RETURNS_MESSAGE =
    "returns<...> projection expects a declared @generic as first arg and an optional param name as second";

TEST_F(AnnotationChecks, NamesThatNameNothing) {
  // The constraint names a type that exists nowhere else. The row that uses `Undeclared` as a type
  // expects no report, so a generic's constraint text counts as a known name.
  const std::vector<GenericDecl> t_constrained = {{"T", "Undeclared"}};
  struct Case {
    const char* text;
    std::vector<GenericDecl> generics;
    std::vector<Report> reports;
  };
  // Reports keep the order of the text and are not merged: `Foo|Foo` gives two. `keyof` wants a
  // class, so `Id`, an alias of number that is fine elsewhere, gets its own message there.
  const std::vector<Case> cases = {
      {"Foo", {}, {undefined("Foo")}},
      {"Foo|Bar", {}, {undefined("Foo"), undefined("Bar")}},
      {"Foo|Foo", {}, {undefined("Foo"), undefined("Foo")}},
      {"Undeclared", t_constrained, {}},
      {"T", t_constrained, {}},
      {"Frame|Id|StubClass|StubAlias|integer|void|self", {}, {}},
      {"'quoted'|\"double\"|42|-1.5e3|0x1F", {}, {}},
      {"built:Frame", {}, {}},
      {"built:Nope", {}, {undefined("Nope")}},
      {"fun(a: Nope): Other", {}, {undefined("Nope"), undefined("Other")}},
      {"{ x: Nope, [string]: number }", {}, {undefined("Nope")}},
      {"Nope[]", {}, {undefined("Nope")}},
      {"keyof self", {}, {}},
      {"keyof Frame", {}, {}},
      {"keyof Id", {}, {{"undefined-doc-name", "undefined type 'Id' in `keyof`"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text, c.generics), c.reports) << c.text;
}

TEST_F(AnnotationChecks, VariadicAndIndexedForms) {
  // The generic is declared as `...T` but used as `T`, so the lookup has to match the name without
  // its dots.
  const std::vector<GenericDecl> variadic = {{"...T", std::nullopt}};
  const std::vector<GenericDecl> plain = {{"T", std::nullopt}};
  auto vararg = AnnotationType::var_args(AnnotationType::simple("T"));
  std::vector<diagnostic_codes::Diagnostic> out;
  report_annotation_problems(b.ctx(), vararg, variadic, 0, 1, out);
  report_annotation_problems(b.ctx(), vararg, plain, 0, 1, out);
  // Both calls share one list, so this single check covers the variadic and the plain declaration.
  EXPECT_TRUE(out.empty());
  report_annotation_problems(b.ctx(), vararg, {}, 0, 1, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, "undefined type 'T'");
}

TEST_F(AnnotationChecks, SecretParamsAndReturnsForms) {
  const std::vector<GenericDecl> f = {{"F", std::nullopt}};
  struct Case {
    const char* text;
    std::vector<Report> reports;
  };
  // The second argument of `returns` is a parameter name, not a type, so `name` is not reported as
  // undefined, while `string[]` is no name and is malformed. A bad projection gives one report:
  // `params<Nope>` does not add an undefined type.
  const std::vector<Case> cases = {
      {"secret<number>", {}},
      {"secret<Nope>", {undefined("Nope")}},
      {"secret<number, string>", {malformed("secret<...> expects exactly one type argument")}},
      {"params<F>", {}},
      {"params<PLAYER_LOGIN>", {}},
      {"params<F, F>", {malformed(PARAMS_MESSAGE)}},
      {"params<Nope>", {malformed(PARAMS_MESSAGE)}},
      {"returns<F>", {}},
      {"returns<F, name>", {}},
      {"returns<Nope>", {malformed(RETURNS_MESSAGE)}},
      {"returns<F, string[]>", {malformed(RETURNS_MESSAGE)}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text, f), c.reports) << c.text;
  // Without arguments both projections fail; secret reports the arity once.
  for (const char* name : {"params", "returns", "secret"}) {
    std::vector<diagnostic_codes::Diagnostic> out;
    report_annotation_problems(b.ctx(), AnnotationType::parameterized(name, {}), f, 0, 0, out);
    // The diagnostics list is made anew in each round, so the count belongs to one form alone.
    EXPECT_EQ(out.size(), 1u) << name;
  }
}

TEST_F(AnnotationChecks, AliasArgumentsAgainstTheirConstraints) {
  const std::vector<GenericDecl> u = {{"U", std::nullopt}};
  struct Case {
    const char* text;
    std::vector<Report> reports;
  };
  // A nil member is left out of the comparison, so `number|nil` passes although `nil` alone fails.
  // An undefined argument is reported once and not also as a mismatch. A bare generic passes, and
  // an extra argument gives no report here.
  const std::vector<Case> cases = {
      {"Box<integer>", {}},
      {"Box<string>", {mismatch("string", "number", "T")}},
      {"Box<nil>", {mismatch("nil", "number", "T")}},
      {"Box<number|nil>", {}},
      {"Box<Nope>", {undefined("Nope")}},
      {"Box<U>", {}},
      {"Box<number, string>", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.text, u), c.reports) << c.text;
  // A union made only of nils never satisfies a constraint.
  std::vector<diagnostic_codes::Diagnostic> out;
  const AnnotationType nils = AnnotationType::parameterized(
      "Box", {AnnotationType::union_of({AnnotationType::simple("nil"), AnnotationType::simple("nil")})});
  report_annotation_problems(b.ctx(), nils, {}, 0, 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].code, "generic-constraint-mismatch");
  // A parameter name list shorter than the constraints reads "?".
  b.ctx().parameterized_aliases["Box"].params.clear();
  // Clearing the names leaves the constraint in its own map, so the check still runs and just has
  // no name to print.
  EXPECT_EQ(check("Box<string>"), std::vector<Report>{mismatch("string", "number", "?")});
}

TEST_F(AnnotationChecks, ConstraintTypes) {
  const std::vector<GenericDecl> t = {{"T", std::nullopt}};
  struct Case {
    const char* text;
    std::optional<ValueType> type;
  };
  // No value means the form does not lower to a constraint. One unknown member empties a whole
  // union, so `number|Nope` gives nothing rather than number. Number literals keep their spelling:
  // `0x10` is not turned into 16. Arrays and parameterized aliases are outside this narrow
  // lowering.
  const std::vector<Case> cases = {
      {"T", std::nullopt},
      {"unknown", ValueType::any()},
      {"bool", ValueType::boolean()},
      {"false", ValueType::boolean_literal(false)},
      {"'on'", ValueType::string_literal("on")},
      {"0x10", ValueType::number_literal("0x10")},
      {"Frame", ValueType::table(TableIndex(0))},
      {"Id", ValueType::number()},
      {"void", std::nullopt},
      {"number|string", ValueType::union_of({ValueType::number(), ValueType::string()})},
      {"number|Nope", std::nullopt},
      {"secret<string>", ValueType::string().make_secret()},
      {"Box<number>", std::nullopt},
      {"number[]", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(constraint_type_of_annotation(b.ctx(), annotations::parse_annotation_type(c.text), t), c.type)
        << c.text;
  }
}

}  // namespace
}  // namespace orvane::engine::analysis
