// The stub generator's per-user download cache folder, which outlives a run: the
// clones live in its "clones" folder, the wiki export cache files directly in it.
#pragma once

#include <filesystem>

#include "platform/result.hpp"

namespace orvane::stub_gen {

// "orvane-ls" in the first of LOCALAPPDATA, XDG_CACHE_HOME and HOME/.cache that is
// set (values used unchanged), else in the temporary folder. Read at every call;
// nothing is created.
std::filesystem::path stub_gen_cache_dir();

// True when none of the three variables is set, so the folder lies in the shared temporary folder.
bool stub_gen_cache_dir_is_shared();

// The cache folder, ready for use. In the shared temporary folder it is created
// with mode 0700 and used only when it is a real folder (not a link) of this user
// that no group or other user may write: otherwise the failure
// "cache folder <path> is not a private folder of this user".
platform::Result<std::filesystem::path> prepare_stub_gen_cache_dir();

}  // namespace orvane::stub_gen
