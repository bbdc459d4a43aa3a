// Test helper: stores built from lists (globals with versions, tables, classes,
// aliases, functions, expressions), starting from the empty store with its `_G`.
#pragma once

#include <string>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"

namespace orvane::engine::analysis::testing {

using namespace model;

// A location in a file, with nothing else recorded.
inline core::ExternalLocation location(std::string path) {
  core::ExternalLocation at;
  at.path = std::move(path);
  return at;
}

class TestStoreBuilder {
 public:
  TestStoreBuilder();

  // A global of scope 0 with one version per type (the last one in force).
  SymbolIndex global(std::string name, std::vector<core::ValueType> version_types = {core::ValueType::any()});
  // A global that only files with the FrameXML option see.
  SymbolIndex framexml_global(std::string name, std::vector<core::ValueType> version_types = {core::ValueType::any()});
  // A symbol bound to no global name.
  SymbolIndex symbol(Symbol symbol);
  TableIndex table(TableInfo table = {});
  // A table registered under `name` in `classes` (its `name` set when absent).
  TableIndex class_table(std::string name, TableInfo table = {});
  FunctionIndex function(Function function = {});
  ExprId expr(Expr expr);
  ScopeIndex scope(Scope scope = {});
  TestStoreBuilder& alias(std::string name, core::ValueType type);
  TestStoreBuilder& alias_literals(std::string name, std::vector<std::string> literals);
  // Assignments to this global in a file seed the file's symbol with the stub value.
  TestStoreBuilder& seed(SymbolIndex global);
  // The global `setmetatable` as a store function, recorded as the store's setmetatable.
  FunctionIndex setmetatable();

  // Records and other fields, to change before building.
  Symbol& symbol_at(SymbolIndex id);
  TableInfo& table_at(TableIndex id);
  Function& function_at(FunctionIndex id);
  PreResolvedGlobals& fields() { return store_; }

  // The lists become the store's shared bases.
  PreResolvedGlobals build_value() const;
  StoreRef build() const;

 private:
  SymbolIndex add_global(SymbolMap& map, std::string name, std::vector<core::ValueType> version_types);

  PreResolvedGlobals store_;
  std::vector<Scope> scopes_;
  std::vector<Symbol> symbols_;
  std::vector<Function> functions_;
  std::vector<Expr> exprs_;
  std::vector<TableInfo> tables_;
};

}  // namespace orvane::engine::analysis::testing
