// The "ignore" and "library" path patterns: wildcard and plain matching, and
// lexical path normalisation.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace orvane::engine::config {

// True when any pattern matches the path text ("\" turned into "/").
bool path_matches_patterns(std::span<const std::string> patterns, const std::filesystem::path& path);

// One pattern against an already converted path text.
bool pattern_matches_path_text(std::string_view pattern, std::string_view path_text);

// "." removed and ".." applied without consulting the file system.
std::filesystem::path normalize_path_lexically(const std::filesystem::path& path);

}  // namespace orvane::engine::config
