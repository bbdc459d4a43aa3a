// Choosing between the language server and a subcommand, and running it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_command.hpp"
#include "platform/result.hpp"

namespace orvane::cli {

// Keeps the process arguments (program path first) for dispatch to read.
void set_process_arguments(std::vector<std::string> args);
const std::vector<std::string>& process_arguments();

// A first argument that is non-empty, begins with '-' and is neither -h nor
// --help is a transport flag: the editor starts the server.
bool is_lsp_launch(const std::vector<std::string>& args);

// `path` joined to the current directory and normalised lexically, or
// unchanged when that is impossible (an empty path, no current directory).
std::filesystem::path absolute_or_given(const std::filesystem::path& path);

// Runs the runner of one parsed subcommand.
platform::Result<void> run_command(const CliCommand& command);

// The language server's entry, handed down by the executable so the commands do not depend
// on the protocol: serves until the client shuts the server down.
using LanguageServer = platform::Result<void> (*)();

// Runs the language server or the subcommand named by the process arguments.
platform::Result<void> dispatch(LanguageServer serve);

}  // namespace orvane::cli
