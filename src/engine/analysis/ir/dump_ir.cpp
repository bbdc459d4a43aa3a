// The IR dump: symbols with versions, functions, tables, then the visible classes
// and aliases (own names first, then the store's, each part sorted by name).
#include "engine/analysis/ir/dump_ir.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/ir/debug_text.hpp"

namespace orvane::engine::analysis::ir {

namespace {

// The visible entries of a name map: the own layer's values, then the store's names
// the own layer does not hold at all; each part sorted by name.
template <class V>
std::vector<std::pair<std::string_view, const V*>> visible_entries(const model::StoreMapView<V>& view) {
  // Both lists hold views and pointers into the view's own storage, so the result is good only
  // while the map behind it stays unchanged.
  std::vector<std::pair<std::string_view, const V*>> own;
  std::vector<std::pair<std::string_view, const V*>> base;
  for (const auto& [name, value] : view.overlay())
    if (value) own.emplace_back(name, &*value);
  // The test is on the name, not on its value: an own entry without a value was skipped above and
  // still keeps the store's entry of that name out of the dump.
  view.for_each([&](std::string_view name, const V& value) {
    if (!view.overlay().contains(name)) base.emplace_back(name, &value);
  });
  auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(own.begin(), own.end(), by_name);
  std::sort(base.begin(), base.end(), by_name);
  // The parts are joined, not merged: own names {m, z} and store names {a, q} come out as m, z, a,
  // q.
  own.insert(own.end(), base.begin(), base.end());
  return own;
}

std::string optional_expr(const std::optional<ExprId>& id) {
  return id ? "Some(ExprId(" + std::to_string(id->value()) + "))" : "None";
}

}  // namespace

// The Symbols, Functions and Tables headings are written even when nothing follows them; Classes
// and Aliases appear only when they have a visible entry. The first refused write ends the dump,
// so the sink may hold a partial text.
bool dump_ir(const AnalysisContext& ctx, platform::TextSink& out) {
  if (!out.write("Symbols:\n")) return false;
  for (const Symbol& symbol : ctx.symbols) {
    std::string line = "    " + debug_text(symbol.name) + " (scope_idx: ScopeIndex(" +
                       std::to_string(symbol.scope.value()) + ")):\n";
    // The versions are added to the symbol's own line, so a symbol and its versions reach the sink
    // in one write.
    for (const SymbolVersion& version : symbol.versions) {
      line += "        def: " + debug_text(version.def) + ", source: " + optional_expr(version.source) +
              ", resolved: " + core::to_debug_string(version.resolved) + "\n";
    }
    if (!out.write(line)) return false;
  }
  if (!out.write("Functions:\n")) return false;
  for (std::size_t i = 0; i < ctx.functions.size(); ++i) {
    if (!out.write("    [" + std::to_string(i) + "] " + debug_text(ctx.functions[i]) + "\n")) return false;
  }
  if (!out.write("Tables:\n")) return false;
  for (std::size_t i = 0; i < ctx.tables.size(); ++i) {
    const TableInfo& table = ctx.tables[i];
    // A table without a name leaves its place empty, so table 3 without name or fields prints as
    // "[3]  fields: []" with two spaces.
    std::string line = "    [" + std::to_string(i) + "] " + table.name.value_or("") + " fields: [";
    bool first = true;
    for (const auto& [name, field] : table.fields) {
      if (!first) line += ", ";
      first = false;
      line += core::debug_quote(name);
    }
    if (!out.write(line + "]\n")) return false;
  }
  const auto classes = visible_entries(ctx.classes);
  if (!classes.empty()) {
    if (!out.write("Classes:\n")) return false;
    // The number is the table's raw index value, not a position counted by this loop.
    for (const auto& [name, table] : classes)
      if (!out.write("    " + std::string(name) + " -> table[" + std::to_string(table->value()) + "]\n")) return false;
  }
  const auto aliases = visible_entries(ctx.aliases);
  if (!aliases.empty()) {
    if (!out.write("Aliases:\n")) return false;
    for (const auto& [name, type] : aliases)
      if (!out.write("    " + std::string(name) + " -> " + core::to_debug_string(*type) + "\n")) return false;
  }
  return true;
}

}  // namespace orvane::engine::analysis::ir
