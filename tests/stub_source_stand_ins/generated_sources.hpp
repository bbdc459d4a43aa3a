// Seeded bulk that the stand-in UI source needs beside its hand-made files (the
// regeneration's minimums), written into a branch's tree before it is committed.
#pragma once

#include <filesystem>
#include <string_view>

namespace orvane::stand_ins {

// `tree` is the staged copy of tests/fixtures/stub_sources/ui_source/<branch>.
void add_generated_ui_source(const std::filesystem::path& tree, std::string_view branch);

}  // namespace orvane::stand_ins
