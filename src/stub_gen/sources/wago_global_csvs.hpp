// The game-data service's global-string and global-color tables, fetched on a
// thread of their own while the checkouts run.
#pragma once

#include <string>

#include "platform/result.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

struct GlobalCsvData {
  // The latest build the tables were taken from.
  std::string build;
  std::string global_strings_csv;
  std::string global_color_csv;
};

// The latest build's two tables, or an error text. Until the game-data download
// is built it answers empty tables.
platform::Result<GlobalCsvData> fetch_wago_global_csvs(const StubSources& sources);

}  // namespace orvane::stub_gen
