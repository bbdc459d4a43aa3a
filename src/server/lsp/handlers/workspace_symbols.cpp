// The maps are walked in id order (a layer's own entries are numbered as they were added),
// so which records the limit keeps never depends on hash order.
#include "server/lsp/handlers/workspace_symbols.hpp"

#include <algorithm>
#include <unordered_set>

#include "syntax/unicode.hpp"

namespace orvane::server::lsp {

namespace {

// Answers a workspace symbol query by walking the workspace globals in three passes: globals, then
// classes, then function-valued class fields. One collector carries the lowered query, the
// location resolver and the records found through the passes, and its limit is checked before a
// record is added. The first pass also notes which global names stand for named tables; the class
// pass skips those names, so it has to run second. The records are sorted by name only after the
// limit has cut them, then wrapped in a JSON array for the request.
constexpr int kSymbolKindClass = 5;
constexpr int kSymbolKindMethod = 6;
constexpr int kSymbolKindFunction = 12;
constexpr int kSymbolKindVariable = 13;

using engine::analysis::Expr;

struct SymbolCollector {
  std::string key;
  LocationResolver& resolver;
  const engine::pre_globals::blob::StubFileContents* pinned;
  std::vector<Json> found;

  bool full() const { return found.size() >= kWorkspaceSymbolLimit; }
  // `key` must be lowered already, since only the name is lowered here. An empty key is found at
  // position 0 of any name, so an empty query matches everything.
  bool matches(std::string_view name) const { return syntax::unicode::to_lower(name).find(key) != std::string::npos; }
  // Only absolute paths are the workspace's own files.
  std::optional<Location> location_of(const core::ExternalLocation& at) {
    if (!std::filesystem::path(at.path.str()).is_absolute()) return std::nullopt;
    return target_to_location(resolver, at, pinned);
  }
};

// The result points into `globals` and lives no longer than it. Null for a table that is not
// global, whose position is not looked up in this store, and for a table without a name.
const std::string* store_table_name(const workspace::PreResolvedGlobals& globals, core::TableIndex table) {
  if (!table.is_global()) return nullptr;
  const auto& name = globals.tables.get(table.position()).name;
  return name ? &*name : nullptr;
}

// The declared type is tried first. Failing that, the stored value expression decides: a function
// literal, or a constant whose type is a function. The `is_global` check must come before the
// lookup by position.
bool store_field_holds_function(const workspace::PreResolvedGlobals& globals, const engine::analysis::FieldInfo& field) {
  if (field.ty && field.ty->kind() == core::TypeKind::Function) return true;
  if (!field.value_expr.is_global()) return false;
  const Expr& value = globals.exprs.get(field.value_expr.position());
  if (value.as<Expr::FunctionLiteral>()) return true;
  const auto* constant = value.as<Expr::Constant>();
  return constant && constant->type.kind() == core::TypeKind::Function;
}

void collect_globals(const workspace::PreResolvedGlobals& globals, SymbolCollector& out,
                     std::unordered_set<std::string>& listed_classes) {
  std::vector<std::pair<core::SymbolIndex, const std::string*>> entries;
  for (const auto& [name, symbol] : globals.scope0_symbols) {
    // Only pointers to the names are gathered, so the scope map must stay unchanged until the loop
    // below is done.
    if (const std::string* text = name.text()) entries.emplace_back(symbol, text);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [symbol, name] : entries) {
    if (out.full()) return;
    // Stub symbols sit below `stub_symbols_end`: with an end of 40, position 39 is skipped and 40
    // is kept.
    if (!symbol.is_global() || symbol.position() < globals.stub_symbols_end || !out.matches(*name)) continue;
    const core::ExternalLocation* at = globals.symbol_locations.get(symbol);
    if (!at) continue;
    const auto& versions = globals.symbols.get(symbol.position()).versions;
    int kind = kSymbolKindVariable;
    bool is_class = false;
    // The last version decides the kind. A global with no version, or whose last one is
    // unresolved, stays a variable, as does a table without a name in the store.
    if (!versions.empty() && versions.back().resolved) {
      const core::ValueType& type = *versions.back().resolved;
      if (type.kind() == core::TypeKind::Function) {
        kind = kSymbolKindFunction;
      } else if (type.kind() == core::TypeKind::Table && type.table_index() &&
                 store_table_name(globals, *type.table_index())) {
        kind = kSymbolKindClass;
        is_class = true;
      }
    }
    // Noted before the location is resolved, so the class pass skips this name whether or not a
    // record follows.
    if (is_class) listed_classes.insert(*name);
    auto location = out.location_of(*at);
    if (!location) continue;
    out.found.push_back(Json{{"name", *name}, {"kind", kind}, {"location", *location}});
  }
}

std::vector<std::pair<core::TableIndex, const std::string*>> classes_in_id_order(
    const workspace::PreResolvedGlobals& globals) {
  std::vector<std::pair<core::TableIndex, const std::string*>> classes;
  for (const auto& [name, table] : globals.classes) classes.emplace_back(table, &name);
  std::sort(classes.begin(), classes.end(), [](const auto& a, const auto& b) {
    // Several names may share one table, so the name breaks the tie; otherwise the map's own order
    // could decide which classes fit under the limit.
    return a.first != b.first ? a.first < b.first : *a.second < *b.second;
  });
  return classes;
}

}  // namespace

std::vector<Json> collect_workspace_symbols(const std::string& query, const workspace::PreResolvedGlobals& globals,
                                            LocationResolver& resolver,
                                            const engine::pre_globals::blob::StubFileContents* pinned) {
  SymbolCollector out{syntax::unicode::to_lower(query), resolver, pinned, {}};
  std::unordered_set<std::string> listed_classes;
  collect_globals(globals, out, listed_classes);
  const auto classes = classes_in_id_order(globals);
  for (const auto& [table, name] : classes) {
    if (out.full()) break;
    if (listed_classes.contains(*name) || !out.matches(*name)) continue;
    const core::ExternalLocation* at = globals.class_locations.lookup(*name);
    if (!at) continue;
    auto location = out.location_of(*at);
    if (!location) continue;
    out.found.push_back(Json{{"name", *name}, {"kind", kSymbolKindClass}, {"location", *location}});
  }
  for (const auto& [table, name] : classes) {
    if (out.full()) break;
    if (!table.is_global()) continue;
    const auto* members = globals.field_locations.get(table);
    if (!members) continue;
    for (const auto& [field_name, field] : globals.tables.get(table.position()).fields) {
      // Ends the field loop only; the same check at the top of the class loop then ends the pass.
      if (out.full()) break;
      if (!store_field_holds_function(globals, field)) continue;
      // The query may span both parts: for class `Player` and field `getName`, "r:get" is found in
      // "player:getname".
      const std::string display = *name + ":" + std::string(field_name);
      if (!out.matches(display) && !out.matches(field_name)) continue;
      const auto member = members->find(std::string(field_name));
      if (member == members->end()) continue;
      auto location = out.location_of(member->second);
      if (!location) continue;
      out.found.push_back(
          Json{{"name", display}, {"kind", kSymbolKindMethod}, {"location", *location}, {"containerName", *name}});
    }
  }
  // Stable, so records with equal names keep the order in which the passes found them.
  std::stable_sort(out.found.begin(), out.found.end(), [](const Json& a, const Json& b) {
    return a["name"].get_ref<const std::string&>() < b["name"].get_ref<const std::string&>();
  });
  // A member of a local is not moved implicitly on return; without the move the whole vector would
  // be copied.
  return std::move(out.found);
}

Json workspace_symbols(const RequestContext& ctx, const std::string& query) {
  Json out = Json::array();
  if (!ctx.state.workspace_globals) return out;
  LocationResolver resolver(&ctx.open_documents, ctx.utf8);
  // The returned vector lives until the loop ends, so its records can be moved out one by one.
  for (Json& record : collect_workspace_symbols(query, *ctx.state.workspace_globals, resolver,
                                                ctx.state.pinned_file_texts.get())) {
    out.push_back(std::move(record));
  }
  return out;
}

}  // namespace orvane::server::lsp
