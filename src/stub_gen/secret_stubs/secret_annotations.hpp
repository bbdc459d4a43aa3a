// The secret-value annotation pass over the stub files of a folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "stub_gen/secret_stubs/secret_value_rules.hpp"

namespace orvane::stub_gen {

// Rewrites the stub files under `folder` in place; a file it cannot write is warned about.
// Lines the files already hold are not added again, so a second run changes nothing.
void apply_secret_annotations(const std::filesystem::path& folder, const SecretValueRules& rules);

// "secret<T>" (a trailing "?" kept outside); secret, table, array and function types unchanged.
std::string wrap_secret_type(std::string_view type);

}  // namespace orvane::stub_gen
