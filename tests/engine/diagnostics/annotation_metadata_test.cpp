// The annotation metadata rule: repeated @constructor, @alias and @field declarations, and
// each function's doc block against its signature and returns.
#include <gtest/gtest.h>

#include "engine/diagnostics/annotation_metadata.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "diagnostic_harness.hpp"

namespace orvane::engine::diagnostics {
namespace {

using testing::AnalysedFixture;
using testing::analyse_fixture;
using testing::Expected;

// Runs the annotation metadata rule alone over small Lua sources and compares what it reports.
// Most tests are tables: analyse_fixture turns a source into an analysed file with its syntax
// tree, run_metadata gives both to the rule with a fresh output vector, and expect_diagnostics
// matches the result by code, message and the source text it points at. Some tests step outside
// that pattern, by changing the analysed file between two runs, by supplying a prepared store with
// file flavors, or by filtering the output down to the codes in question.
std::vector<Diagnostic> run_metadata(const AnalysedFixture& a) {
  std::vector<Diagnostic> out;
  rule_annotation_metadata().check_file(a.file, *a.tree, out);
  return out;
}

// One row of a table test. The name only labels failures; an empty expected list means that the
// rule must stay silent.
struct MetadataCase {
  std::string name;
  std::string source;
  std::vector<Expected> expected;
};

TEST(AnnotationMetadata, RepeatedDeclarations) {
  const std::string_view field = codes::DUPLICATE_DOC_FIELD.code;
  const std::string_view alias = codes::DUPLICATE_DOC_ALIAS.code;
  const std::string_view constructor = codes::DUPLICATE_CONSTRUCTOR.code;
  // Repeats are counted per class name, so a second block for Foo continues the first, while Bar
  // starts afresh. The current class lasts across blank lines but ends at code, after which a
  // @field belongs to nothing. A line that declares nothing leaves the context alone: "---@class
  // Bar" with two spaces is such a line, so the @constructor after it still counts against Foo.
  // Aliases need no class and are counted across the whole file.
  const std::vector<MetadataCase> cases = {
      {"field twice", "---@class Foo\n---@field a number\n---@field a string\nlocal Foo = {}\n",
       {{field, "duplicate @field 'a'", "---@field a string"}}},
      {"one space after the dashes", "--- @class Foo\n--- @field a number\n--- @field a string\nlocal Foo = {}\n",
       {{field, "duplicate @field 'a'", "--- @field a string"}}},
      {"two spaces make no annotation", "---@class Foo\n---  @field a number\n---  @field a string\nlocal Foo = {}\n",
       {}},
      {"optional mark names the same field", "---@class Foo\n---@field a? number\n---@field a number\nlocal Foo = {}\n",
       {{field, "duplicate @field 'a'", "---@field a number"}}},
      {"visibility is skipped", "---@class Foo\n---@field private a number\n---@field a string\nlocal Foo = {}\n",
       {{field, "duplicate @field 'a'", "---@field a string"}}},
      {"bracketed keys and type words are ignored",
       "---@class Foo\n---@field [\"a\"] number\n---@field [\"a\"] number\n---@field fun(x) number\n"
       "---@field fun(x) number\nlocal Foo = {}\n",
       {}},
      {"no class context after code",
       "---@class Foo\n---@field a number\nlocal Foo = {}\n---@field a string\nlocal x = 1\n", {}},
      {"blank lines keep the context", "---@class Foo\n---@field a number\n\n---@field a string\nlocal Foo = {}\n",
       {{field, "duplicate @field 'a'", "---@field a string"}}},
      {"partial block of the same class",
       "---@class Foo\n---@field a number\nlocal Foo = {}\n---@class (partial) Foo\n---@field a string\nlocal F2 = {}\n",
       {{field, "duplicate @field 'a'", "---@field a string"}}},
      {"different classes",
       "---@class Foo\n---@field a number\nlocal Foo = {}\n---@class Bar\n---@field a string\nlocal Bar = {}\n", {}},
      {"enum fields are found only in class blocks", "---@enum Kind\n---@field a number\n---@field a number\nlocal Kind = {}\n",
       {}},
      {"empty constructor line is not counted",
       "---@class Foo\n---@constructor\n---@constructor new\nlocal Foo = {}\n", {}},
      {"constructor in two blocks",
       "---@class Foo\n---@constructor new\nlocal Foo = {}\n---@class Foo\n---@constructor create\nlocal F2 = {}\n",
       {{constructor, "duplicate @constructor on class 'Foo'", "---@constructor create"}}},
      {"constructor without a class", "---@constructor new\n---@constructor new\nlocal x = 1\n", {}},
      {"alias with a modifier", "---@alias (opaque) Id number\n---@alias Id string\n",
       {{alias, "duplicate @alias 'Id'", "---@alias Id string"}}},
      {"aliases across the file", "---@class Foo\n---@alias Id number\nlocal Foo = {}\n---@alias Id<T> string\n",
       {{alias, "duplicate @alias 'Id'", "---@alias Id<T> string"}}},
      {"two spaces before a class name declare nothing",
       "---@class Foo\n---@constructor new\n---@class  Bar\n---@constructor make\nlocal Foo = {}\n",
       {{constructor, "duplicate @constructor on class 'Foo'", "---@constructor make"}}},
      {"white space after a modifier is skipped",
       "---@class (partial)  Foo\n---@field a number\n---@field a string\nlocal Foo = {}\n",
       {{field, "duplicate @field 'a'", "---@field a string"}}},
  };
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = analyse_fixture(c.source);
    const std::vector<Diagnostic> found = run_metadata(a);
    testing::expect_diagnostics(a, found, c.expected);
    // These repeats are plain warnings, with no related note leading back to the first
    // declaration.
    for (const Diagnostic& d : found) {
      EXPECT_EQ(d.severity, SEVERITY_WARNING);
      EXPECT_TRUE(d.related.empty());
    }
  }
}

TEST(AnnotationMetadata, AThirdFieldReportsTheSecondLineAgain) {
  const AnalysedFixture a =
      analyse_fixture("---@class Foo\n---@field a number\n---@field a string\n---@field a boolean\nlocal Foo = {}\n");
  const std::vector<Diagnostic> found = run_metadata(a);
  // Three declarations of one field give two reports, one for each after the first.
  ASSERT_EQ(found.size(), 2u);
  // Whole diagnostics are compared, so the two agree in code, message and range alike.
  EXPECT_EQ(found[0], found[1]);
  // Both point at the "a string" line, so the number of reports, not their positions, tells how
  // often the field was repeated.
  EXPECT_EQ(found[0].start, a.at("---@field a string"));
}

TEST(AnnotationMetadata, CallsOfDeprecatedFunctions) {
  const std::string_view code = codes::DEPRECATED.code;
  // The message spells the callee as the call does, with a colon or a dot, even though both name
  // the same function. The trailing 1 picks the second occurrence of the text, counting from 0:
  // "old()" first appears inside the declaration, and the report belongs to the call below it. A
  // callee that cannot be resolved gives no report.
  const std::vector<MetadataCase> cases = {
      {"short form", "---@deprecated\nlocal function old() end\nold()\n", {{code, "'old' is deprecated", "old()", 1}}},
      {"long form", "---@deprecated use new()\nlocal function old() end\nold()\n",
       {{code, "'old' is deprecated: use new()", "old()", 1}}},
      {"a method is named by its table",
       "---@class Obj\nlocal Obj = {}\n---@deprecated\nfunction Obj:m() end\nObj:m()\nObj.m(Obj)\n",
       {{code, "'Obj:m' is deprecated", "Obj:m()", 1}, {code, "'Obj.m' is deprecated", "Obj.m(Obj)"}}},
      {"not deprecated", "local function fresh() end\nfresh()\n", {}},
      {"unknown callee", "unknown_global()\n", {}},
  };
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = analyse_fixture(c.source);
    testing::expect_diagnostics(a, run_metadata(a), c.expected);
  }
}

