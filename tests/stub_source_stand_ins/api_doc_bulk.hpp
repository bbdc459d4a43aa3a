// Seeded bulk of generated API documentation and of UI Lua that registers events, for the
// stand-in UI source and the converters' benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::stand_ins {

struct ApiDocBulkShape {
  std::size_t files = 60;
  std::size_t functions_per_file = 10;
  std::size_t enumerations_per_file = 10;
  std::size_t structures_per_file = 2;
  std::size_t events_per_file = 2;
  std::size_t predicates_per_file = 0;
  // Every `script_object_every`-th file documents a script object named from this list instead
  // of a system; 0 writes systems only.
  std::size_t script_object_every = 0;
  std::vector<std::string> script_object_names;
};

// Writes <folder>/Generated<NNN>Documentation.lua files; returns the bytes written.
std::size_t write_api_doc_bulk(const std::filesystem::path& folder, const ApiDocBulkShape& shape, std::uint32_t seed);

struct InterfaceLuaBulkShape {
  std::size_t files = 6;
  // Distinct event names the files register between them, each at least once.
  std::size_t event_names = 60;
  // Column-one constants and global functions per file (what the UI-code scans collect).
  std::size_t globals_per_file = 0;
  // Plain code lines per file that no scan collects, to reach a size.
  std::size_t filler_lines_per_file = 20;
};

// Writes Lua files below `folder` (a few sub-folders deep); returns the bytes written.
std::size_t write_interface_lua_bulk(const std::filesystem::path& folder, const InterfaceLuaBulkShape& shape,
                                     std::uint32_t seed);

// The stand-in live branch's share: enough documented functions, enumerations and
// registered events for the regeneration's minimums.
void add_api_doc_bulk(const std::filesystem::path& tree);

}  // namespace orvane::stand_ins
