// The on-demand analysis of one workspace file for the files that read its facts, and two
// small store lookups that the harvests share.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/analysis_options.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::deferred {

// The parsed tree and the finished analysis of a writer file.
struct OnDemandAnalysis {
  std::shared_ptr<const syntax::SyntaxTree> tree;
  FileAnalysis analysis;
};

// Whether the file name that ends `path` has the extension "lua" in any ASCII case.
bool is_lua_file_name(std::string_view path);

// The reduced settings a nested analysis runs under: the add-on table, the flavors and the two
// inference switches from the configuration (when there is one); everything else fixed.
ir::AnalysisOptions deferred_analysis_options(const model::PreResolvedGlobals& store, std::string_view path);

// The editor's text of `path` when it is open, else the file on disk; none when neither can be had.
std::optional<std::string> deferred_source_text(const model::PreResolvedGlobals& store, std::string_view path);

// Reads the analysis of a writer file while its failure guard still holds.
using DeferredHarvest = std::function<void(const OnDemandAnalysis&)>;

// Parses and analyses `path` against `store`, then runs `harvest` (when given) under the same
// failure guard. Nothing when the file is not a Lua file, failed before, cannot be read, or its
// analysis or harvest failed now (then it is logged, counted and remembered as failed).
std::optional<OnDemandAnalysis> analyze_file_for_deferred(const model::StoreRef& store, std::string_view path,
                                                          const DeferredHarvest& harvest = {});

// The store table that the shared global `symbol` holds as its last value: none unless that is
// a store table that is not bare and whose value type is not `any`.
std::optional<model::TableIndex> symbol_store_table(const model::PreResolvedGlobals& store,
                                                    model::SymbolIndex symbol);

// The one Lua file among the writers of table `name`; none when no writer or several are.
std::optional<std::string> unique_lua_writer(const model::PreResolvedGlobals& store, std::string_view name);

}  // namespace orvane::engine::analysis::deferred
