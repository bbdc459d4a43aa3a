// Test helper: the IR build of a snippet over a store, with optional hooks.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::testing {

struct Built {
  AnalysisContext ctx;

  // The class table registered under `name`, or none.
  std::optional<TableIndex> class_table(std::string_view name) const;
  // Field names of a table in their map's order, "a b c".
  std::string field_names(TableIndex table) const;
};

Built build(std::string_view source, StoreRef store = TestStoreBuilder().build(), ir::AnalysisOptions options = {},
            const ir::IrBuildHooks& hooks = {});

// The IR dump of a context; a dump that fails fails the test.
std::string dump_text(const AnalysisContext& ctx);

}  // namespace orvane::engine::analysis::testing
