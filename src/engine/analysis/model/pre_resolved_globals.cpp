// The empty store, the store's lookups and its name caches.
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::model {

// Sets up a store that knows only `_G`, answers lookups by name, root or position, and derives
// name caches from the store's classes and symbols. The first query of a cache scans the store and
// reduces each name to one value or to ambiguous; later queries read that result. Classes,
// functions and expressions must therefore be in place before the first such query, since a cell
// that is set isn't rebuilt. A copied store starts with unset cells and scans again.
void PreResolvedGlobals::shrink_to_fit() {
  scopes.shrink_to_fit();
  symbols.shrink_to_fit();
  functions.shrink_to_fit();
  exprs.shrink_to_fit();
  tables.shrink_to_fit();
}

PreResolvedGlobals PreResolvedGlobals::empty() {
  PreResolvedGlobals store;
  Symbol g;
  g.name = SymbolName::name("_G");
  g.scope = ScopeIndex(0);
  SymbolVersion version;
  version.scope = ScopeIndex(0);
  // `_G` resolves to the single default table added below, so the symbol and the table lists must
  // each hold their one entry.
  version.resolved = core::ValueType::table(TableIndex(GLOBAL_ID_BASE));
  g.versions.push_back(std::move(version));
  store.scope0_symbols.emplace(SymbolName::name("_G"), SymbolIndex(GLOBAL_ID_BASE));
  store.scopes = LayeredVec<Scope>::from_list({});
  std::vector<Symbol> symbols;
  symbols.push_back(std::move(g));
  store.symbols = LayeredVec<Symbol>::from_list(std::move(symbols));
  store.functions = LayeredVec<Function>::from_list({});
  store.exprs = LayeredVec<Expr>::from_list({});
  std::vector<TableInfo> tables(1);
  store.tables = LayeredVec<TableInfo>::from_list(std::move(tables));
  store.symbol_locations = SharedMap<SymbolIndex, ExternalLocation>::from_map({});
  store.function_locations = SharedMap<FunctionIndex, ExternalLocation>::from_map({});
  store.field_locations = SharedMap<TableIndex, StringMap<ExternalLocation>>::from_map({});
  return store;
}

namespace {

// The span views the vector inside the map, so it lasts only as long as that entry is neither
// changed nor removed. An unknown name gives an empty span.
std::span<const ExternalLocation> sites(const StringMap<std::vector<ExternalLocation>>& map, std::string_view name) {
  if (map.empty()) return {};
  auto it = map.find(name);
  if (it == map.end()) return {};
  return it->second;
}

std::span<const ExternalLocation> sites(const OverlaidField<StringMap<std::vector<ExternalLocation>>>& map,
                                        std::string_view name) {
  if (map.empty()) return {};
  // The lookup prefers a value from the overlay, so the span may point there rather than into the
  // shared base; a later fold through `write()` can end its life.
  const std::vector<ExternalLocation>* found = map.lookup(name);
  if (!found) return {};
  return *found;
}

}  // namespace

std::span<const ExternalLocation> PreResolvedGlobals::global_sites(std::string_view name) const {
  return sites(workspace_global_sites, name);
}
std::span<const ExternalLocation> PreResolvedGlobals::class_sites(std::string_view name) const {
  return sites(workspace_class_sites, name);
}
std::span<const ExternalLocation> PreResolvedGlobals::alias_sites(std::string_view name) const {
  return sites(workspace_alias_sites, name);
}

std::optional<TableIndex> PreResolvedGlobals::path_id(std::optional<std::string_view> root) const {
  // A missing root and an unknown one give the same empty result.
  if (!root || addon_tables_by_root.empty()) return std::nullopt;
  auto it = addon_tables_by_root.find(*root);
  if (it == addon_tables_by_root.end()) return std::nullopt;
  return it->second;
}

const Symbol& PreResolvedGlobals::symbol_at(std::uint64_t position) const { return symbols.get(position); }
const TableInfo& PreResolvedGlobals::table_at(std::uint64_t position) const { return tables.get(position); }
const Expr& PreResolvedGlobals::expr_at(std::uint64_t position) const { return exprs.get(position); }

namespace {

// Keeps a value while every insert for the key agrees, and empties it for good at the first
// conflict. Inserting 3, 3, 5, 3 leaves 3, 3, ambiguous, ambiguous: the last 3 finds an empty
// optional and doesn't refill it.
template <class T>
void insert_unique(StringMap<UniqueOrAmbiguous<T>>& map, std::string_view key, T value) {
  auto it = map.find(key);
  if (it == map.end()) {
    map.emplace(std::string(key), value);
  } else if (it->second && *it->second != value) {
    it->second.reset();
  }
}

// A function of the store by global id, or nullptr.
const Function* store_function(const PreResolvedGlobals& store, std::optional<FunctionIndex> id) {
  if (!id || !id->is_global()) return nullptr;
  return store.functions.find(id->position());
}

// The function a store field's value names: a function literal, or a constant of a
// function type with an id.
std::optional<FunctionIndex> field_method(const PreResolvedGlobals& store, const FieldInfo& field) {
  if (!field.value_expr.is_global()) return std::nullopt;
  const Expr* e = store.exprs.find(field.value_expr.position());
  if (!e) return std::nullopt;
  if (const auto* literal = e->as<Expr::FunctionLiteral>()) return literal->function;
  // A constant whose type carries no function id yields an empty result here, which
  // `store_function` turns into nullptr.
  if (const auto* constant = e->as<Expr::Constant>()) return constant->type.function_index();
  return std::nullopt;
}

// Calls fn(method name, function) for every method of every store class.
template <class F>
void for_each_class_method(const PreResolvedGlobals& store, F&& fn) {
  // A table listed under two class names is visited twice; `insert_unique` absorbs that because
  // the repeated values are equal.
  for (const auto& [class_name, table_id] : store.classes) {
    if (!table_id.is_global()) continue;
    const TableInfo* table = store.tables.find(table_id.position());
    if (!table) continue;
    for (const auto& [field_name, field] : table->fields) {
      const std::optional<FunctionIndex> method = field_method(store, field);
      // `f` is non-null only when `method` holds an id, which is what permits `*method`.
      if (const Function* f = store_function(store, method)) fn(field_name, *method, *f);
    }
  }
}

template <class T>
NameAnswer<T> answer(const StringMap<UniqueOrAmbiguous<T>>& map, std::string_view name) {
  auto it = map.find(name);
  if (it == map.end()) return {};
  // A present key with an empty optional means conflicting values, unlike an absent key, which
  // gets the default answer above.
  if (!it->second) return {NameAnswer<T>::Kind::Ambiguous, T{}};
  return {NameAnswer<T>::Kind::Value, *it->second};
}

}  // namespace

NameAnswer<FunctionIndex> PreResolvedGlobals::narrowing_method(std::string_view name) const {
  const auto& map = narrowing_methods.get_or_init([&] {
    StringMap<UniqueOrAmbiguous<FunctionIndex>> out;
    for_each_class_method(*this, [&](const std::string& method, FunctionIndex id, const Function& f) {
      // Only functions that narrow or return a class name compete for a name. One such method
      // stays unique beside plain methods of the same name, while two with different ids make it
      // ambiguous.
      if (f.type_narrows || f.type_narrows_class || f.returns_class_name) insert_unique(out, method, id);
    });
    return out;
  });
  return answer(map, name);
}

NameAnswer<std::uint64_t> PreResolvedGlobals::narrows_arg_of(std::string_view name) const {
  const auto& map = narrows_arg_by_name.get_or_init([&] {
    StringMap<UniqueOrAmbiguous<std::uint64_t>> out;
    for_each_class_method(*this, [&](const std::string& method, FunctionIndex, const Function& f) {
      // The argument positions are compared, not the functions: two methods that both hold 1 still
      // answer 1, but 1 and 2 are ambiguous.
      if (f.narrows_arg) insert_unique(out, method, *f.narrows_arg);
    });
    // Global functions go into the same map as methods, so a global and a method sharing a name
    // must agree on the value too.
    for (const auto& [key, symbol_id] : scope0_symbols) {
      const std::string* global = key.text();
      if (!global || !symbol_id.is_global()) continue;
      const Symbol* symbol = symbols.find(symbol_id.position());
      // Just the last version of a symbol counts; if it is unresolved, the symbol is skipped even
      // when an earlier version was resolved.
      if (!symbol || symbol->versions.empty() || !symbol->versions.back().resolved) continue;
      const Function* f = store_function(*this, symbol->versions.back().resolved->function_index());
      if (f && f->narrows_arg) insert_unique(out, *global, *f->narrows_arg);
    }
    return out;
  });
  return answer(map, name);
}

bool PreResolvedGlobals::has_symbol_name_id(TableIndex table) const {
  // Returning before the cell is touched leaves it unset, so a query on an empty map doesn't fix
  // an empty set for later ones.
  if (symbol_name_ids.empty()) return false;
  // The map is keyed by symbol, so its ids are gathered into a set once instead of being scanned
  // on each query.
  const auto& set = symbol_name_id_values.get_or_init([&] {
    IdSet<TableIndex> out;
    for (const auto& [symbol, id] : symbol_name_ids) out.insert(id);
    return out;
  });
  return set.contains(table);
}

}  // namespace orvane::engine::analysis::model
