// The documentation and UI-code constant scans; not filled in yet, so each answers empty.
#include "stub_gen/classic/doc_constants.hpp"

namespace orvane::stub_gen {

DocEnumerations parse_doc_enumerations(const std::filesystem::path&) { return {}; }
FrameXmlGlobals scan_framexml_global_functions(const std::filesystem::path&) { return {}; }
EnumTables parse_lua_enum_categories(std::string_view) { return {}; }

}  // namespace orvane::stub_gen
