// A store for the declaration and flavor rule tests: two game API functions (one for
// retail only), a game global, a built-in class name, and a workspace global past the
// game API's own symbols.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostic_harness.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::diagnostics::testing {
namespace {

inline analysis::StoreRef declaration_store() {
  analysis::testing::TestStoreBuilder builder;
  analysis::Function retail;
  retail.flavors = core::FlavorSet::retail();
  builder.global("RetailOnly", {core::ValueType::function(builder.function(retail))});
  builder.global("Everywhere", {core::ValueType::function(builder.function())});
  const analysis::SymbolIndex game = builder.global("GameGlobal");
  builder.fields().stub_symbols_end = game.position() + 1;
  builder.global("WorkspaceGlobal");
  builder.fields().stub_class_names.write().insert("Frame");
  return builder.build();
}

// The lines of one code, for a file of retail and classic unless told otherwise.
inline std::vector<std::string> declaration_lines(std::string_view code, const std::string& source,
                                                  core::FlavorSet flavors = core::FlavorSet(3)) {
  HarnessOptions options;
  options.codes = {code};
  options.store = declaration_store();
  options.analysis.file_flavors = flavors;
  options.analysis.flavors = flavors;
  return run_fixture(source, options);
}

struct DeclarationCase {
  const char* name;
  std::string source;
  std::vector<std::string> lines;
};

inline void expect_declaration_cases(std::string_view code, const std::vector<DeclarationCase>& cases) {
  for (const DeclarationCase& c : cases) EXPECT_EQ(declaration_lines(code, c.source), c.lines) << c.name;
}

}  // namespace
}  // namespace orvane::engine::diagnostics::testing
