// Constructor method names of the file's tables, read as tables are appended.
#include "engine/analysis/ir/constructor_name_index.hpp"

#include <string>

namespace orvane::engine::analysis::ir {

bool ConstructorNameIndex::contains(const AnalysisData& data, std::string_view name) {
  for (; tables_read_ < data.tables.size(); ++tables_read_)
    for (const std::string& constructor : data.tables[tables_read_].declared_name_set) names_.insert(constructor);
  return names_.contains(name);
}

bool any_table_has_constructor_name(const AnalysisData& data, std::string_view name) {
  for (std::size_t i = 0; i < data.tables.size(); ++i)
    if (data.tables[i].declared_name_set.contains(name)) return true;
  return false;
}

}  // namespace orvane::engine::analysis::ir
