// A generated add-on folder on disk (Lua modules, a TOC, a configuration file) for whole-command benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane::bench {

struct AddonFolderShape {
  std::size_t modules = 2000;
  int min_lines = 200;
  int max_lines = 600;
  // One module in this many carries a syntax error.
  std::size_t syntax_error_every = 100;
  // Cross-file use on top of the plain modules: a shared class every ten modules that the
  // next nine extend and call, settings globals other modules read, the add-on namespace from
  // `...`, calls into the game API, and now and then a cross-file mistake (a missing method, a
  // wrong argument type, an unknown field of another module's global).
  bool cross_file = false;
  // With a positive count, one more module of about that many lines, `Modules/Hub.lua`, that
  // most modules read (its functions and settings tables) and that reads most modules (their
  // helpers, settings and widgets), as an add-on's core file does. Modules without a hub are
  // unchanged.
  int hub_lines = 0;
  std::uint64_t seed = 0x0AD0'F01D'E55E'ED02ULL;
};

struct AddonFolder {
  std::filesystem::path root;
  // The modules, then the library files, as written.
  std::vector<std::filesystem::path> lua_files;
  // The hub module (also in `lua_files`, after the modules), when the shape has one.
  std::filesystem::path hub;
  std::uint64_t lua_bytes = 0;
  std::uint64_t lua_lines = 0;
};

// Module `index` of the add-on: a class with fields and methods, local helpers with loops
// and conditions, table literals, an event frame, global functions that later modules call,
// and calls into earlier modules through globals. The text depends only on the seed and the
// index, so a folder of 2n modules holds the n modules of the smaller one unchanged. With
// `cross_file` off the text is the same as before the option existed.
std::string addon_module_text(const AddonFolderShape& shape, std::size_t index);

// The hub module of a shape with `hub_lines` set.
std::string addon_hub_text(const AddonFolderShape& shape);

// Writes the add-on below `root` (created when absent): Modules/GroupNN/ModuleN.lua, two
// files under Libs/ that the configuration marks as library, OrvBench.toc listing every
// file, and .orvanerc.json.
AddonFolder write_addon_folder(const std::filesystem::path& root, const AddonFolderShape& shape);

// The module count from the environment variable `name` (a positive integer), else `fallback`.
std::size_t module_count_from_env(const char* name, std::size_t fallback);

}  // namespace orvane::bench
