// Build tool: packs a folder of game-API stub files (and our overrides) into the stub blobs.
//
//   stub_pack --vendor DIR --overrides DIR [--generated DIR] --out DIR
//
// Status 0 with the six counts on standard output; 1 with a message, the old blobs left as
// they were; 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/guard.hpp"
#include "platform/log.hpp"
#include "platform/process.hpp"
#include "stub_gen/stub_pack.hpp"

#ifdef ORVANE_USE_MIMALLOC
#include "platform/mimalloc_backend.hpp"
#endif

namespace {

using orvane::stub_gen::StubPackOptions;

constexpr std::string_view kUsage = "usage: stub_pack --vendor DIR --overrides DIR [--generated DIR] --out DIR\n";

[[noreturn]] void usage_error(const std::string& problem) {
  std::fputs(fmt::format("stub_pack: {}\n{}", problem, kUsage).c_str(), stderr);
  orvane::platform::end_process(2);
}

// Each option once, each with a value; --vendor, --overrides and --out required.
StubPackOptions parse_arguments(int argc, char** argv) {
  std::map<std::string, std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option != "--vendor" && option != "--overrides" && option != "--generated" && option != "--out") {
      usage_error("unknown argument " + option);
    }
    if (i + 1 >= argc) usage_error(option + " needs a folder");
    const std::string value = argv[++i];
    if (value.empty()) usage_error(option + " needs a folder");
    if (!given.emplace(option, value).second) usage_error(option + " given twice");
  }
  for (const char* required : {"--vendor", "--overrides", "--out"}) {
    if (!given.contains(required)) usage_error(std::string(required) + " is missing");
  }
  StubPackOptions options;
  options.vendor = given["--vendor"];
  options.overrides = given["--overrides"];
  options.out = given["--out"];
  if (given.contains("--generated")) options.generated = given["--generated"];
  return options;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef ORVANE_USE_MIMALLOC
  // The check that loads the written blobs back then loads them as the server does.
  orvane::platform::set_allocator_backend(orvane::platform::mimalloc_backend());
#endif
  orvane::platform::LoggerConfig logger;
  const char* filter = std::getenv("ORVANE_LS_LOG");
  // Quiet by default inside a build: warnings and errors only.
  logger.filter = orvane::platform::LogFilter::parse(filter ? filter : "warn");
  logger.color = orvane::platform::parse_log_color(std::getenv("ORVANE_LS_LOG_STYLE"));
  orvane::platform::install_logger(logger);

  const StubPackOptions options = parse_arguments(argc, argv);
  auto outcome = orvane::platform::run_guarded("stub_pack", [&] { return orvane::stub_gen::pack_stubs(options); });
  auto result = outcome.ok() ? std::move(outcome).value()
                             : orvane::platform::Result<orvane::stub_gen::StubPackReport>(outcome.failure());
  if (!result.ok()) {
    std::fputs(fmt::format("stub_pack: {}\n", result.failure().describe()).c_str(), stderr);
    orvane::platform::end_process(1);
  }
  const orvane::stub_gen::StubPackCounts& counts = result.value().counts;
  std::fputs(fmt::format("stub_pack: wrote {} and {}\n"
                         "symbols: {}\nfunctions: {}\ntables: {}\nfiles: {}\nglobals: {}\nclasses: {}\n",
                         result.value().main_blob.string(), result.value().files_blob.string(), counts.symbols,
                         counts.functions, counts.tables, counts.files, counts.globals, counts.classes)
                 .c_str(),
             stdout);
  orvane::platform::end_process(0);
}
