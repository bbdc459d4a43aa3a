// Lossy repair of UTF-8 text: what is shown of names and texts that need not be valid.
#pragma once

#include <string>
#include <string_view>

namespace orvane::platform {

// The text with every invalid sequence replaced by U+FFFD (one per maximal invalid subpart).
std::string replace_invalid_utf8(std::string_view text);

}  // namespace orvane::platform
