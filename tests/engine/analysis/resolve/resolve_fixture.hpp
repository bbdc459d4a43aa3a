// Test helper: a snippet's IR build over a store, then (optionally) its resolution.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/ir/build_ir.hpp"
#include "engine/analysis/resolve/resolve_hooks.hpp"
#include "engine/analysis/support/test_store_builder.hpp"

namespace orvane::engine::analysis::testing {

struct Resolved {
  AnalysisContext ctx;

  // The symbol a local or global name declares last in the file, or none.
  std::optional<SymbolIndex> symbol_named(std::string_view name) const;
  // The function of the literal that name's first version holds.
  FunctionIndex function_named(std::string_view name) const;
  // The display text of a symbol's last version's type, "?" without a type.
  std::string last_type_text(std::string_view name) const;
};

struct ResolveSetup {
  StoreRef store = TestStoreBuilder().build();
  ir::AnalysisOptions options{};
  ir::IrBuildHooks ir_hooks{};
  std::shared_ptr<const resolve::ResolveHooks> hooks{};
};

// The IR build only: resolution not run, the hooks installed.
Resolved build_only(std::string_view source, ResolveSetup setup = {});
// The IR build, then resolve_types.
Resolved resolve_source(std::string_view source, ResolveSetup setup = {});

}  // namespace orvane::engine::analysis::testing
