// The utility-table scan; not filled in yet, so it finds no table.
#include "stub_gen/framexml/utility_tables.hpp"

namespace orvane::stub_gen {

UtilityTables scan_framexml_utilities(const std::vector<std::filesystem::path>&) { return {}; }

}  // namespace orvane::stub_gen
