// Process entry: logger set-up, version request, dispatch, exit status.
#pragma once

#include <string>
#include <vector>

#include "cli/dispatch.hpp"
#include "cli/file_uri_writer.hpp"
#include "platform/log.hpp"

namespace orvane::cli {

// The logger settings from ORVANE_LS_LOG (filter, default "info") and
// ORVANE_LS_LOG_STYLE ("always", "never", otherwise automatic).
platform::LoggerConfig logger_config_from_env();

// True when some argument, the program path included, is exactly "--version".
bool is_version_request(const std::vector<std::string>& args);

// Runs the program and ends the process with its exit status; a launch of the language
// server runs `serve`. `file_uri` names files to plug-ins.
[[noreturn]] void main_entry(int argc, char** argv, LanguageServer serve, FileUriWriter file_uri = nullptr);

}  // namespace orvane::cli
