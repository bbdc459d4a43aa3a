// Test helper: stores built from lists.
#include "engine/analysis/support/test_store_builder.hpp"

#include "platform/invariant.hpp"

namespace orvane::engine::analysis::testing {

// Unpacks the empty store into plain vectors, appends records to them, and packs them back into
// layered lists in build_value. Names, aliases, seeds and the setmetatable index go straight into
// store_ instead. An id is the record's position in its vector, so records are only appended, and
// an id handed out early still fits the built store.
TestStoreBuilder::TestStoreBuilder() : store_(PreResolvedGlobals::empty()) {
  scopes_ = store_.scopes.to_list();
  symbols_ = store_.symbols.to_list();
  functions_ = store_.functions.to_list();
  exprs_ = store_.exprs.to_list();
  tables_ = store_.tables.to_list();
}

// Types {number, string} give one symbol with versions of order 0 and 1; an empty list gives a
// symbol without versions.
SymbolIndex TestStoreBuilder::add_global(SymbolMap& map, std::string name, std::vector<core::ValueType> types) {
  Symbol s;
  // Copies the name, because it is moved into the map key further down.
  s.name = SymbolName::name(name);
  s.scope = ScopeIndex(0);
  for (core::ValueType& type : types) {
    SymbolVersion v;
    v.scope = ScopeIndex(0);
    // Read before the push, so the first version gets order 0.
    v.order = static_cast<std::uint32_t>(s.versions.size());
    v.resolved = std::move(type);
    s.versions.push_back(std::move(v));
  }
  const SymbolIndex id = symbol(std::move(s));
  // Adding a name again points the map at the new symbol, while the earlier one keeps its place
  // and id in the list.
  map.insert_or_assign(SymbolName::name(std::move(name)), id);
  return id;
}

SymbolIndex TestStoreBuilder::global(std::string name, std::vector<core::ValueType> version_types) {
  return add_global(store_.scope0_symbols, std::move(name), std::move(version_types));
}

SymbolIndex TestStoreBuilder::framexml_global(std::string name, std::vector<core::ValueType> version_types) {
  return add_global(store_.framexml_scope0_symbols, std::move(name), std::move(version_types));
}

SymbolIndex TestStoreBuilder::symbol(Symbol symbol) {
  symbols_.push_back(std::move(symbol));
  // Taken after the push: if the list held one symbol before, the new one gets position 1.
  return SymbolIndex::global(symbols_.size() - 1);
}

TableIndex TestStoreBuilder::table(TableInfo table) {
  tables_.push_back(std::move(table));
  return TableIndex::global(tables_.size() - 1);
}

TableIndex TestStoreBuilder::class_table(std::string name, TableInfo info) {
  // A name already set in the record is kept, even when it differs from the key used in `classes`.
  if (!info.name) info.name = name;
  const TableIndex id = table(std::move(info));
  store_.classes.insert_or_assign(std::move(name), id);
  return id;
}

FunctionIndex TestStoreBuilder::function(Function function) {
  functions_.push_back(std::move(function));
  return FunctionIndex::global(functions_.size() - 1);
}

ExprId TestStoreBuilder::expr(Expr expr) {
  exprs_.push_back(std::move(expr));
  return ExprId::global(exprs_.size() - 1);
}

ScopeIndex TestStoreBuilder::scope(Scope scope) {
  scopes_.push_back(std::move(scope));
  return ScopeIndex::global(scopes_.size() - 1);
}

TestStoreBuilder& TestStoreBuilder::alias(std::string name, core::ValueType type) {
  store_.aliases.insert_or_assign(std::move(name), std::move(type));
  return *this;
}

TestStoreBuilder& TestStoreBuilder::alias_literals(std::string name, std::vector<std::string> literals) {
  store_.alias_string_literals.insert_or_assign(std::move(name), std::move(literals));
  return *this;
}

TestStoreBuilder& TestStoreBuilder::seed(SymbolIndex global) {
  store_.seed_symbols.insert(global);
  return *this;
}

FunctionIndex TestStoreBuilder::setmetatable() {
  // Added first, since both the global's type and the recorded index refer to this function.
  const FunctionIndex f = function();
  global("setmetatable", {core::ValueType::function(f)});
  store_.setmetatable_func_idx = f;
  return f;
}

// The reference points into the vector, so adding another symbol may invalidate it; finish the
// change before adding more.
Symbol& TestStoreBuilder::symbol_at(SymbolIndex id) {
  return platform::checked_at(symbols_, id.position(), "test store symbol");
}
TableInfo& TestStoreBuilder::table_at(TableIndex id) {
  return platform::checked_at(tables_, id.position(), "test store table");
}
Function& TestStoreBuilder::function_at(FunctionIndex id) {
  return platform::checked_at(functions_, id.position(), "test store function");
}

PreResolvedGlobals TestStoreBuilder::build_value() const {
  PreResolvedGlobals store = store_;
  // The five lists are replaced by the builder's vectors, so records changed through fields() are
  // lost here; change them through the *_at methods. The other members come from store_, and
  // working on a copy lets the builder be extended and built again.
  store.scopes = LayeredVec<Scope>::from_list(scopes_);
  store.symbols = LayeredVec<Symbol>::from_list(symbols_);
  store.functions = LayeredVec<Function>::from_list(functions_);
  store.exprs = LayeredVec<Expr>::from_list(exprs_);
  store.tables = LayeredVec<TableInfo>::from_list(tables_);
  return store;
}

StoreRef TestStoreBuilder::build() const { return std::make_shared<const PreResolvedGlobals>(build_value()); }

}  // namespace orvane::engine::analysis::testing
