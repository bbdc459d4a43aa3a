// The places in the shared store one analysed file reads or writes (globals and fields of
// shared tables), with the expressions that give written values, for the cross-file harvest.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/table_path_steps.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct AccessKey {
  struct Field {
    std::string name;
    TableIndex table;  // a shared table
    friend bool operator==(const Field&, const Field&) = default;
  };
  struct Global {
    std::string name;
    friend bool operator==(const Global&, const Global&) = default;
  };
  std::variant<Field, Global> value;

  static AccessKey field(std::string name, TableIndex table) { return {Field{std::move(name), table}}; }
  static AccessKey global(std::string name) { return {Global{std::move(name)}}; }
  friend bool operator==(const AccessKey&, const AccessKey&) = default;
};

struct HarvestedAccess {
  bool typed_by_expr = false;  // the value's type is `expr`'s
  ExprId expr;                 // no meaning for a read site
  AccessKey key;
  bool from_fields = false;  // from a table's fields rather than a recorded site
  friend bool operator==(const HarvestedAccess&, const HarvestedAccess&) = default;
};

// Field `name` of the shared table `receiver` designates; none when the receiver is not one.
std::optional<AccessKey> harvest_key(const FileAnalysis& analysis, AccessPath receiver, std::string_view name,
                                     const TablePathMap& store_map);

// Fields of the file's tables that stand for shared tables, the fields it writes into shared
// tables, then its read and write sites, in that order.
std::vector<HarvestedAccess> collect_file_path_accesses(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                        const TablePathMap& store_map);

}  // namespace orvane::engine::analysis::queries
