// One configuration file's report as the server publishes it and `check` prints it.
#pragma once

#include <span>
#include <string>

#include "engine/config/report/config_report.hpp"
#include "server/lsp/seams/config_source.hpp"

namespace orvane::server::lsp {

// The file's problems with the unknown diagnostic codes it names among them (`extra_codes`,
// the plug-ins' codes, count as known), in position order, and its load failure. Linear in
// the problems but for their sort.
ConfigFileReport config_file_report(const engine::config::ConfigReport& report, std::span<const std::string> extra_codes);

}  // namespace orvane::server::lsp
