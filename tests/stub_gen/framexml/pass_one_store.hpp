// Test helper: a pass-1 stub store scanned and built from hand-made stub files, the
// way the regeneration builds it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "stub_gen/stub_pass.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen::framexml_test {

// Each (relative path, text) written below a fresh folder and built into a store.
inline engine::analysis::model::StoreRef pass_one_store(const std::vector<std::pair<std::string, std::string>>& stubs) {
  test::TempDir dir;
  std::vector<std::filesystem::path> files;
  for (const auto& [relative, text] : stubs) files.push_back(dir.write(relative, text));
  std::vector<std::string> failures;
  StubTimer timer;
  StubPass pass = scan_and_build_stub_pass(files, {}, {}, 1, failures, timer);
  return std::make_shared<const engine::analysis::model::PreResolvedGlobals>(std::move(pass.store));
}

}  // namespace orvane::stub_gen::framexml_test
