// Fuzz target: any bytes as a Lua file go through the check command's per-file work
// (parse, analysis, counts, diagnostics, report) without a crash, a hang or a failure
// caught by the guard. With ORVANE_PIPELINE_FUZZ_SEEDS set, the seed programs are
// written to that folder first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "crash_hunt/hunt_one.hpp"
#include "crash_hunt/seed_programs.hpp"

namespace {

void write_seeds(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  int n = 0;
  for (const auto& seed : orvane::test::crash_hunt::seed_programs()) {
    std::ofstream out(folder / ("seed_" + std::to_string(++n) + ".lua"), std::ios::binary);
    out.write(seed.text.data(), static_cast<std::streamsize>(seed.text.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("ORVANE_PIPELINE_FUZZ_SEEDS")) write_seeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto result = orvane::test::crash_hunt::hunt_one(bytes);
  if (!result.ok()) {
    std::fprintf(stderr, "pipeline fuzz: %s\n", result.failure().describe().c_str());
    std::abort();
  }
  return 0;
}
