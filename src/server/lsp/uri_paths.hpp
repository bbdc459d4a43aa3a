// File URIs to host paths and back, as far as the server core needs them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::server::lsp::core_uri {

// "file:///a/b%20c.lua" -> "/a/b c.lua"; nothing for other schemes or a host part.
std::optional<std::filesystem::path> uri_to_file_path(std::string_view uri);
// Absolute host path -> "file://" URI with reserved bytes percent-encoded.
std::optional<std::string> path_to_file_uri(const std::filesystem::path& path);
// Last path segment of the URI, percent-decoded; nothing when there is none.
std::optional<std::string> uri_file_name(std::string_view uri);

}  // namespace orvane::server::lsp::core_uri

namespace orvane::server::lsp {
using core_uri::path_to_file_uri;
using core_uri::uri_file_name;
using core_uri::uri_to_file_path;
}  // namespace orvane::server::lsp
