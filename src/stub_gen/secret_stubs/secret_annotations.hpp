// The secret-value annotation pass over the stub files of a folder.
#pragma once

#include <filesystem>

#include "stub_gen/secret_stubs/secret_value_rules.hpp"

namespace orvane::stub_gen {

// Rewrites the stub files under `folder` in place; a file it cannot write is warned about.
void apply_secret_annotations(const std::filesystem::path& folder, const SecretValueRules& rules);

}  // namespace orvane::stub_gen
