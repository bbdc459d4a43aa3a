// The cut of a plug-in's failure text before it reaches a log line: at most 2048 bytes on a
// character boundary, then the count of the bytes left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane::server::plugins {

inline constexpr std::size_t kMaxFailureTextBytes = 2048;

// Whole when short enough; else the prefix, "… [", the removed byte count and " more bytes]".
std::string failure_text(std::string_view text);

}  // namespace orvane::server::plugins
