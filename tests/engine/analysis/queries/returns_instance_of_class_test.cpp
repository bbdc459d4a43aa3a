// Whether a function's single returned table is shaped as an instance of a class.
#include "engine/analysis/queries/returns_instance_of_class.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::queries {
namespace {

using testing::TestStoreBuilder;

// `Derived` declares only `c` and gets `a` and `b` from `Shape`, so `MakeDerived` can fit the
// derived class only if inherited fields count.
const char* const INSTANCE_CLASS_SOURCE = R"(
---@class Shape
---@field a number
---@field b string
local Shape = {}
---@class Derived : Shape
---@field c boolean
local Derived = {}
function MakeShape() return { a = 1, b = "x" } end
function MakePart() return { b = "x" } end
function MakeOther() return { a = 1, z = 2 } end
function MakeEmpty() return {} end
function MakeTwo() return { a = 1 }, 2 end
function MakeClass() return Shape end
function MakeNumber() return 1 end
function MakeDerived() return { a = 1, c = true } end
)";

struct InstanceClassAnalysis {
  FileAnalysis analysis;
  // Finds a function by its global name among the symbols of scope 0, using the resolved type of
  // the symbol's first version. The returned reference points into `analysis`, so this struct has
  // to outlive it.
  const model::Function& function(const std::string& name) const {
    for (const auto& [key, id] : analysis.scopes[0].symbols) {
      const std::string* text = key.text();
      // Keys without text cannot match and are passed over before the comparison.
      if (!text || *text != name) continue;
      const auto& type = analysis.symbol(id).versions.front().resolved;
      if (type && type->function_index()) return analysis.function(*type->function_index());
    }
    // The failure is recorded without stopping the test, so function 0 is returned only to satisfy
    // the reference return type.
    ADD_FAILURE() << "no function " << name;
    return analysis.function(model::FunctionIndex(0));
  }
};

InstanceClassAnalysis analyse_instance_class_source() {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(INSTANCE_CLASS_SOURCE));
  return {pipeline::analyze_file(std::move(tree), TestStoreBuilder().build(), {})};
}

TEST(ReturnsInstanceOfClass, PlainTablesWhoseFieldsTheClassHolds) {
  const InstanceClassAnalysis a = analyse_instance_class_source();
  // `MakePart` shows that a subset of the fields is enough, and `MakeOther` that one foreign
  // field, `z`, rules the class out. An empty table, a second return value and the class table
  // itself do not qualify either. `MakeDerived` fits `Derived` through the inherited `a`, but not
  // `Shape`, which lacks `c`.
  const struct {
    const char* function;
    const char* class_name;
    bool instance;
  } cases[] = {
      {"MakeShape", "Shape", true},    {"MakePart", "Shape", true},      {"MakeOther", "Shape", false},
      {"MakeEmpty", "Shape", false},   {"MakeTwo", "Shape", false},      {"MakeClass", "Shape", false},
      {"MakeNumber", "Shape", false},  {"MakeShape", "Missing", false},  {"MakeDerived", "Derived", true},
      {"MakeDerived", "Shape", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(returns_instance_of_class(a.analysis, a.function(c.function), c.class_name), c.instance)
        << c.function << " as " << c.class_name;
}

}  // namespace
}  // namespace orvane::engine::analysis::queries
