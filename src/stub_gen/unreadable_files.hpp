// Stub files a scan could not read become data-source failures of the regeneration.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "syntax/source_text.hpp"

namespace orvane::stub_gen {

// Appends "<path>: unreadable (<error>)" for each file, in order, unless an equal
// text is already listed (so a second pass that fails alike adds nothing).
void record_unreadable_files(std::span<const syntax::UnreadableFile> unreadable,
                             std::vector<std::string>& source_failures);

}  // namespace orvane::stub_gen
