// The order in which a table's fields are listed: by name for plain tables; for a
// class, by where each field is defined relative to where the class is declared.
#pragma once

#include <string>
#include <vector>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis::queries {

// A listed field: its name, the table that declares it, and its record (owned by the
// analysis or the store, which outlive the listing).
struct ListedField {
  std::string name;
  TableIndex declaring;
  const FieldInfo* field = nullptr;
};

// A table without a class name: by name (byte order). A class: fields defined in a file
// that declares the class first (in the order of its declaration sites), then fields of
// other files, then fields without a known place; then by file path (component by
// component), offset, name and the input order.
void order_table_fields(const AnalysisData& data, TableIndex table, std::vector<ListedField>& entries);

}  // namespace orvane::engine::analysis::queries
