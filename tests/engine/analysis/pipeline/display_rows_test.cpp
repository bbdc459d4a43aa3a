// Type display's rows in the production tables, and the display walk over real files:
// with the stored types and with them hidden.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/pipeline/production_tables.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_display.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {
namespace {

using core::ValueType;

FileAnalysis analyse(std::string_view source) {
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  return pipeline::analyze_file(std::move(tree), TestStoreBuilder().build(), {});
}

// The defining expression of the last version of the last symbol with the name.
ExprId value_of(const AnalysisData& data, std::string_view name) {
  for (std::size_t i = data.symbols.size(); i-- > 0;) {
    const std::string* text = data.symbols[i].name.text();
    if (text && *text == name) {
      const std::optional<ExprId> source = data.last_version(SymbolIndex(i)).source;
      if (source) return *source;
    }
  }
  ADD_FAILURE() << "no value for " << name;
  return ExprId();
}

std::string text(const std::optional<ValueType>& t) { return t ? core::to_debug_string(*t) : "<none>"; }

std::string walked(const FileAnalysis& a, ExprId e) { return text(queries::expr_display_type(a, {}, e)); }

TEST(DisplayRows, TheProductionRowsAnswerAsTypeDisplayDoes) {
  FileAnalysis a = analyse("local t = { x = 1 }\nlocal v = t.x\nlocal s = 'a' .. v\n");
  const AnalysisServices& services = *pipeline::production_tables().services;
  for (std::size_t i = 0; i < a.exprs.size(); ++i) {
    SCOPED_TRACE(i);
    VisitedSet row_visited;
    VisitedSet direct_visited;
    EXPECT_EQ(text(services.display_type_of_expr(a, a.expr_type_memo, ExprId(i), row_visited, 0)),
              text(queries::display_type_of_expr(a, ExprId(i), direct_visited, 0)));
  }
  // The main rule of a field's values: the definitions alone when the value is nil
  // (without expression roots, which would expand the listed ids).
  a.transparent_exprs.clear();
  const std::vector<ExprId> defs = {ExprId(1), ExprId(2)};
  EXPECT_EQ(services.table_type_with_fields(a, ExprId(0), defs, true, {}), (DisplaySources{defs, true}));
  EXPECT_EQ(services.table_type_with_fields(a, ExprId(0), defs, false, {}),
            (DisplaySources{{ExprId(0), ExprId(1), ExprId(2)}, true}));
  EXPECT_EQ(services.table_type_with_fields(a, ExprId(0), {}, true, {}), (DisplaySources{{ExprId(0)}, false}));
  // The pipeline's own rows know nothing of other files' returns.
  EXPECT_FALSE(services.deferred_return_type(a, FunctionIndex(0), 0, ValueType::table()));
}

// With the stored types hidden the walk rebuilds the same answers from the tables.
TEST(DisplayRows, TheWalkRebuildsTypesOfRealFiles) {
  struct FileCase {
    std::string source;
    std::string name;
    std::optional<ValueType> shown;
  };
  const std::vector<FileCase> cases = {
      {"local n = 1 + 2\n", "n", ValueType::number()},
      {"local a = 'x'\nlocal s = a .. 1\n", "s", ValueType::string()},
      {"local function f() return 'a' end\nlocal s = f()\n", "s", ValueType::string()},
      {"local t = { 1, 2 }\nlocal n = #t\n", "n", ValueType::number()},
      {"local t = { x = 'a' }\nlocal v = t.x\n", "v", ValueType::string()},
      {"local C = {}\nfunction C:new() return self end\nlocal o = C:new()\n", "o", std::nullopt},
      {"local v = ...\n", "v", ValueType::string()},
      {"local b = 1 == 2\n", "b", ValueType::boolean()},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.source);
    const FileAnalysis a = analyse(c.source);
    const ExprId value = value_of(a, c.name);
    const std::string stored = text(queries::expr_display_type(a, value));
    EXPECT_EQ(walked(a, value), stored);
    if (c.shown) { EXPECT_EQ(stored, text(c.shown)); }
  }
}

// Every expression of a file is shown without stopping, walked or stored; a stored type
// (no secret regions here) is shown as it is.
TEST(DisplayRows, EveryExpressionOfAFileIsShown) {
  const FileAnalysis a = analyse(
      "local M = {}\n"
      "M.items = {}\n"
      "function M:add(x) self.items[#self.items + 1] = x; return self end\n"
      "local function pick(a, b) if a then return a end return b or 0 end\n"
      "local obj = M:add(1):add('two')\n"
      "local n = pick(nil, 3) + #M.items\n"
      "for i, v in ipairs(M.items) do print(i, v, n and obj) end\n"
      "local s = select('#', ...)\n");
  for (std::size_t i = 0; i < a.exprs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::optional<ValueType>& stored = i < a.expr_type_memo.size() ? a.expr_type_memo[i] : std::nullopt;
    if (stored) { EXPECT_EQ(text(queries::expr_display_type(a, ExprId(i))), text(stored)); }
    (void)queries::expr_display_type(a, {}, ExprId(i));
  }
}

}  // namespace
}  // namespace orvane::engine::analysis::testing
