// Plug-in text in log records: C0 control bytes other than tab and line feed, and byte 127,
// written as \xNN so that a plug-in cannot reach the user's terminal with control sequences.
#pragma once

#include <string>
#include <string_view>

namespace orvane::server::plugins {

std::string escape_control_bytes(std::string_view text);

// The same with line feeds escaped too, for text that must stay on one output line.
std::string escape_control_bytes_in_line(std::string_view text);

}  // namespace orvane::server::plugins
