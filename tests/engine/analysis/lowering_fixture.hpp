// Test helper for annotation lowering and the prescan: small stores made from lists, and
// contexts over a parsed Lua text.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/annotations/annotation_type.hpp"

namespace orvane::engine::analysis::testing {

// A store beginning as the empty one (`_G` only); records get shared ids.
class SmallStore {
 public:
  SmallStore();
  TableIndex table(TableInfo table = {});
  // A table bound to `name` in `classes` (its `name` set).
  TableIndex class_table(std::string name, TableInfo table = {});
  ExprId expr(Expr expr);
  SmallStore& alias(std::string name, core::ValueType type);
  SmallStore& parameterized_alias(std::string name, std::vector<std::string> params, std::string body);
  TableInfo& table_at(TableIndex id) { return tables_.at(id.position()); }
  PreResolvedGlobals& fields() { return store_; }
  StoreRef build() const;

 private:
  PreResolvedGlobals store_;
  std::vector<TableInfo> tables_;
  std::vector<Expr> exprs_;
};

// A fresh context over the parsed text, its root scope open.
struct ParsedFile {
  explicit ParsedFile(std::string_view text, StoreRef store = SmallStore().build());
  AnalysisContext ctx;
};

// The class table the context's map gives for `name`; fails the test when absent.
const TableInfo& class_named(const AnalysisContext& ctx, std::string_view name);
// Field names of a table in their order.
std::vector<std::string> field_names(const TableInfo& table);

}  // namespace orvane::engine::analysis::testing
