// The snapshot's bounds-checked lookups and its store's event maps.
#include "server/plugins/query/plugin_snapshot.hpp"

namespace orvane::server::plugins::query {

// Wraps one analysis behind a pointer and answers lookups by position, with null for anything out
// of range. Nothing is computed on construction; the index is built when a query first asks for it
// and is then kept in the snapshot. An analysis without a shared store is treated as having no
// events, so callers need no special case.
PluginSnapshot::PluginSnapshot(const analysis::FileAnalysis& file, PathToUri path_to_uri) noexcept
    : file_(&file), path_to_uri_(path_to_uri) {}

PluginSnapshot build_plugin_snapshot(const analysis::FileAnalysis& file, PathToUri path_to_uri) {
  return PluginSnapshot(file, path_to_uri);
}

const EventTypeMap& PluginSnapshot::event_types() const noexcept {
  static const EventTypeMap none;
  return file_->shared ? file_->shared->event_types : none;
}

const EventLocationMap& PluginSnapshot::event_locations() const noexcept {
  static const EventLocationMap none;
  return file_->shared ? file_->shared->event_locations : none;
}

const PluginIndex& PluginSnapshot::index() const {
  // Later calls return the stored index, and a snapshot whose queries never need it does not pay
  // for the build.
  return index_.get_or_init([this] { return build_plugin_index(*this); });
}

const model::Expr* PluginSnapshot::expr_at(std::uint64_t position) const noexcept {
  // With three expressions, positions 0 to 2 resolve and 3 gives null. The pointer refers to the
  // analysis's own element, not to a copy.
  return position < file_->exprs.size() ? &file_->exprs[position] : nullptr;
}

const model::Symbol* PluginSnapshot::symbol_at(std::uint64_t position) const noexcept {
  return position < file_->symbols.size() ? &file_->symbols[position] : nullptr;
}

const model::Function* PluginSnapshot::function_at(std::uint64_t position) const noexcept {
  return position < file_->functions.size() ? &file_->functions[position] : nullptr;
}

const model::TableInfo* PluginSnapshot::table_at(std::uint64_t position) const noexcept {
  return position < file_->tables.size() ? &file_->tables[position] : nullptr;
}

const std::string* PluginSnapshot::symbol_name(std::uint64_t position) const noexcept {
  const model::Symbol* symbol = symbol_at(position);
  return symbol ? symbol->name.text() : nullptr;
}

}  // namespace orvane::server::plugins::query
