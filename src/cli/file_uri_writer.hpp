// The file URI writer the commands name files with when they run plug-ins: URIs belong to the
// server, so the executable hands its writer in at start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane::cli {

// A host path as a file URI, or nothing when it cannot be written as one.
using FileUriWriter = std::optional<std::string> (*)(std::string_view);

void install_file_uri_writer(FileUriWriter writer);
// Null until installed: every URI is then the empty text.
FileUriWriter installed_file_uri_writer();

}  // namespace orvane::cli
