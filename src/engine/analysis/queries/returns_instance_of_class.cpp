// A function's single returned table matched field by field against a class.
#include "engine/analysis/queries/returns_instance_of_class.hpp"

#include <vector>

#include "engine/analysis/queries/return_types.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// The class's table and its ancestors; each table once, so a cycle of parents ends.
bool instance_class_holds_field(const FileAnalysis& analysis, TableIndex class_table, std::string_view field) {
  // Compares the table a function returns with a named class by field names alone; field types
  // play no part. returns_instance_of_class first narrows the function to one unnamed, non-empty
  // table, then asks instance_class_holds_field about each field, which searches the class and its
  // ancestors with an explicit work list.
  std::vector<TableIndex> pending{class_table};
  std::vector<TableIndex> seen;
  while (!pending.empty()) {
    const TableIndex id = pending.back();
    pending.pop_back();
    bool visited = false;
    for (const TableIndex s : seen) visited = visited || s == id;
    if (visited) continue;
    seen.push_back(id);
    const TableInfo& table = analysis.table(id);
    if (table.fields.contains(field)) return true;
    for (const TableIndex parent : table.parents) pending.push_back(parent);
  }
  return false;
}

}  // namespace

bool returns_instance_of_class(const FileAnalysis& analysis, const model::Function& function,
                               std::string_view class_name) {
  const TableIndex* class_table = analysis.classes.get(class_name);
  if (!class_table) return false;
  const std::vector<std::optional<core::ValueType>> returns = return_types_by_index(analysis, function.rets);
  // The list has one entry per distinct return index, so several return statements that fill the
  // same slot still pass; a second slot or an untyped one does not.
  if (returns.size() != 1 || !returns[0]) return false;
  const core::ValueType& type = *returns[0];
  if (!type.is(core::TypeKind::Table) || !type.table_index()) return false;
  const TableInfo& returned = analysis.table(*type.table_index());
  if (returned.name || returned.fields.empty()) return false;
  // One field unknown to the class rejects the table. The reverse is not required: the class may
  // hold fields the table lacks.
  for (const auto& [name, field] : returned.fields)
    if (!instance_class_holds_field(analysis, *class_table, name)) return false;
  return true;
}

}  // namespace orvane::engine::analysis::queries
