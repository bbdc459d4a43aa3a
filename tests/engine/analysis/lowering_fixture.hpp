// Test helper for annotation lowering and the prescan: contexts over a parsed Lua text, and
// reads of the tables they hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::testing {

// A fresh context over the parsed text, its root scope open.
struct ParsedFile {
  explicit ParsedFile(std::string_view text, StoreRef store = TestStoreBuilder().build());
  AnalysisContext ctx;
};

// The class table the context's map gives for `name`; fails the test when absent.
const TableInfo& class_named(const AnalysisContext& ctx, std::string_view name);
// Field names of a table in their order.
std::vector<std::string> field_names(const TableInfo& table);

}  // namespace orvane::engine::analysis::testing
