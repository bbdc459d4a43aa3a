// Stub count minimums and the declared-name harvest.
#include "stub_gen/stub_checks.hpp"

#include <fmt/format.h>

#include <string_view>

#include "platform/log.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/override_scan.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

// Judges a finished stub build by six counts and gathers the names that Lua files declare; the two
// functions share no state. The count check goes through all rows before it fails, so one run logs
// every short count, while the returned failure carries only their number. A count equal to its
// minimum passes: 1000 files are enough, 999 are one short count.
platform::Result<void> check_stub_counts(std::uint64_t symbols, std::uint64_t functions, std::uint64_t tables,
                                         std::uint64_t files, std::uint64_t globals, std::uint64_t classes) {
  struct CountRow {
    std::string_view name;
    std::uint64_t count;
    std::uint64_t minimum;
  };
  const CountRow rows[] = {{"symbols", symbols, MIN_STUB_SYMBOLS}, {"functions", functions, MIN_STUB_FUNCTIONS},
                           {"tables", tables, MIN_STUB_TABLES},    {"files", files, MIN_STUB_FILES},
                           {"globals", globals, MIN_STUB_GLOBALS}, {"classes", classes, MIN_STUB_CLASSES}};
  std::size_t short_counts = 0;
  for (const CountRow& row : rows) {
    if (row.count >= row.minimum) continue;
    ++short_counts;
    platform::log_error(STUB_GEN_UTIL_LOG_TARGET, "Stub count below minimum: {}: {} < {}", row.name, row.count,
                        row.minimum);
  }
  if (short_counts == 0) return {};
  return platform::fail(fmt::format(
      "Stub regeneration produced truncated data — {} count(s) below minimum thresholds. This usually indicates a "
      "network failure or upstream repo structure change. Check the log output above for errors.",
      short_counts));
}

NameSet harvest_class_names(const fs::path& folder, const std::vector<std::string>& exclusions, bool skip_annotated) {
  // The dot is part of the name but the colon is not: "function Foo.Bar(" gives "Foo.Bar",
  // "function Foo:Bar(" gives "Foo". A "local function" line does not match.
  static const platform::Regex function_names(R"((?m)^function ([\w.]+))");
  // Takes plain names at the line start only: "Foo = 1" gives "Foo", while "Foo.Bar = 1" and
  // indented assignments give nothing.
  static const platform::Regex assigned_names(R"((?m)^(\w+)\s*=)");
  static const platform::Regex class_names(R"(---@class\s+(\w+))");
  NameSet names;
  for_each_lua_file_path_text(folder, exclusions, [&](const fs::path& path, std::string_view text) {
    const std::string name = path.filename().string();
    // A file name that is not valid UTF-8 is never skipped here, so its declarations are still
    // harvested.
    if (skip_annotated && platform::is_valid_utf8(name) && name.ends_with(".annotated.lua")) return;
    insert_group_one_captures(function_names, text, names);
    insert_group_one_captures(assigned_names, text, names);
    insert_group_one_captures(class_names, text, names);
  });
  return names;
}

}  // namespace orvane::stub_gen