TEST(AnnotationMetadata, ADeprecatedCallPointsAtTheDeclaration) {
  const AnalysedFixture a = analyse_fixture("---@deprecated\nlocal function old() end\nold()\n");
  const std::vector<Diagnostic> found = run_metadata(a);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_EQ(found[0].related.size(), 1u);
  EXPECT_EQ(found[0].related[0].message, "Deprecated declaration here");
  EXPECT_EQ(found[0].related[0].start, a.at("local function old"));
  // The 3 is the length of "end", so the note covers the function from "local" through its last
  // keyword, without the annotation line above it.
  EXPECT_EQ(found[0].related[0].end, a.at("end") + 3);
}

// A classic file keeps the game-API stub deprecations it still has to itself; a function a
// workspace layer appended to the same store table is no stub and stays reported.
TEST(AnnotationMetadata, DeprecatedStubsAreExemptForClassicFilesOnly) {
  analysis::testing::TestStoreBuilder store;
  analysis::Function deprecated;
  deprecated.deprecated = true;
  // The order of these two calls matters, because the boundary set below divides functions by
  // their index: the stub has to be added first.
  const analysis::FunctionIndex stub = store.function(deprecated);
  const analysis::FunctionIndex workspace = store.function(deprecated);
  // The boundary is exclusive. With 1, just the first function counts as a stub, and the second is
  // a workspace function although it sits in the same table and carries the same deprecated mark.
  store.fields().stub_functions_end = 1;
  store.global("OldStub", {core::ValueType::function(stub)});
  store.global("OldWorkspace", {core::ValueType::function(workspace)});
  const std::string source = "OldStub()\nOldWorkspace()\n";
  struct Case {
    const char* what;
    core::FlavorSet flavors;
    std::vector<std::string> names;
  };
  // The source and the store contents stay the same and only the file's flavors vary. A file
  // without any flavors is treated like a retail file: the exemption needs the classic set, not
  // merely the absence of retail.
  const Case cases[] = {
      {"classic file", core::FlavorSet::classic(), {"'OldWorkspace' is deprecated"}},
      {"retail file", core::FlavorSet::retail(), {"'OldStub' is deprecated", "'OldWorkspace' is deprecated"}},
      {"no flavors", core::FlavorSet(), {"'OldStub' is deprecated", "'OldWorkspace' is deprecated"}},
  };
  for (const Case& c : cases) {
    testing::HarnessOptions options;
    options.store = store.build();
    // The flavors are an input of the analysis, so they must be set before the fixture is
    // analysed.
    options.analysis.file_flavors = c.flavors;
    const AnalysedFixture a = analyse_fixture(source, options);
    std::vector<std::string> messages;
    for (const Diagnostic& d : run_metadata(a)) messages.push_back(d.message);
    // Comparing whole lists also catches an extra report and checks the order, which follows the
    // calls in the source.
    EXPECT_EQ(messages, c.names) << c.what;
  }
}

