// The configured plug-ins test-query runs, through the same loader and runner as `check`.
#pragma once

#include <memory>

#include "cli/file_uri_writer.hpp"
#include "cli/test_query/plugins.hpp"

namespace orvane::cli {

// Keeps what `load` loaded for the command's life; a null `file_uri` names every file with
// the empty text.
std::unique_ptr<QueryPlugins> make_loaded_query_plugins(FileUriWriter file_uri);

}  // namespace orvane::cli
