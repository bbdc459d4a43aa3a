// The server capabilities announced in the answer to `initialize`.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane::server::lsp {

inline constexpr std::string_view SERVER_NAME = "orvane_ls";
inline constexpr std::string_view SERVER_VERSION = "0.40.0";

// `position_encoding` is "utf-8" or "utf-16".
nlohmann::json build_server_capabilities(std::string_view position_encoding,
                                         bool workspace_diagnostics);

// {"capabilities": ..., "serverInfo": {"name", "version"}}.
nlohmann::json build_initialize_result(std::string_view position_encoding,
                                       bool workspace_diagnostics);

}  // namespace orvane::server::lsp
