// File URIs <-> host paths, and the canonical URI text every URI is rewritten into.
//
// On this platform a file URI without a host names the POSIX path of its segments:
// "file:///home/u/a.lua" <-> "/home/u/a.lua". URIs with a real host name no local file.
// A first segment that is a drive ("c:" or "c|") is written upper case with a colon, so
// URIs that differ only in the drive letter's case or in an encoded colon are one text.
// Usage: canonical_uri_text(uri) for keys; uri_to_file_path(uri) for the file system;
// path_to_file_uri(path) to name a file to the client; normalize_uris_in_json(params)
// in the pump. None of these touches the file system or logs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::server::lsp {

struct FileUriParts {
  // Path components without separators; never empty, "." or "..".
  std::vector<std::string> segments;
  // Present for URIs with a non-empty authority other than localhost.
  std::optional<std::string> host;
};

// Appends the components of `text` (split at "/"), resolving "." and ".." and turning a
// leading drive ("c:" / "c|") into "C:". ".." never removes a drive, nor, with a host,
// the first segment.
void push_path_segments(FileUriParts& parts, std::string_view text);

// Parses a file URI (WHATWG-style: scheme case-insensitive, query and fragment dropped,
// localhost dropped, "\" read as "/", percent-escapes decoded per segment).
std::optional<FileUriParts> parse_file_uri(std::string_view uri);

// "file://" + host + "/" + percent-encoded segments.
std::string file_uri_text(const FileUriParts& parts);

// The canonical text of a file URI, or nothing when it is not one.
std::optional<std::string> canonical_uri_text(std::string_view uri);

// An absolute host path as a file URI; nothing for relative, empty or non-UTF-8 paths
// and for the root itself.
std::optional<std::string> path_to_file_uri(std::string_view path);

// The host path a file URI names; nothing for other schemes, for URIs with a host, for
// URIs without a path segment and for segments that are not UTF-8 or hold a NUL byte.
std::optional<std::string> uri_to_file_path(std::string_view uri);

// Rewrites the strings under the keys "uri", "oldUri", "newUri", "rootUri", "baseUri" and
// "scopeUri", at any depth, into their canonical text (when they are file URIs).
void normalize_uris_in_json(nlohmann::json& value);

// The last path segment of a file URI (invalid UTF-8 replaced by U+FFFD).
std::optional<std::string> uri_file_name(std::string_view uri);

}  // namespace orvane::server::lsp
