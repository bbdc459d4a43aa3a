// Whether a stub file is one of the FrameXML stubs, whose globals the finished store keeps apart.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/annotations/shared_path.hpp"

namespace orvane::engine::pre_globals {

// True when the path has a folder `Annotations/FrameXML` (exact case) above the file; either
// separator counts, since add-on files may name files with backslashes.
bool is_framexml_stub_path(const annotations::SharedPath& path);

}  // namespace orvane::engine::pre_globals
