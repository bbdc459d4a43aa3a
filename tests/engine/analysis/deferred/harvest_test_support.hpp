// Test helper: analyses a Lua snippet through the real pipeline under a fixed path and
// harvests types of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/analysis/deferred/harvest_expr_type.hpp"
#include "engine/analysis/pipeline/pipeline.hpp"
#include "engine/analysis/queries/symbol_facts.hpp"
#include "engine/analysis/support/test_store_builder.hpp"
#include "syntax/parser.hpp"

namespace orvane::engine::analysis::deferred::testing {

inline constexpr std::string_view kWriterPath = "/ws/Addon/writer.lua";

inline FileAnalysis analyze_snippet(std::string_view source,
                                    StoreRef store = analysis::testing::TestStoreBuilder().build()) {
  ir::AnalysisOptions options;
  options.file_path = ir::FilePath{std::string(kWriterPath)};
  auto tree = std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(source));
  return pipeline::analyze_file(std::move(tree), std::move(store), options);
}

// The type of the file-level name, as its last version has it.
inline core::ValueType type_of(const FileAnalysis& analysis, std::string_view name) {
  std::optional<core::ValueType> t = queries::root_symbol_type(analysis, name);
  EXPECT_TRUE(t) << "no type for " << name;
  return t ? *t : core::ValueType::any();
}

// A top-level harvest under the writer's path, with the analysis as display source.
inline core::ValueType harvest_top(const FileAnalysis& analysis, const core::ValueType& type,
                                   std::uint64_t depth = 0, const model::PreResolvedGlobals* index = nullptr,
                                   std::vector<std::string> type_params = {}) {
  HarvestContext ctx(HarvestContext::empty_table_map(), std::string(kWriterPath), std::move(type_params));
  core::ValueType out = harvest_expr_type(type, analysis, index ? *index : analysis.store(), depth, &analysis, ctx);
  EXPECT_TRUE(ctx.tables_in_progress.empty());
  EXPECT_TRUE(ctx.functions_in_progress.empty());
  return out;
}

// The field of a harvested shape, or nullptr.
inline const core::ValueType* shape_field(const core::ValueType& shape, std::string_view name) {
  if (!shape.is(core::TypeKind::TableShape)) return nullptr;
  for (const core::TableShapeField& f : shape.table_shape().fields)
    if (f.name == name) return &f.type;
  return nullptr;
}

}  // namespace orvane::engine::analysis::deferred::testing
