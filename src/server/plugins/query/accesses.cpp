// Per-variable lists read from the snapshot's index.
#include "server/plugins/query/accesses.hpp"

#include <algorithm>

namespace orvane::server::plugins::query {

using model::Expr;

// Answers which positions read, call or write the fields of one variable, mostly by lookups in the
// index that the snapshot builds on first use. Reads and calls come back as spans straight into
// that index, so they must not outlive the snapshot. Writes are copied into a fresh vector because
// two index lists may need merging, and method definitions are that vector with the non-function
// values filtered out.
std::span<const std::uint64_t> field_reads_of(const PluginSnapshot& snapshot, std::uint64_t symbol) {
  return positions_under(snapshot.index().reads_by_symbol, symbol);
}

std::span<const std::uint64_t> method_calls_of(const PluginSnapshot& snapshot, std::uint64_t symbol) {
  return positions_under(snapshot.index().calls_by_symbol, symbol);
}

std::vector<std::uint64_t> field_writes_of(const PluginSnapshot& snapshot, std::uint64_t symbol) {
  std::vector<std::uint64_t> writes;
  const model::Symbol* found = snapshot.symbol_at(symbol);
  if (!found) return writes;
  const PluginIndex& index = snapshot.index();
  // Only the first version counts here: a table assigned to the variable later adds nothing by
  // this route.
  if (!found->versions.empty() && found->versions.front().source) {
    const Expr* value = snapshot.expr_at(found->versions.front().source->value());
    if (const auto* constructor = value ? value->as<Expr::TableConstructor>() : nullptr) {
      const auto by_table = positions_under(index.writes_by_table, constructor->table.value());
      writes.assign(by_table.begin(), by_table.end());
    }
  }
  if (const std::string* name = found->name.text()) {
    const auto by_name = positions_under(index.writes_by_name, *name);
    if (writes.empty()) return {by_name.begin(), by_name.end()};
    // One write can be in both lists: {2, 5} and {5, 7} join to {2, 5, 5, 7}, then become {2, 5,
    // 7}. The sort has to come first because unique drops only neighbouring repeats.
    writes.insert(writes.end(), by_name.begin(), by_name.end());
    std::sort(writes.begin(), writes.end());
    writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
  }
  return writes;
}

bool write_defines_function(const PluginSnapshot& snapshot, std::uint64_t position) noexcept {
  const auto& writes = snapshot.field_writes();
  if (position >= writes.size()) return false;
  const Expr* value = snapshot.expr_at(writes[position].value.value());
  return value && value->kind() == model::ExprKind::FunctionLiteral;
}

std::vector<std::uint64_t> method_defs_of(const PluginSnapshot& snapshot, std::uint64_t symbol) {
  std::vector<std::uint64_t> writes = field_writes_of(snapshot, symbol);
  std::erase_if(writes, [&](std::uint64_t w) { return !write_defines_function(snapshot, w); });
  return writes;
}

}  // namespace orvane::server::plugins::query
