// The missing-parameter rule through the real binary, on a fixture add-on whose configuration
// enables it: global functions under one-segment, dotted and method names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_process.hpp"
#include "support/temp_dir.hpp"

namespace orvane::cli {
namespace {

namespace fs = std::filesystem;

// The fixture add-on copied into a fresh folder, so the check writes nothing into the sources.
void copy_signature_fixture(const test::TempDir& dir, const fs::path& fixture) {
  for (const auto& entry : fs::recursive_directory_iterator(fixture)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    dir.write(fs::relative(entry.path(), fixture), text.str());
  }
}

std::string check_signature_fixture(const fs::path& fixture) {
  const test::TempDir dir;
  copy_signature_fixture(dir, fixture);
  test::ProcessOptions options;
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  options.env["ORVANE_LS_LOG_STYLE"] = "never";
  const test::ProcessResult r = test::run_orvane_ls({"check", dir.path().string(), "--severity", "hint"}, options);
  EXPECT_EQ(r.status, 1) << r.err;
  return r.out;
}

const fs::path SIGNATURE_DOCS = fs::path(ORVANE_FIXTURES_DIR) / "addons" / "signature_docs";

TEST(CheckSignatureDocs, OneSegmentGlobalFunction) {
  const std::string out = check_signature_fixture(SIGNATURE_DOCS);
  EXPECT_NE(out.find("Lib.lua:11:21: hint[missing-param-annotation] parameter `z` has no `@param` annotation\n"),
            std::string::npos)
      << out;
}

TEST(CheckSignatureDocs, DottedMethodName) {
  EXPECT_EQ(check_signature_fixture(SIGNATURE_DOCS),
            "Lib.lua:4:25: hint[missing-param-annotation] parameter `x` has no `@param` annotation\n"
            "Lib.lua:11:21: hint[missing-param-annotation] parameter `z` has no `@param` annotation\n");
}

}  // namespace
}  // namespace orvane::cli
