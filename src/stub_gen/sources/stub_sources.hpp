// Where a regeneration reads from and writes to: the built-in addresses of the
// outside sources (the only ones the program knows) and the stubs folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::stub_gen {

inline constexpr std::string_view STUB_GEN_SOURCES_LOG_TARGET = "orvane_stub_gen::stub_gen::sources";

inline constexpr std::string_view ANNOTATIONS_REPO_URL = "https://github.com/Ketho/vscode-wow-api.git";
inline constexpr std::string_view UI_SOURCE_REPO_URL = "https://github.com/Gethe/wow-ui-source.git";
inline constexpr std::string_view RESOURCE_REPO_URL = "https://github.com/Ketho/BlizzardInterfaceResources.git";
// A resource file at one commit: "{commit}" and "{file}" are filled in.
inline constexpr std::string_view RESOURCE_URL_TEMPLATE =
    "https://raw.githubusercontent.com/Ketho/BlizzardInterfaceResources/{commit}/Resources/{file}";
inline constexpr std::string_view WIKI_BASE_URL = "https://warcraft.wiki.gg";
// The host of every documentation link written into stub files. Fixed apart from the
// fetch address: the vendor stubs carry this host, the widget scan finds them by it,
// and generated files must not depend on where a run fetched from.
inline constexpr std::string_view WIKI_LINK_BASE = "https://warcraft.wiki.gg";
inline constexpr std::string_view GAME_DATA_BASE_URL = "https://wago.tools";

// Names a loopback origin ("http://127.0.0.1:8080") that every download goes to in place
// of the built-in hosts, paths and queries kept; tests point it at a server of their own.
inline constexpr const char* REGEN_HTTP_ORIGIN_VARIABLE = "ORVANE_LS_REGEN_HTTP_ORIGIN";

// Names the stubs folder in place of the source tree's (tests point it at a folder of their own).
inline constexpr const char* REGEN_OUTPUT_DIR_VARIABLE = "ORVANE_LS_REGEN_OUTPUT_DIR";

struct StubSources {
  std::string annotations_repo_url;
  std::string ui_source_repo_url;
  std::string resource_repo_url;
  std::string resource_url_template;
  std::string wiki_base_url;
  std::string game_data_base_url;
  // Read for overrides/, written with both blobs and the provenance text.
  std::filesystem::path stubs_root;
  // The loopback origin the download addresses above were moved to, when one is set.
  std::optional<std::string> http_origin;
};

// The source tree's stubs folder: this component's source folder as recorded at
// build time joined with "../../stubs", never normalised.
std::filesystem::path source_tree_stubs_root();

// `value` when it is exactly "http://", a loopback host (127.0.0.0/8, [::1] or
// localhost), ":" and a port of 1 to 65535; else the failure
// "ORVANE_LS_REGEN_HTTP_ORIGIN must be a loopback http origin: <value>". A loopback-only
// value cannot send a real run to a foreign host.
platform::Result<std::string> read_loopback_origin(std::string_view value);

// `address` with its scheme and host (and port) replaced by `origin`, its path and query kept.
std::string address_under_origin(std::string_view address, std::string_view origin);

// The host (with its port, if any) of an address, for log lines.
std::string_view address_host(std::string_view address);

// The run's sources, read once when the command starts. A stubs-folder variable
// that is not valid Unicode or not an absolute path is the failure
// "ORVANE_LS_REGEN_OUTPUT_DIR must be an absolute path: <value>"; an origin variable
// that read_loopback_origin refuses is that failure.
platform::Result<StubSources> read_stub_sources();

}  // namespace orvane::stub_gen
