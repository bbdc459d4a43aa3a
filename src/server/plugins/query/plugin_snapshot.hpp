// PluginSnapshot: the read-only view of one analysed file that every plug-in query reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/once_cell.hpp"
#include "server/plugins/query/plugin_index.hpp"

namespace orvane::server::plugins::query {

namespace analysis = engine::analysis;
namespace model = engine::analysis::model;

// A file path to its file URI, or nothing when the path does not convert.
using PathToUri = std::optional<std::string> (*)(std::string_view);

using EventTypeMap = model::StringMap<model::StringMap<model::StoreEventPayload>>;
using EventLocationMap = model::StringMap<model::StringMap<core::ExternalLocation>>;

// Refers to the caller's analysis and its store without copying: the runner keeps the
// analysis alive and unchanged for as long as the snapshot lives (it dies within the
// runner's call), and a published store never changes.
class PluginSnapshot {
 public:
  PluginSnapshot(const analysis::FileAnalysis& file, PathToUri path_to_uri) noexcept;

  const model::ChunkedVec<model::Symbol>& symbols() const noexcept { return file_->symbols; }
  const model::ChunkedVec<model::Function>& functions() const noexcept { return file_->functions; }
  const model::ChunkedVec<model::TableInfo>& tables() const noexcept { return file_->tables; }
  const model::ChunkedVec<model::Expr>& exprs() const noexcept { return file_->exprs; }
  const model::ScopeList& scopes() const noexcept { return file_->scopes; }
  const std::vector<analysis::FieldWrite>& field_writes() const noexcept { return file_->ir.field_writes; }
  const std::vector<analysis::BinaryOpSite>& comparisons() const noexcept { return file_->binary_op_sites; }
  const model::ExprTextMap& string_literals() const noexcept { return file_->string_values; }
  const model::ExprTextMap& number_literals() const noexcept { return file_->number_values; }
  const EventTypeMap& event_types() const noexcept;
  const EventLocationMap& event_locations() const noexcept;
  PathToUri path_to_uri() const noexcept { return path_to_uri_; }

  // The lookups of the per-variable queries, built on the first call, once.
  const PluginIndex& index() const;
  bool index_built() const noexcept { return index_.is_set(); }

  // Bounds-checked lookups by position: nullptr outside the list (store ids included).
  const model::Expr* expr_at(std::uint64_t position) const noexcept;
  const model::Symbol* symbol_at(std::uint64_t position) const noexcept;
  const model::Function* function_at(std::uint64_t position) const noexcept;
  const model::TableInfo* table_at(std::uint64_t position) const noexcept;
  // The symbol's Name text, or nullptr for an unnamed symbol or a position outside the list.
  const std::string* symbol_name(std::uint64_t position) const noexcept;

 private:
  const analysis::FileAnalysis* file_;
  PathToUri path_to_uri_;
  model::OnceCell<PluginIndex> index_;
};

PluginSnapshot build_plugin_snapshot(const analysis::FileAnalysis& file, PathToUri path_to_uri);

}  // namespace orvane::server::plugins::query
