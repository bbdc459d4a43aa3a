// Process entry: logger set-up, version request, dispatch, exit status.
#include "cli/entry.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <tbb/global_control.h>

#include "cli/dispatch.hpp"
#include "platform/guard.hpp"
#include "platform/memory_hooks.hpp"
#include "platform/process.hpp"
#include "platform/worker_pool_size.hpp"

namespace orvane::cli {

platform::LoggerConfig logger_config_from_env() {
  platform::LoggerConfig config;
  const char* filter = std::getenv("ORVANE_LS_LOG");
  config.filter = platform::LogFilter::parse(filter ? filter : "info");
  config.color = platform::parse_log_color(std::getenv("ORVANE_LS_LOG_STYLE"));
  return config;
}

bool is_version_request(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--version") return true;
  }
  return false;
}

void main_entry(int argc, char** argv, LanguageServer serve, FileUriWriter file_uri) {
  install_file_uri_writer(file_uri);
  // A closed pipe on standard output shows up as a write error, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  platform::install_logger(logger_config_from_env());

  std::vector<std::string> args;
  args.reserve(argc > 0 ? static_cast<std::size_t>(argc) : 0);
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");

  if (is_version_request(args)) {
    std::fputs("0.40.0\n", stdout);
    platform::end_process(0);
  }

  platform::install_memory_hooks({&platform::collect_memory, &platform::set_eager_purge});
  // Lives until the process ends; caps every parallel loop of the process at the pools' size,
  // so no pool asks for more threads than the library grants (it warns on standard error).
  new tbb::global_control(tbb::global_control::max_allowed_parallelism, platform::worker_thread_count());
  set_process_arguments(std::move(args));
  platform::log_debug("orvane_ls::main", "orvane_ls 0.40.0 starting");

  // A broken invariant escaping a command is reported like any other failure.
  platform::Result<platform::Result<void>> outcome = platform::run_guarded("dispatch", [serve] { return dispatch(serve); });
  const platform::Result<void> result = outcome.ok() ? std::move(outcome).value() : platform::Result<void>(outcome.failure());
  if (!result.ok()) {
    const std::string line = "Error: " + result.failure().describe() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    platform::end_process(1);
  }
  platform::end_process(0);
}

}  // namespace orvane::cli
