// Test helper for annotation lowering and the prescan: parsed contexts and table reads.
#include "engine/analysis/lowering_fixture.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "engine/analysis/support/context_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {

// Parses the text into a shared, read-only syntax tree, gives it to a context builder with the
// store and keeps the context taken from it. The readers below look up that context's class tables
// by name and list their fields.
ParsedFile::ParsedFile(std::string_view text, StoreRef store)
    : ctx(ContextBuilder(std::move(store), std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text)))
              .take()) {}

const TableInfo& class_named(const AnalysisContext& ctx, std::string_view name) {
  const TableIndex* id = ctx.classes.get(name);
  if (!id) {
    ADD_FAILURE() << "no class " << name;
    // The returned reference must outlive the call, hence a static empty table; ADD_FAILURE does
    // not stop the test.
    static const TableInfo none;
    return none;
  }
  return ctx.table(*id);
}

std::vector<std::string> field_names(const TableInfo& table) {
  std::vector<std::string> names;
  for (const auto& [name, field] : table.fields) names.push_back(name);
  return names;
}

}  // namespace orvane::engine::analysis::testing