TEST(AnnotationMetadata, ParamDocsAgainstTheSignature) {
  const std::string_view duplicate = codes::DUPLICATE_DOC_PARAM.code;
  const std::string_view undefined = codes::UNDEFINED_DOC_PARAM.code;
  // A duplicate is placed at the first @param line in which its name is found, not at the repeat.
  // In the "v" row that is the line for "value", because it begins with the same letter. "self"
  // passes for any function, but "..." passes only if the signature has a vararg. In the last row
  // the same doc line fits f(a, b) and not g(a), so the 1 picks its second occurrence.
  const std::vector<MetadataCase> cases = {
      {"param twice", "---@param a number\n---@param a string\nlocal function f(a) end\n",
       {{duplicate, "duplicate @param 'a'", "---@param a number"}}},
      {"unknown name", "---@param b number\nlocal function f(a) end\n",
       {{undefined, "@param 'b' does not match any parameter in the function signature", "---@param b number"}}},
      {"self is accepted", "---@param self table\nlocal function f(a) end\n", {}},
      {"vararg accepted on a vararg function", "---@param ... number\nlocal function f(...) end\n", {}},
      {"vararg refused elsewhere", "---@param ... number\nlocal function f(a) end\n",
       {{undefined, "@param '...' does not match any parameter in the function signature", "---@param ... number"}}},
      {"the first line holding the name", "---@param value number\n---@param v string\n---@param v string\n"
                                          "local function f(value, v) end\n",
       {{duplicate, "duplicate @param 'v'", "---@param value number"}}},
      {"matching names", "---@param a number\n---@param b string\nlocal function f(a, b) end\n", {}},
      {"each definition against its own function",
       "---@param b number\nlocal function f(a, b) end\n---@param b number\nlocal function g(a) end\n",
       {{undefined, "@param 'b' does not match any parameter in the function signature", "---@param b number", 1}}},
  };
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = analyse_fixture(c.source);
    testing::expect_diagnostics(a, run_metadata(a), c.expected);
  }
}

TEST(AnnotationMetadata, ParamDocsOfALongSignature) {
  // Twenty parameters, each documented, then one of the last ones again and a name the
  // signature lacks: the name tests hold past the first few names as well.
  std::string source;
  std::string params;
  // Builds the doc lines for a1 to a20 together with the matching list "a1, a2, ..., a20"; only
  // the first name goes without a leading comma.
  for (int i = 1; i <= 20; ++i) {
    source += "---@param a" + std::to_string(i) + " number\n";
    params += (i > 1 ? ", a" : "a") + std::to_string(i);
  }
  // Adds a repeat from late in the list, a name that the signature lacks and a repeat from early
  // in the list. The duplicates are expected at their original "number" lines, which the "string"
  // type of the repeats keeps apart.
  source += "---@param a18 string\n---@param zz number\n---@param a2 string\nlocal function f(" + params + ") end\n";
  const AnalysedFixture a = analyse_fixture(source);
  testing::expect_diagnostics(
      a, run_metadata(a),
      {{codes::DUPLICATE_DOC_PARAM.code, "duplicate @param 'a18'", "---@param a18 number"},
       {codes::UNDEFINED_DOC_PARAM.code, "@param 'zz' does not match any parameter in the function signature",
        "---@param zz number"},
       {codes::DUPLICATE_DOC_PARAM.code, "duplicate @param 'a2'", "---@param a2 number"}});
}

