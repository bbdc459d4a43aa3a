// Writing one documentation page whole: a new temporary file in the output folder, renamed
// over the page's name, so no half-written page is left and a link of that name is replaced
// itself rather than written through.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::doc {

// Writes `text` as `folder`/`file_name`. A failure names the path and the system's error.
platform::Result<void> write_page_file(const std::filesystem::path& folder, std::string_view file_name,
                                       std::string_view text);

}  // namespace orvane::doc
