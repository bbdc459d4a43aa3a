// The files a UI XML text names through its "Script" and "Include" elements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::engine::xml_scan {

// The trimmed, non-empty "file" attribute values of every start or empty
// element whose local name is "Script" or "Include", in document order,
// repeats kept. The walk ends silently at the end or at the first parse error.
std::vector<std::string> xml_file_includes(std::string_view text);

}  // namespace orvane::engine::xml_scan