TEST(AnnotationMetadata, AConstructorWithReturnAnnotations) {
  // The fixture is not const because the test edits the analysed file between the two runs.
  AnalysedFixture a = analyse_fixture("---@return number\nlocal function make() end\n");
  // Without the constructor mark the return annotation is fine, so the report after the edit can
  // come only from the mark.
  ASSERT_TRUE(run_metadata(a).empty());
  // Sets the mark directly on every function of the file, so the source needs neither a class nor
  // a @constructor line. The rule reads it when it runs, so the fixture need not be analysed
  // again.
  for (std::size_t i = 0; i < a.file.functions.size(); ++i) a.file.functions[i].constructor = true;
  // The report covers the function definition rather than the @return line that caused it.
  testing::expect_diagnostics(a, run_metadata(a),
                              {{codes::CONSTRUCTOR_RETURN.code,
                                "@constructor method should not have return annotations (only @return self is allowed)",
                                "local function make() end"}});
}

TEST(AnnotationMetadata, MethodsThatNameTheirClassInsteadOfSelf) {
  const std::string_view builder = codes::BUILDS_FIELD_NOT_SELF.code;
  const std::string_view named = codes::RETURN_SELF_CLASS_NAME.code;
  // Declares the class that the methods below belong to; rows that start with it have a receiver
  // whose class is Foo.
  const std::string foo = "---@class Foo\nlocal Foo = {}\n";
  const std::string builder_message =
      "@builds-field method returns 'Foo' instead of 'self'; builder pattern will not track accumulated fields";
  const std::string named_message =
      "Method returns 'Foo' instead of 'self'; use '@return self' for methods that return the receiver";
  const std::string get_self = "function Foo:get() return self end";
  // Two paths lead to a report. A method with @builds-field is reported for its "@return Foo"
  // alone, even with an empty body. Any other method must also return self as its first value, so
  // "return self, 1" counts and "return other" does not. A return inside a nested function belongs
  // to that function and is ignored. Rows that annotate "self" or another class, or that use a
  // plain function with a parameter called self, stay silent.
  const std::vector<MetadataCase> cases = {
      {"builder without any return", foo + "---@builds-field 1 string\n---@return Foo\nfunction Foo:add(k) end\n",
       {{builder, builder_message, "function Foo:add(k) end"}}},
      {"returns self", foo + "---@return Foo\n" + get_self + "\n", {{named, named_message, get_self}}},
      {"returns self and more", foo + "---@return Foo\nfunction Foo:get() return self, 1 end\n",
       {{named, named_message, "function Foo:get() return self, 1 end"}}},
      {"returns another value", foo + "---@return Foo\nfunction Foo:get(other) return other end\n", {}},
      {"self returned by a nested function",
       foo + "---@return Foo\nfunction Foo:get() local f = function() return self end return Foo end\n", {}},
      {"return annotated with self", foo + "---@return self\n" + get_self + "\n", {}},
      {"another class's name", foo + "---@class Bar\nlocal Bar = {}\n---@return Bar\n" + get_self + "\n", {}},
      {"a plain function", "---@return Foo\nlocal function get(self) return self end\n", {}},
  };
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.name);
    const AnalysedFixture a = analyse_fixture(c.source);
    const std::vector<std::string_view> codes = {builder, named};
    std::vector<Diagnostic> found;
    // Only the two codes under test are kept, so other findings of the rule on these sources do
    // not disturb the comparison. The returned vector lives until the loop ends, which makes it
    // valid to move its elements out.
    for (Diagnostic& d : run_metadata(a))
      if (d.code == builder || d.code == named) found.push_back(std::move(d));
    testing::expect_diagnostics(a, found, c.expected);
  }
}

TEST(AnnotationMetadata, AMethodNamedAsTheClassConstructorMayNotAnnotateReturns) {
  // Nothing marks the method itself. It counts as a constructor because the class block says
  // "@constructor new" and the method of Foo has that name, unlike the test above that sets the
  // mark by hand.
  const std::string source =
      "---@class Foo\n---@constructor new\nlocal Foo = {}\n---@return Foo\nfunction Foo:new() end\n";
  const AnalysedFixture a = analyse_fixture(source);
  // Reports with other codes are dropped here as well, so the test depends on the constructor
  // check alone.
  std::vector<Diagnostic> found;
  for (Diagnostic& d : run_metadata(a))
    if (d.code == codes::CONSTRUCTOR_RETURN.code) found.push_back(std::move(d));
  testing::expect_diagnostics(
      a, found,
      {{codes::CONSTRUCTOR_RETURN.code,
        "@constructor method should not have return annotations (only @return self is allowed)",
        "function Foo:new() end"}});
}

}  // namespace
}  // namespace orvane::engine::diagnostics
