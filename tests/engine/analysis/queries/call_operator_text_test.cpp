// The "__call(...)" line of a callable table and the documentation it brings.
#include "engine/analysis/queries/call_operator_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/type_builders.hpp"
#include "engine/analysis/support/context_builder.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using namespace core::test;
using annotations::AnnotationType;
using testing::ContextBuilder;

// A call function whose first parameter receives the table, then one per annotation.
Function call_function(ContextBuilder& b, std::vector<std::string> annotations) {
  Function f;
  // args and param_annotations grow together, one entry each per parameter, so that the same index
  // means the same parameter in both. self gets an empty annotation only to keep the lists
  // aligned.
  f.args.push_back(b.local("self", b.root()));
  f.param_annotations.push_back(AnnotationType::simple(""));
  // Parameter names count up from 'a', so {"number", "number"} produces a and b, the names the
  // expected texts use.
  char name = 'a';
  for (std::string& annotation : annotations) {
    f.args.push_back(b.local(std::string(1, name++), b.root()));
    f.param_annotations.push_back(AnnotationType::simple(std::move(annotation)));
  }
  return f;
}

TEST(CallOperatorText, Cases) {
  struct Case {
    const char* what;
    // A case stores a recipe instead of a finished Function, because the parameters are locals
    // created in a particular ContextBuilder and the loop makes a new one for each case.
    std::function<Function(ContextBuilder&)> make;
    bool via_metamethod;
    std::optional<std::string> hover_doc;
    std::string text;
    std::optional<std::string> doc;
  };
  const std::vector<Case> cases = {
      {"two typed parameters, no returns", [](ContextBuilder& b) { return call_function(b, {"number", "number"}); },
       true, std::nullopt, "T\n\n__call(a: number, b: number)", std::nullopt},
      {"two declared returns",
       [](ContextBuilder& b) {
         Function f = call_function(b, {"string"});
         f.return_annotations = {Num(), Str()};
         return f;
       },
       true, std::nullopt, "T\n\n__call(a: string): number, string", std::nullopt},
      {"self return, vararg without annotation",
       [](ContextBuilder& b) {
         Function f = call_function(b, {});
         f.is_vararg = true;
         // The expected "__call(...): self" shows two renderings: a vararg without an annotation
         // prints as bare dots, and returns_self prints the word self instead of a type.
         f.returns_self = true;
         return f;
       },
       true, std::nullopt, "T\n\n__call(...): self", std::nullopt},
      {"only the function documents", [](ContextBuilder& b) {
         Function f = call_function(b, {});
         f.doc = "Calls it.";
         return f;
       },
       true, std::nullopt, "T\n\n__call()", "Calls it."},
      {"both document", [](ContextBuilder& b) {
         // With both texts present, the hover's comes first and a blank line separates it from the
         // function's.
         Function f = call_function(b, {});
         f.doc = "Calls it.";
         return f;
       },
       true, "The table.", "T\n\n__call()", "The table.\n\nCalls it."},
      {"only the hover documents", [](ContextBuilder& b) { return call_function(b, {}); }, true, "The table.",
       "T\n\n__call()", "The table."},
      // Without the metamethod the call function does not receive the table first.
      {"call function without the metamethod", [](ContextBuilder& b) { return call_function(b, {"number"}); }, false,
       "The table.", "T", "The table."},
  };
  for (const Case& c : cases) {
    ContextBuilder b;
    TableInfo table;
    table.name = "T";
    // The recipe has to run on the same builder that registers the function and the table, since
    // its locals live there.
    table.call_signature = b.function(c.make(b));
    table.call_via_metamethod = c.via_metamethod;
    const TableIndex id = b.table(std::move(table));
    // text goes in as the hover text and is extended in place, while the documentation comes back
    // as the return value. Both are checked because either can change without the other.
    std::string text = "T";
    EXPECT_EQ(call_operator_text(b.ctx(), id, text, c.hover_doc), c.doc) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
  }
}

TEST(CallOperatorText, TableWithoutCallFunction) {
  ContextBuilder b;
  // With no call signature on the table, nothing is appended to the text and no documentation
  // appears.
  const TableIndex id = b.named_table("T");
  std::string text = "T";
  EXPECT_EQ(call_operator_text(b.ctx(), id, text, std::nullopt), std::nullopt);
  EXPECT_EQ(text, "T");
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
