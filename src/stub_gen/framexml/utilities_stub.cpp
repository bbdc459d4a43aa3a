// The utilities writer; not filled in yet, so it declares nothing.
#include "stub_gen/framexml/utilities_stub.hpp"

namespace orvane::stub_gen {

FrameXmlUtilitiesStub write_framexml_utilities(const UtilityTables&, const NameSet&) { return {}; }

}  // namespace orvane::stub_gen
