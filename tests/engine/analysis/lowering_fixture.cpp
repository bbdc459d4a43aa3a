// Test helper for annotation lowering and the prescan: small stores and parsed contexts.
#include "engine/analysis/lowering_fixture.hpp"

#include <gtest/gtest.h>

#include "syntax/parser.hpp"

namespace orvane::engine::analysis::testing {

SmallStore::SmallStore() : store_(PreResolvedGlobals::empty()), tables_(store_.tables.to_list()) {}

TableIndex SmallStore::table(TableInfo table) {
  tables_.push_back(std::move(table));
  return TableIndex::global(tables_.size() - 1);
}

TableIndex SmallStore::class_table(std::string name, TableInfo table) {
  table.name = name;
  const TableIndex id = this->table(std::move(table));
  store_.classes.insert_or_assign(std::move(name), id);
  return id;
}

ExprId SmallStore::expr(Expr expr) {
  exprs_.push_back(std::move(expr));
  return ExprId::global(exprs_.size() - 1);
}

SmallStore& SmallStore::alias(std::string name, core::ValueType type) {
  store_.aliases.insert_or_assign(std::move(name), std::move(type));
  return *this;
}

SmallStore& SmallStore::parameterized_alias(std::string name, std::vector<std::string> params, std::string body) {
  store_.parameterized_aliases.insert_or_assign(
      std::move(name), ParameterizedAlias{std::move(params), annotations::parse_annotation_type(body)});
  return *this;
}

StoreRef SmallStore::build() const {
  auto store = std::make_shared<PreResolvedGlobals>(store_);
  store->tables = LayeredVec<TableInfo>::from_list(tables_);
  store->exprs = LayeredVec<Expr>::from_list(exprs_);
  return store;
}

ParsedFile::ParsedFile(std::string_view text, StoreRef store)
    : ctx(new_context(std::move(store), std::make_shared<const syntax::SyntaxTree>(syntax::parser::parse(text)))) {}

const TableInfo& class_named(const AnalysisContext& ctx, std::string_view name) {
  const TableIndex* id = ctx.classes.get(name);
  if (!id) {
    ADD_FAILURE() << "no class " << name;
    static const TableInfo none;
    return none;
  }
  return ctx.table(*id);
}

std::vector<std::string> field_names(const TableInfo& table) {
  std::vector<std::string> names;
  for (const auto& [name, field] : table.fields) names.push_back(name);
  return names;
}

}  // namespace orvane::engine::analysis::testing
