// Seeded bulk of UI XML templates for the stand-in UI source and the template benchmarks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace orvane::stand_ins {

// Writes `templates` virtual templates spread over `files` XML files below
// `tree`/Interface/AddOns/Blizzard_StandInTemplates; names hold `branch`, except that every
// tenth template has a name shared by all branches. Same seed, same files.
void write_template_bulk(const std::filesystem::path& tree, std::string_view branch, std::size_t templates,
                         std::size_t files);

// The stand-in UI source's share: 1,200 templates in 250 files on "live" and "classic" each.
void add_template_bulk(const std::filesystem::path& tree, std::string_view branch);

}  // namespace orvane::stand_ins
