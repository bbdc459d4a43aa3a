// Reading the `initialize` parameters: repairs, client flags, encoding, folding, roots.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"
#include "server/lsp/client_flags.hpp"

namespace orvane::server::lsp {

// A file URI text to a host path; nothing for non-file or unusable URIs.
using UriToPath = std::function<std::optional<std::filesystem::path>(std::string_view)>;

struct InitializeSettings {
  ClientFlags flags;
  bool utf8_positions = false;
  bool line_folding_only = false;
  bool collapsed_text = false;
  bool workspace_diagnostics = true;
  bool dynamic_watcher_registration = false;
  std::optional<std::string> client_name;
  std::optional<std::string> root_uri;
  std::vector<std::string> workspace_folder_uris;
};

// Generic URI syntax: a scheme, ":", and no characters outside the URI set.
bool is_generic_uri(std::string_view text);

// Drops a non-URI `rootUri` and workspace folders without a usable URI, each
// with a warning; `params` must already have its URIs normalized.
void repair_initialize_params(nlohmann::json& params);

// Reads the repaired parameters; an error when they are not an object.
platform::Result<InitializeSettings> read_initialize_settings(const nlohmann::json& params);

// Root URI, then workspace folders; unusable and duplicate paths skipped.
std::vector<std::filesystem::path> resolve_workspace_folders(const InitializeSettings& settings,
                                                             const UriToPath& to_path);

// Removes every folder that lies inside another, different listed folder.
std::vector<std::filesystem::path> drop_nested_roots(const std::vector<std::filesystem::path>& folders);

// Folding preferences of the client, written once by the handshake.
void set_folding_preferences(bool line_folding_only, bool collapsed_text);
bool line_folding_only();
bool collapsed_text();

// Component-wise path equality.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace orvane::server::lsp
