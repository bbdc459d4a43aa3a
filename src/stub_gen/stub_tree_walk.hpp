// The one walk under every stub-file folder walk and copy of the generator: depth
// first, entries in byte order of their names, links followed only to targets
// inside the walk's own folder, no folder entered twice on one path down, and only
// regular files handed on (devices, FIFOs and sockets are passed over).
#pragma once

#include <filesystem>
#include <functional>

namespace orvane::stub_gen {

enum class StubTreeEntry { Folder, File };

// Calls `visit(path, relative, kind)` for every folder below `root` (when it is
// entered, before its contents) and every regular file; `relative` is the path
// below `root` by entry names. A root or folder that cannot be listed gives nothing.
void walk_stub_tree(const std::filesystem::path& root,
                    const std::function<void(const std::filesystem::path& path, const std::filesystem::path& relative,
                                             StubTreeEntry kind)>& visit);

}  // namespace orvane::stub_gen
